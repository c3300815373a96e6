// @vitest-environment happy-dom
// The text field: input on every keystroke, change on Enter or the browser's
// change event only for a value not reported yet, the clear button while the
// field is non-empty, enabled and editable, and the validation text.
import { describe, expect, it } from "vitest";
import { TextField } from "./text_field";

function typed(field: TextField, text: string): void {
  field.input.value = text;
  field.input.dispatchEvent(new Event("input"));
}

const enter = (field: TextField) => field.input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter" }));
const clearShown = (field: TextField) => !(field.element.querySelector(".text-field-clear") as HTMLButtonElement).hidden;

describe("the text field", () => {
  it("calls input on every keystroke and change once per new value, on Enter or the change event", () => {
    const events: string[] = [];
    const field = new TextField({ value: "a", onInput: (v) => events.push(`input ${v}`), onChange: (v) => events.push(`change ${v}`) });
    typed(field, "ab");
    typed(field, "abc");
    enter(field);
    field.input.dispatchEvent(new Event("change"));
    enter(field);
    typed(field, "a");
    field.input.dispatchEvent(new Event("change"));
    expect(events).toEqual(["input ab", "input abc", "change abc", "input a", "change a"]);
  });

  it("a value set by the program counts as reported", () => {
    const events: string[] = [];
    const field = new TextField({ onChange: (v) => events.push(v) });
    field.value = "set";
    enter(field);
    expect(events).toEqual([]);
  });

  it.each<[string, string, Partial<Pick<HTMLInputElement, "disabled" | "readOnly">>, boolean]>([
    ["non-empty", "x", {}, true],
    ["empty", "", {}, false],
    ["disabled", "x", { disabled: true }, false],
    ["read-only", "x", { readOnly: true }, false],
  ])("shows the clear button when %s", (_name, text, state, shown) => {
    const field = new TextField();
    Object.assign(field.input, state);
    field.value = text;
    expect(clearShown(field)).toBe(shown);
  });

  it("the clear button empties the field, calls back and hides itself", () => {
    const events: string[] = [];
    const field = new TextField({ value: "abc", onInput: (v) => events.push(`input ${v}`), onChange: (v) => events.push(`change ${v}`) });
    (field.element.querySelector(".text-field-clear") as HTMLButtonElement).click();
    expect([field.value, clearShown(field), events]).toEqual(["", false, ["input ", "change "]]);
  });

  it("shows a validation text under the field and hides it again", () => {
    const field = new TextField();
    const validation = field.element.querySelector(".validation-error") as HTMLElement;
    field.setValidation("Must not be empty");
    expect([validation.hidden, validation.textContent]).toEqual([false, "Must not be empty"]);
    field.setValidation(undefined);
    expect(validation.hidden).toBe(true);
  });
});
