// @vitest-environment happy-dom
// The station list's fields: a value taken with Enter is one step of the
// owner and hands the focus to its row, so that the edit commands after it
// go to the editor; an unreadable value keeps the field and its focus.
import { afterEach, describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { EditRouting, registerEditComponent, type EditTarget } from "../../platform/ui/edit_routing";
import { FocusLayers } from "../../platform/ui/focus_layers";
import { ParametricObject } from "../framework/parametric_object";
import { LOFT } from "./loft";
import { loftStations } from "./loft_stations";
import { LoftStationList } from "./loft_station_list";

function listInPage() {
  let loft = new ParametricObject(LOFT);
  loft.context = createElementContext({ scale: 87 });
  const steps: number[] = [];
  const list = new LoftStationList({
    loft: () => loft,
    write: (change) => {
      const edited = loft.clone() as ParametricObject;
      change(edited);
      loft = edited;
      steps.push(loftStations(loft.view())[0]!.z1);
      list.show();
    },
    selectionChanged: () => {},
    developer: () => false,
  });
  const layers = new FocusLayers(document);
  const editor: EditTarget = { canPerform: () => true, perform: () => true, copyPayload: () => undefined, pasteClipboard: () => false };
  const remove = registerEditComponent(document.body, editor);
  document.body.append(list.element);
  list.show();
  const roof = list.element.querySelector<HTMLInputElement>('.loft-editor-row input[data-field="z1"]')!;
  const enter = (text: string) => {
    roof.focus();
    roof.value = text;
    roof.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  };
  return { list, steps, roof, enter, undoTarget: () => new EditRouting(layers, document).target("undo"), editor, remove };
}

let cleanUp: (() => void) | undefined;
afterEach(() => {
  cleanUp?.();
  document.body.replaceChildren();
});

describe("a station field", () => {
  it("taken with Enter is one step, and the focus moves to its row: Ctrl+Z is the editor's", () => {
    const page = listInPage();
    cleanUp = page.remove;
    page.enter("5000");
    expect(page.steps).toEqual([5000]);
    expect(document.activeElement).toBe(page.roof.closest(".loft-editor-row"));
    expect(page.undoTarget()).toBe(page.editor);
  });

  it("with an unreadable value keeps the focus, and Ctrl+Z stays with the field", () => {
    const page = listInPage();
    cleanUp = page.remove;
    page.enter("roof");
    expect([page.steps, document.activeElement === page.roof, page.roof.classList.contains("invalid")]).toEqual([[], true, true]);
    expect(page.undoTarget()).not.toBe(page.editor);
  });
});
