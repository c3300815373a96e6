import { describe, expect, it } from "vitest";
import { RichText } from "../rich_text";
import { fixedDevice, TextMetrics } from "../text_metrics";
import { defaultCharacterStyle, defaultParagraphStyle, type ParagraphStyle } from "../text_styles";
import { RichTextController, type KeyInput } from "./rich_text_controller";

function controller(text = ""): RichTextController {
  const c = new RichTextController(new TextMetrics(fixedDevice()), RichText.plain(text));
  c.setWidth(200);
  c.setHeight(50);
  return c;
}

function key(name: string, modifiers: Partial<KeyInput> = {}): KeyInput {
  return { key: name, shiftKey: false, ctrlKey: false, altKey: false, metaKey: false, ...modifiers };
}

function bulletText(paragraphs: readonly { text: string; level: number }[]): RichText {
  const text = new RichText();
  for (const [i, p] of paragraphs.entries()) {
    const style: ParagraphStyle = { ...defaultParagraphStyle(), listType: "bullet", listLevel: p.level };
    text.insert(text.length, p.text + (i < paragraphs.length - 1 ? "\r" : ""), defaultCharacterStyle(), style);
  }
  return text;
}

describe("RichTextController keys", () => {
  it.each([
    ["Home and End go to the hard line's ends", "ab\ncd", 4, [key("Home")], 3],
    ["End stops before the line break", "ab\ncd", 1, [key("End")], 2],
    ["ArrowRight steps one unit", "abc", 1, [key("ArrowRight")], 2],
    ["Ctrl+ArrowRight goes to the next delimiter", "one two", 0, [key("ArrowRight", { ctrlKey: true })], 3],
    ["Alt+ArrowLeft goes after the previous delimiter", "one two", 6, [key("ArrowLeft", { altKey: true })], 4],
    ["ArrowUp on the first line goes to 0", "abc", 2, [key("ArrowUp")], 0],
    ["ArrowDown on the last line goes to the end", "abc", 1, [key("ArrowDown")], 3],
    ["ArrowDown keeps the column", "abc\rdef", 2, [key("ArrowDown")], 6],
  ])("%s", (_, text, start, keys, caret) => {
    const c = controller(text);
    c.moveCaret(start);
    for (const k of keys) expect(c.handleKey(k)).toBe(true);
    expect(c.caret).toBe(caret);
  });

  it("Shift extends the selection; typing replaces it", () => {
    const c = controller("hello world");
    c.moveCaret(0);
    c.handleKey(key("ArrowRight", { shiftKey: true, ctrlKey: true }));
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 5]);
    c.insert("bye");
    expect(c.text.plainString()).toBe("bye world");
    expect(c.caret).toBe(3);
  });

  it("Delete and Backspace, word-wise with Ctrl", () => {
    const c = controller("one two three");
    c.moveCaret(4);
    c.handleKey(key("Delete", { ctrlKey: true }));
    expect(c.text.plainString()).toBe("one  three");
    c.moveCaret(10);
    c.handleKey(key("Backspace", { ctrlKey: true }));
    expect(c.text.plainString()).toBe("one  ");
    c.handleKey(key("Backspace"));
    expect(c.text.plainString()).toBe("one ");
  });

  it("Enter in an empty bullet paragraph ends the list instead of adding a bullet", () => {
    const c = controller();
    c.setText(bulletText([{ text: "item", level: 0 }, { text: "", level: 0 }]));
    c.moveCaret(c.text.length);
    c.handleKey(key("Enter"));
    expect(c.text.paragraphStyleAt(c.caret).listType).toBe("none");
    expect(c.text.paragraphStyleAt(0).listType).toBe("bullet");
    c.insert("after");
    expect(c.text.paragraphStyleAt(c.caret - 1).listType).toBe("none");
  });

  it("Enter in a non-empty bullet adds a bullet; Shift+Enter a line break", () => {
    const c = controller();
    c.setText(bulletText([{ text: "item", level: 0 }]));
    c.moveCaret(4);
    c.handleKey(key("Enter", { shiftKey: true }));
    c.handleKey(key("Enter"));
    expect(c.text.plainString()).toBe("item\n\r");
    expect(c.text.paragraphStyleAt(c.caret).listType).toBe("bullet");
  });

  it.each([
    ["at level 2 the level drops to 1", 2, "bullet", 1],
    ["at level 0 the list ends", 0, "none", 0],
  ])("Backspace at the start of a list item: %s", (_, level, listType, after) => {
    const c = controller();
    c.setText(bulletText([{ text: "first", level: 0 }, { text: "second", level }]));
    c.moveCaret(6);
    c.handleKey(key("Backspace"));
    expect(c.text.plainString()).toBe("first\rsecond");
    expect(c.text.paragraphStyleAt(6).listType).toBe(listType);
    expect(c.text.paragraphStyleAt(6).listLevel).toBe(after);
  });

  it("Ctrl+] and Ctrl+[ step the indent; Ctrl+A selects all; Ctrl+Z and Ctrl+Y undo and redo", () => {
    const c = controller("abc");
    c.handleKey(key("]", { ctrlKey: true }));
    expect(c.text.paragraphStyleAt(0).leftIndent).toBe(12.5);
    c.handleKey(key("[", { metaKey: true }));
    expect(c.text.paragraphStyleAt(0).leftIndent).toBe(0);
    c.handleKey(key("a", { ctrlKey: true }));
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 3]);
    c.insert("x");
    c.handleKey(key("z", { ctrlKey: true }));
    c.handleKey(key("z", { ctrlKey: true }));
    expect(c.text.plainString()).toBe("abc");
    c.handleKey(key("y", { ctrlKey: true }));
    expect(c.text.plainString()).toBe("x");
    expect(c.handleKey(key("c", { ctrlKey: true }))).toBe(false);
  });

  it("typed text takes the typing style", () => {
    const c = controller("ab");
    c.typingStyle = () => ({ ...defaultCharacterStyle(), bold: true });
    c.moveCaret(1);
    c.insert("X");
    expect(c.text.characterStyleAt(1).bold).toBe(true);
    expect(c.text.characterStyleAt(0).bold).toBe(false);
  });
});

describe("RichTextController pointer and scrolling", () => {
  it("a press places the caret; a second press within 500 ms selects the word, dragging extends by words", () => {
    const c = controller("alpha beta gamma");
    const unit = 12 * (25.4 / 72) * 0.5;
    c.press(unit * 7.2, 1, 1000);
    expect(c.caret).toBe(7);
    c.release();
    c.press(unit * 7.2, 1, 1300);
    expect([c.selectionStart, c.selectionEnd]).toEqual([6, 10]);
    c.drag(unit * 12.5, 1);
    expect([c.selectionStart, c.selectionEnd]).toEqual([6, 16]);
    c.release();
    c.press(unit * 2, 1, 3000);
    expect(c.hasSelection()).toBe(false);
  });

  it("line-selection mode selects the whole line on a double press", () => {
    const c = controller("one two\rthree");
    c.lineSelection = true;
    c.press(1, 1, 0);
    c.press(1, 1, 100);
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 7]);
  });

  it("a third quick press selects the line and a drag extends by lines; a slow press places the caret again", () => {
    const c = controller("one two\rthree four\rfive");
    const lineHeight = c.layout.lines()[0]!.height;
    c.press(1, 1, 0);
    c.press(1, 1, 200);
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 3]);
    c.press(1, 1, 400);
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 7]);
    c.drag(1, lineHeight * 1.5);
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 18]);
    c.release();
    // A fourth quick press keeps selecting lines; after a pause a press is a single press.
    c.press(1, lineHeight * 2.5, 700);
    expect([c.selectionStart, c.selectionEnd]).toEqual([19, 23]);
    c.release();
    c.press(1, 1, 2000);
    expect(c.hasSelection()).toBe(false);
    c.press(1, 1, 2100);
    expect([c.selectionStart, c.selectionEnd]).toEqual([0, 3]);
  });

  it("the caret scrolls its line into view, down and up", () => {
    const c = controller(Array.from({ length: 20 }, (_, i) => `line ${i}`).join("\r"));
    c.setHeight(20);
    c.moveCaret(c.text.length);
    const last = c.layout.lines().length - 1;
    expect(c.lastVisibleLine()).toBe(last);
    expect(c.firstVisibleLine).toBeGreaterThan(0);
    expect(c.visibleRange().last).toBe(c.text.length);
    expect(c.visibleRange().first).toBe(c.layout.lines()[c.firstVisibleLine]!.start);
    c.moveCaret(0);
    expect(c.firstVisibleLine).toBe(0);
    const geometry = c.caretGeometry();
    expect([geometry.x, geometry.y]).toEqual([0, 0]);
  });

  it("the anchor places the first line", () => {
    const c = controller("x");
    c.setAnchor("bottom");
    const { y, height } = c.caretGeometry();
    expect(y + height).toBeCloseTo(50);
  });
});
