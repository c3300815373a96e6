// @vitest-environment happy-dom
// The array input: the list text read back (cell counts, values, bounds), and
// the table's buttons, fields and clipboard actions as edits for the owner.
import { describe, expect, it, vi } from "vitest";
import { ArrayInput, arrayText, NOT_A_LIST, parseArrayText, type ArrayColumn, type ArrayEdit } from "./array_input";

const COLUMNS: readonly ArrayColumn[] = [
  { label: "Length", kind: "number", unit: "mm", decimals: 1, minimum: 0, maximum: 100 },
  { label: "Count", kind: "number", decimals: 0 },
  { label: "On", kind: "check" },
  { label: "End", kind: "choice", options: [{ id: "front", text: "Front" }, { id: "rear", text: "Rear" }] },
];

describe("the list text of an array input", () => {
  it.each([
    ["one entry", "12.5\t3\ttrue\tfront", [[12.5, 3, true, "front"]]],
    ["two entries with CR LF and a blank line", "1\t2\tfalse\trear\r\n\r\n2\t3\ttrue\tfront\n", [[1, 2, false, "rear"], [2, 3, true, "front"]]],
    ["a number past the maximum, clamped", "250\t1\ttrue\tfront", [[100, 1, true, "front"]]],
    ["a whole-number column rounds", "1\t2.6\ttrue\tfront", [[1, 3, true, "front"]]],
    ["an empty text", "  \n", NOT_A_LIST],
    ["a missing cell", "1\t2\ttrue", NOT_A_LIST],
    ["a cell that is no number", "x\t2\ttrue\tfront", NOT_A_LIST],
    ["an unknown choice", "1\t2\ttrue\tside", NOT_A_LIST],
    ["a check box that is no truth value", "1\t2\tyes\tfront", NOT_A_LIST],
  ])("%s", (_, text, expected) => {
    expect(parseArrayText(COLUMNS, text)).toEqual(expected);
  });

  it("reads back what it writes", () => {
    const entries = [[0.25, 4, false, "rear"], [99, 0, true, "front"]];
    expect(parseArrayText(COLUMNS, arrayText(entries))).toEqual(entries);
  });
});

const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function table(clipboard: { text?: string; failing?: boolean } = {}) {
  const edits: ArrayEdit[] = [];
  const copied: string[] = [];
  const input = new ArrayInput({
    columns: COLUMNS,
    onEdit: (edit) => edits.push(edit),
    copyText: async (text) => void copied.push(text),
    pasteText: async () => {
      if (clipboard.failing) throw new Error("denied");
      return clipboard.text ?? "";
    },
  });
  document.body.replaceChildren(input.element);
  input.show([[1, 2, true, "front"], [3, 4, false, "rear"]]);
  const rows = () => [...input.element.querySelectorAll<HTMLElement>(".array-input-row")];
  const click = (selector: string, row?: number) => (row === undefined ? input.element : rows()[row]!).querySelector<HTMLButtonElement>(selector)!.click();
  const message = () => input.element.querySelector(".array-input-message")!.textContent;
  return { input, edits, copied, rows, click, message };
}

describe("the array input", () => {
  it.each([
    ["Add", ".array-input-add", undefined, { kind: "add" }],
    ["Remove entry", ".array-input-remove", 1, { kind: "remove", index: 1 }],
    ["Move up", ".array-input-up", 1, { kind: "move", from: 1, to: 0 }],
    ["Move down", ".array-input-down", 0, { kind: "move", from: 0, to: 1 }],
  ])("%s is one edit", (_, selector, row, edit) => {
    const { edits, click } = table();
    click(selector, row);
    expect(edits).toEqual([edit]);
  });

  it("shows each entry, the first cannot move up and the last cannot move down", () => {
    const { rows } = table();
    const first = rows()[0]!;
    expect([...first.querySelectorAll<HTMLInputElement>("input[type=text]")].map((f) => f.value)).toEqual(["1.0", "2"]);
    expect([first.querySelector<HTMLButtonElement>(".array-input-up")!.disabled, rows()[1]!.querySelector<HTMLButtonElement>(".array-input-down")!.disabled]).toEqual([true, true]);
  });

  it.each([
    ["a number, clamped", 0, "250", { kind: "set", index: 0, column: 0, value: 100 }],
    ["a fraction", 0, "1 1/2", { kind: "set", index: 0, column: 0, value: 1.5 }],
    ["the same value", 0, "1", undefined],
    ["no number (the field is marked)", 0, "long", undefined],
  ])("a typed field: %s", (_, column, text, edit) => {
    const { edits, rows } = table();
    const field = rows()[0]!.querySelector<HTMLInputElement>(`input[data-column="${column}"]`)!;
    field.value = text;
    field.dispatchEvent(new Event("change"));
    expect(edits).toEqual(edit === undefined ? [] : [edit]);
    expect(field.classList.contains("invalid")).toBe(text === "long");
  });

  it("a check box and a choice are edits", () => {
    const { edits, rows } = table();
    const box = rows()[0]!.querySelector<HTMLInputElement>('input[data-column="2"]')!;
    box.checked = false;
    box.dispatchEvent(new Event("change"));
    const select = rows()[1]!.querySelector<HTMLSelectElement>('select[data-column="3"]')!;
    select.value = "front";
    select.dispatchEvent(new Event("change"));
    expect(edits).toEqual([{ kind: "set", index: 0, column: 2, value: false }, { kind: "set", index: 1, column: 3, value: "front" }]);
  });

  it.each([
    ["a list replaces the entries", { text: "5\t6\tfalse\trear" }, [{ kind: "replace", entries: [[5, 6, false, "rear"]] }], ""],
    ["a text that is no list changes nothing", { text: "hello" }, [], NOT_A_LIST],
    ["a clipboard that cannot be read changes nothing", { failing: true }, [], "Paste failed"],
  ])("Replace the list from the clipboard: %s", async (_, clipboard, edits, message) => {
    const run = table(clipboard);
    run.click(".array-input-paste");
    await flush();
    expect([run.edits, run.message()]).toEqual([edits, message]);
  });

  it("a refused read of the window's clipboard says so (not that the clipboard holds no list)", async () => {
    const read = vi.spyOn(navigator.clipboard, "readText").mockRejectedValue(new Error("denied"));
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const edits: ArrayEdit[] = [];
    const input = new ArrayInput({ columns: COLUMNS, onEdit: (edit) => edits.push(edit) });
    input.show([[1, 2, true, "front"]]);
    input.element.querySelector<HTMLButtonElement>(".array-input-paste")!.click();
    await flush();
    expect([edits, input.element.querySelector(".array-input-message")!.textContent]).toEqual([[], "Paste failed"]);
    read.mockRestore();
    logged.mockRestore();
  });

  it("copies the list as text", async () => {
    const { copied, click, message } = table();
    click(".array-input-copy");
    await flush();
    expect([copied, message()]).toEqual([["1\t2\ttrue\tfront\n3\t4\tfalse\trear"], "Copied to clipboard"]);
  });
});
