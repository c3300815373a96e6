// @vitest-environment happy-dom
import { describe, expect, it, vi } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { PARAMETRIC_TYPES, registerParametricTypes } from "../../objects/types/register_types";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { openDialogCount, type ColorPickRequest } from "../../platform/ui/dialog";
import { colorHex } from "../../io/widgets/color_model";
import { enteredNumber, ParameterEditor } from "./parameter_editor";

const registry = new ElementRegistry();
registerParametricTypes(registry);

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

function create(typeName: string): ParametricObject {
  const element = registry.create(typeName, createElementContext({ scale: 87 }));
  if (!(element instanceof ParametricObject)) throw new Error(`no parametric type ${typeName}`);
  return element;
}

/** An editor over one element whose host counts the writes. */
function editing(typeName: string, answer?: Rgba) {
  const element = create(typeName);
  let writes = 0;
  const requests: ColorPickRequest[] = [];
  const editor = new ParameterEditor({
    element: () => element,
    write: (change) => {
      writes++;
      change(element);
    },
    pickColor: (request) => {
      requests.push(request);
      return Promise.resolve(answer);
    },
  });
  document.body.replaceChildren(editor.element);
  const field = (name: string) => {
    const found = editor.element.querySelector<HTMLInputElement & HTMLSelectElement>(`input[data-parameter="${name}"], select[data-parameter="${name}"]`);
    if (found === null) throw new Error(`no field ${name}`);
    return found;
  };
  const enter = (name: string, value: string) => {
    const input = field(name);
    input.value = value;
    input.dispatchEvent(new Event("change"));
  };
  const listed = () => [...editor.element.querySelectorAll<HTMLElement>("[data-parameter]")].filter((e) => e.matches("input, select, .parameter-editor-color")).map((e) => e.dataset.parameter);
  return { element, editor, field, enter, listed, requests, writes: () => writes };
}

describe("the parameter editor", () => {
  it.each(PARAMETRIC_TYPES.map((type) => type.typeName))("%s lists its shown parameters in order, each labelled", (typeName) => {
    const { element, editor, listed } = editing(typeName);
    const shown = element
      .currentKind()
      .declarations.filter((d) => d.type !== "section" && d.details !== true && element.isParameterShown(d.name) && ["b", "i", "f", "s", "enum", "color", "material", "texture"].includes(d.type))
      .map((d) => d.name);
    expect(listed()).toEqual([...(element.descriptor.kinds.length > 1 ? ["kind"] : []), ...shown]);
    for (const label of editor.element.querySelectorAll(".parameter-editor-label")) expect(label.textContent?.trim()).toBeTruthy();
  });

  it.each([
    ["a number", "height", "3000", 3000],
    ["a formula over the other numbers", "sizeX", "height/2+50", 850],
    ["a value below the minimum, clamped", "height", "-5", 100],
  ])("stores %s in one write", (_, name, text, stored) => {
    const { element, enter, writes, field } = editing("ParamChimney");
    enter(name, text);
    expect([element.view().float(name), writes()]).toEqual([stored, 1]);
    expect(field(name).value).toBe(String(stored) + ".0");
  });

  it("refuses a text that is no number and writes nothing", () => {
    const { element, enter, writes, field } = editing("ParamChimney");
    enter("height", "tall");
    expect([element.view().float("height"), writes(), field("height").classList.contains("invalid")]).toEqual([1600, 0, true]);
  });

  it("shows the rows the new values make visible and the details on request", () => {
    const { enter, listed, editor } = editing("ParamChimney");
    expect(listed()).toContain("flueCount");
    enter("capStyle", "hood");
    expect(listed()).not.toContain("flueCount");
    expect(listed()).toContain("hoodHeight");
    const details = editor.element.querySelector<HTMLInputElement>(".parameter-editor-details input")!;
    const before = listed().length;
    details.checked = true;
    details.dispatchEvent(new Event("change"));
    expect(listed().length).toBeGreaterThanOrEqual(before);
  });

  it("edits the signal's clear condition and the bridge's kind", () => {
    const signal = editing("ParamSignal");
    signal.enter("clearWhen", "b1 & !b2");
    expect(signal.element.view().string("clearWhen")).toBe("b1 & !b2");
    const bridge = editing("ParamBridge");
    bridge.enter("kind", "truss");
    expect([bridge.element.currentKind().id, bridge.writes()]).toEqual(["truss", 1]);
  });

  it.each([
    ["OK after a colour writes the material in one step, keeping its other fields", { r: 0.2, g: 0.4, b: 0.6, a: 0.5 }, "OK", 1],
    ["Close writes nothing", { r: 0.2, g: 0.4, b: 0.6, a: 0.5 }, "CLOSE", 0],
    ["a cancelled colour and OK writes the material unchanged", undefined, "OK", 1],
  ])("a material row's swatch opens the material dialog: %s", async (_, answer, result, expectedWrites) => {
    const { element, editor, requests, writes } = editing("ParamChimney", answer);
    const swatch = editor.element.querySelector<HTMLButtonElement>('button[data-parameter="shaftMaterial"]')!;
    const opening = swatch.dataset.color!;
    const before = element.view().parameters.get("shaftMaterial", "material");
    swatch.click();
    await flush();
    expect(document.querySelector(".vukla-dialog-title")!.textContent).toBe("Shaft material");
    document.querySelector<HTMLButtonElement>(".material-dialog-color")!.click();
    await flush();
    expect(requests.map((r) => [r.title, r.allowTransparency])).toEqual([["Shaft material", true]]);
    expect(colorHex(requests[0]!.color, true)).toBe(opening);
    document.querySelector<HTMLButtonElement>(`.vukla-dialog-footer [data-result="${result}"]`)!.click();
    await flush();
    if (result === "CLOSE") {
      // Close after a change asks whether to save it; Discard closes without it.
      expect(document.querySelector(".save-or-discard")).not.toBeNull();
      document.querySelector<HTMLButtonElement>('.vukla-dialog-footer [data-result="NO"]')!.click();
      await flush();
    }
    expect(openDialogCount()).toBe(0);
    expect(writes()).toBe(expectedWrites);
    const stored = element.view().parameters.get("shaftMaterial", "material");
    if (expectedWrites === 0) expect(stored).toEqual(before);
    else expect(stored?.color).toEqual(answer ?? requests[0]!.color);
    expect(swatch.dataset.color).toBe(colorHex(answer !== undefined && result === "OK" ? answer : requests[0]!.color, true));
  });

  it.each([
    ["a number hands the focus to its row", "height", "2400", 1, "row"],
    ["the same number hands the focus to its row", "height", "1600", 0, "row"],
    ["a text that is no number keeps the focus in the field", "height", "tall", 0, "field"],
    ["a text hands the focus to its row", "clearWhen", "b1", 1, "row"],
  ])("Enter in a field: %s, so Ctrl+Z reaches the editor", (_, name, text, expectedWrites, holder) => {
    const { editor, field, writes } = editing(name === "clearWhen" ? "ParamSignal" : "ParamChimney");
    const input = field(name);
    input.focus();
    input.value = text;
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    const row = editor.element.querySelector(`.parameter-editor-row[data-parameter="${name}"]`);
    expect([writes(), document.activeElement === (holder === "row" ? row : input)]).toEqual([expectedWrites, true]);
  });

  it("a rebuild of the rows keeps the focus in the control that held it", () => {
    const { field, listed } = editing("ParamChimney");
    field("capStyle").focus();
    field("capStyle").value = "hood";
    field("capStyle").dispatchEvent(new Event("change"));
    expect(listed()).toContain("hoodHeight");
    expect(document.activeElement).toBe(field("capStyle"));
  });

  it("reads a formula that names an unknown parameter as no number", () => {
    const view = create("ParamChimney").view();
    expect([enteredNumber("2*height", view), enteredNumber("2*nothing", view), enteredNumber("1/0", view)]).toEqual([3200, undefined, undefined]);
  });

  /** The array input of a parameter: its rows, a button of a row or of the table, a field of a row. */
  const arrayOf = (editor: ParameterEditor, name: string) => {
    const root = () => editor.element.querySelector<HTMLElement>(`.parameter-editor-array[data-parameter="${name}"]`)!;
    const rows = () => [...root().querySelectorAll<HTMLElement>(".array-input-row")];
    return {
      rows,
      click: (selector: string, row?: number) => (row === undefined ? root() : rows()[row]!).querySelector<HTMLButtonElement>(selector)!.click(),
      type: (row: number, column: number, text: string) => {
        const field = rows()[row]!.querySelector<HTMLInputElement>(`input[data-column="${column}"]`)!;
        field.value = text;
        field.dispatchEvent(new Event("change"));
      },
    };
  };

  const floors = (element: ParametricObject) => {
    const stored = element.parameters.get("floors", "array");
    return stored === undefined ? [] : stored.entries.map((entry) => (entry as unknown as { value: number }).value);
  };

  it.each([
    ["Add appends the item default", (a: ReturnType<typeof arrayOf>) => a.click(".array-input-add"), [3000, 2500, 3000]],
    ["Remove entry drops it", (a: ReturnType<typeof arrayOf>) => a.click(".array-input-remove", 0), [2500]],
    ["Move down swaps it with the next", (a: ReturnType<typeof arrayOf>) => a.click(".array-input-down", 0), [2500, 3000]],
    ["a typed height is stored", (a: ReturnType<typeof arrayOf>) => a.type(1, 0, "2800"), [3000, 2800]],
    ["a height past the bound is clamped", (a: ReturnType<typeof arrayOf>) => a.type(1, 0, "50"), [3000, 200]],
  ])("a building's storey heights: %s in one write", (_, act, expected) => {
    const { element, editor, writes } = editing("PropBuilding");
    element.parameters.set("floors", "array", [3000, 2500]);
    editor.refresh();
    const floorsInput = arrayOf(editor, "floors");
    expect(floorsInput.rows().length).toBe(2);
    act(floorsInput);
    expect([floors(element), writes(), floorsInput.rows().length]).toEqual([expected, 1, expected.length]);
  });

  it("a chassis's axle groups: add, edit a field, choose a frame, remove, each one write", () => {
    const { element, editor, writes } = editing("Chassis");
    const groups = arrayOf(editor, "axleGroups");
    // A new chassis stores no groups and runs on two default single axles: the table shows those, and the first edit keeps them.
    const centres = () => Array.from({ length: element.parameters.mapCount("axleGroups") }, (_, i) => Math.round(element.parameters.mapField("axleGroups", i, "centreX", "f") ?? NaN));
    expect([element.parameters.mapCount("axleGroups"), groups.rows().map((row) => row.querySelector<HTMLInputElement>('input[data-column="0"]')!.value)]).toEqual([0, ["-4060.0", "4060.0"]]);
    const count = 2;
    groups.click(".array-input-add");
    expect([element.parameters.mapCount("axleGroups"), groups.rows().length, writes(), centres().slice(0, 2)]).toEqual([count + 1, count + 1, 1, [-4060, 4060]]);
    groups.type(count, 0, "-4000");
    const frame = groups.rows()[count]!.querySelector<HTMLSelectElement>("select")!;
    frame.value = "loco";
    frame.dispatchEvent(new Event("change"));
    expect([element.parameters.mapField("axleGroups", count, "centreX", "f"), element.parameters.mapField("axleGroups", count, "bogie", "enum"), writes()]).toEqual([-4000, "loco", 3]);
    groups.click(".array-input-remove", count);
    expect([element.parameters.mapCount("axleGroups"), writes()]).toEqual([count, 4]);
  });

  it("leaves out the arrays a type's own editor lists", () => {
    const element = create("PropBuilding");
    const editor = new ParameterEditor({ element: () => element, write: (change) => change(element), pickColor: undefined, ownArrays: ["floors"] });
    expect(editor.element.querySelector('.parameter-editor-array[data-parameter="floors"]')).toBeNull();
    expect(editing("PropBuilding").editor.element.querySelector('.parameter-editor-array[data-parameter="floors"]')).not.toBeNull();
  });

  it.each([
    ["a building's storey heights", "PropBuilding", "floors", "2800\n3100.5\n", (e: ParametricObject) => floors(e), [2800, 3100.5]],
    [
      "a chassis's lamps",
      "Chassis",
      "lights",
      "rear\tred\t-900\t1200\tfalse\ttrue\n",
      (e: ParametricObject) => [e.parameters.mapCount("lights"), e.parameters.mapField("lights", 0, "end", "enum"), e.parameters.mapField("lights", 0, "offsetY", "f"), e.parameters.mapField("lights", 0, "casts", "b")],
      [1, "rear", -900, true],
    ],
  ])("Replace the list from the clipboard stores %s in one write", async (_, typeName, name, text, stored, expected) => {
    const clipboard = Object.getOwnPropertyDescriptor(navigator, "clipboard");
    Object.defineProperty(navigator, "clipboard", { value: { readText: async () => text }, configurable: true });
    try {
      const { element, editor, writes } = editing(typeName);
      arrayOf(editor, name).click(".array-input-paste");
      // The paste reads the clipboard and writes asynchronously: on a busy machine it may take more than a few turns.
      await vi.waitFor(() => expect(writes()).toBe(1), { timeout: 5000 });
      expect([stored(element), writes()]).toEqual([expected, 1]);
    } finally {
      // The window's clipboard is the prototype's getter: the stub is an own property, taken away again.
      if (clipboard) Object.defineProperty(navigator, "clipboard", clipboard);
      else delete (navigator as { clipboard?: Clipboard }).clipboard;
    }
  });
});
