// @vitest-environment happy-dom
// The new-element dialog: its title and help icon per type, the restored kind
// and fields, a kind that is no longer offered, confirming and cancelling;
// and the track annotation's flow, which remembers the kind and hangs the new
// marker at the pointer.
import { afterEach, describe, expect, it } from "vitest";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { EditorDriver } from "../testing/editor_driver";
import { annotationKindOptions, newElementForm, newElementTitle, newTrackAnnotation, openNewElementDialog, type NewElementDialogSetup } from "./new_element_dialog";
import { NewElementMemory } from "./new_element_memory";
import { closeAllDialogs } from "../../testing/close_dialogs";

function memoryStore(): FileStore {
  const files = new Map<string, Uint8Array>();
  return {
    name: "new-elements",
    list: async () => [...files.keys()],
    read: async (name) => files.get(name) ?? null,
    write: async (name, bytes) => void files.set(name, bytes),
    delete: async (name) => void files.delete(name),
  };
}

const table: NewElementDialogSetup = {
  type: "table",
  kinds: [
    { id: "rect", text: "Rectangle" },
    { id: "l-shape", text: "L shape" },
  ],
  fields: (kind) => [
    { id: "width", label: "Width", type: "number", initial: kind === "rect" ? 1200 : 900 },
    { id: "legs", label: "Legs", type: "checkbox", initial: true },
  ],
};

afterEach(closeAllDialogs);

describe("the new-element dialog", () => {
  it.each([
    ["the table's", table, "New baseboard"],
    ["an insert-group item's own", { ...table, type: "item", title: { key: "insert/bench", text: "Bench" } }, "Bench"],
  ])("shows %s title", (_, setup, title) => {
    expect(newElementTitle(setup)).toBe(title);
  });

  it.each([
    ["restores the last kind and its fields", { kind: "l-shape", fields: { width: 640, legs: false }, parameters: { p: 1 } }, { kind: "l-shape", fields: { width: 640, legs: false }, parameters: { p: 1 } }],
    ["starts at the first kind without a memory", { kind: undefined, fields: {}, parameters: {} }, { kind: "rect", fields: { width: 1200, legs: true }, parameters: {} }],
    ["ignores a kind no longer offered", { kind: "round", fields: { width: 5 }, parameters: {} }, { kind: "rect", fields: { width: 1200, legs: true }, parameters: {} }],
  ])("%s", (_, restored, expected) => {
    expect(newElementForm(table, restored).result()).toEqual(expected);
  });

  it("answers the form on OK and null on Close, with the help icon of the type", async () => {
    const confirmed = openNewElementDialog(table, { kind: undefined, fields: {}, parameters: {} });
    expect(document.querySelector(".vukla-dialog-title")?.textContent).toBe("New baseboard");
    expect(document.querySelectorAll(".vukla-dialog-header-icon")).toHaveLength(1);
    (document.querySelector("input[name=width]") as HTMLInputElement).value = "1500";
    (document.querySelector(".vukla-close-button[data-result=OK]") as HTMLButtonElement).click();
    expect(await confirmed).toEqual({ kind: "rect", fields: { width: 1500, legs: true }, parameters: {} });
    const cancelled = openNewElementDialog(table, { kind: undefined, fields: {}, parameters: {} });
    (document.querySelector(".vukla-close-button[data-result=CLOSE]") as HTMLButtonElement).click();
    expect(await cancelled).toBeNull();
  });
});

describe("a new track annotation", () => {
  it("offers the board only with developer features", () => {
    expect(annotationKindOptions(false).map((o) => o.id)).not.toContain("board");
    expect(annotationKindOptions(true).map((o) => o.id)).toContain("board");
  });

  it("remembers the confirmed kind for the next dialog and hangs the marker at the pointer", async () => {
    const d = new EditorDriver();
    const memory = new NewElementMemory(memoryStore());
    const seen: (string | undefined)[] = [];
    const dialog = async (_setup: NewElementDialogSetup, restored: { kind: string | undefined }) => {
      seen.push(restored.kind);
      return { kind: "tunnel", fields: {}, parameters: {} };
    };
    const marker = await newTrackAnnotation(d.editor, memory, false, dialog);
    await newTrackAnnotation(d.editor, memory, false, dialog);
    expect([marker?.annotationKind, seen]).toEqual(["tunnel", [undefined, "tunnel"]]);
    expect(d.editor.state).toBe("dragging_elements");
    expect(await newTrackAnnotation(d.editor, memory, false, async () => null)).toBeUndefined();
  });
});
