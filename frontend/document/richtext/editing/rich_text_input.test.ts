// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { editRouting } from "../../../platform/ui/edit_routing";
import { RichText } from "../rich_text";
import { fixedDevice, TextMetrics } from "../text_metrics";
import { defaultCharacterStyle } from "../text_styles";
import { RichTextController } from "./rich_text_controller";
import { RichTextInput } from "./rich_text_input";

function setup(text = "", leave = vi.fn(), singleLine = false) {
  const controller = new RichTextController(new TextMetrics(fixedDevice()), RichText.plain(text));
  controller.setWidth(200);
  const input = new RichTextInput(controller, { leave, singleLine });
  const before = document.createElement("button");
  const after = document.createElement("button");
  document.body.append(before, input.element, after);
  return { controller, input, leave };
}

function key(input: RichTextInput, name: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true, ...init });
  input.element.dispatchEvent(event);
  return event;
}

afterEach(() => {
  document.body.replaceChildren();
});

describe("RichTextInput", () => {
  it.each([
    ["after keyboard focus Tab moves on (the browser's default)", "keyboard", false, "ab"],
    ["after a click Tab inserts a tab", "pointer", true, "a\tb"],
  ] as const)("%s", (_, by, prevented, text) => {
    const { controller, input } = setup("ab");
    controller.moveCaret(1);
    if (by === "pointer") input.focus("pointer");
    else input.element.focus();
    expect(key(input, "Tab").defaultPrevented).toBe(prevented);
    expect(controller.text.plainString()).toBe(text);
  });

  it("Ctrl+Tab and Escape leave the editor; handled keys do not reach the page", () => {
    const { input, leave } = setup("abc");
    const page = vi.fn();
    document.addEventListener("keydown", page);
    input.focus("pointer");
    expect(key(input, "Tab", { ctrlKey: true }).defaultPrevented).toBe(true);
    expect(key(input, "Escape").defaultPrevented).toBe(true);
    expect(leave).toHaveBeenCalledTimes(2);
    expect(key(input, "ArrowLeft").defaultPrevented).toBe(true);
    expect(key(input, "c", { ctrlKey: true }).defaultPrevented).toBe(false);
    expect(page).toHaveBeenCalledTimes(1);
    document.removeEventListener("keydown", page);
  });

  it.each([
    ["a text of paragraphs starts a new one", false, 0, "ab\rc"],
    ["a single line is left", true, 1, "abc"],
  ] as const)("Enter in %s", (_, singleLine, leaves, text) => {
    const { controller, input, leave } = setup("abc", vi.fn(), singleLine);
    controller.moveCaret(2);
    expect(key(input, "Enter").defaultPrevented).toBe(true);
    expect(leave).toHaveBeenCalledTimes(leaves);
    expect(controller.text.plainString()).toBe(text);
  });

  it("mirrors at most ten units of the line before the caret, with the caret at its end", () => {
    const { controller, input } = setup("first\rabcdefghijklmn");
    controller.moveCaret(controller.text.length);
    input.mirror();
    expect(input.element.value).toBe("efghijklmn");
    controller.moveCaret(8);
    input.mirror();
    expect(input.element.value).toBe("ab");
  });

  it("insertText input events insert their data in the typing style", () => {
    const { controller, input } = setup("ab");
    controller.typingStyle = () => ({ ...defaultCharacterStyle(), italic: true });
    controller.moveCaret(2);
    input.element.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: "c" }));
    expect(controller.text.plainString()).toBe("abc");
    expect(controller.text.characterStyleAt(2).italic).toBe(true);
  });

  it("a composition shows in the text while it runs and leaves exactly the committed text, undone in one step", () => {
    const { controller, input } = setup("x");
    controller.moveCaret(1);
    const fire = (type: string, data: string) => input.element.dispatchEvent(Object.assign(new Event(type), { data }));
    fire("compositionstart", "");
    fire("compositionupdate", "に");
    expect(controller.text.plainString()).toBe("xに");
    fire("compositionupdate", "日本");
    expect(controller.text.plainString()).toBe("x日本");
    input.element.dispatchEvent(new InputEvent("input", { inputType: "insertCompositionText", data: "日本", isComposing: true }));
    fire("compositionend", "日本");
    expect(controller.text.plainString()).toBe("x日本");
    expect(controller.caret).toBe(3);
    controller.undo();
    expect(controller.text.plainString()).toBe("x");
  });

  it("the browser's own undo input is the text's undo", () => {
    const { controller, input } = setup("");
    controller.insert("abc");
    const event = new InputEvent("beforeinput", { inputType: "historyUndo", cancelable: true });
    input.element.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    expect(controller.text.plainString()).toBe("");
  });
});

describe("pasting", () => {
  it.each([
    ["<b>Hi</b> pastes a bold Hi", { text: "Hi", html: "<b>Hi</b>" }, "Hi", true, true],
    ["unstyled HTML equal to the plain text pastes the plain text in the typing style", { text: "plain words", html: "<html><body><span>plain words</span></body></html>" }, "plain words", false, true],
    ["without HTML the plain text, line breaks as paragraph ends", { text: "a\r\nb\nc" }, "a\rb\rc", false, true],
    ["unreadable HTML falls back to the plain text", { text: "fallback", html: "<p></p>" }, "fallback", false, true],
  ])("%s", (_, clipboard, text, bold, italic) => {
    const { controller, input } = setup();
    controller.typingStyle = () => ({ ...defaultCharacterStyle(), italic: true });
    input.paste(clipboard, false);
    expect(controller.text.plainString()).toBe(text);
    expect(controller.text.characterStyleAt(0).bold).toBe(bold);
    expect(controller.text.characterStyleAt(0).italic).toBe(italic);
  });

  it("with Shift held the paste is plain text only", () => {
    const { controller, input } = setup();
    input.focus("pointer");
    key(input, "V", { ctrlKey: true, shiftKey: true });
    input.paste({ text: "Hi", html: "<b>Hi</b>" }, false);
    expect(controller.text.characterStyleAt(0).bold).toBe(false);
  });

  it("the focused editor input answers the page's edit routing", () => {
    const { controller, input } = setup("hello");
    input.focus("pointer");
    const routing = editRouting();
    expect(routing.canPerform("copy")).toBe(false);
    controller.selectAll();
    expect(routing.target("copy")?.copyPayload()?.text).toBe("hello");
    expect(routing.perform("delete")).toBe(true);
    expect(controller.text.plainString()).toBe("");
    expect(routing.perform("undo")).toBe(true);
    expect(controller.text.plainString()).toBe("hello");
  });
});
