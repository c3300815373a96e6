import { describe, expect, it } from "vitest";
import { RichText } from "./rich_text";
import { TextEditHistory } from "./text_edit_history";
import { defaultParagraphStyle } from "./text_styles";
import { toUnits } from "./text_units";

function paragraphAlignments(text: RichText): string[] {
  const out: string[] = [];
  let start = 0;
  while (start < text.length) {
    const { end } = text.paragraphRange(start);
    const aligned = new Set<string>();
    for (let p = start; p < end; p++) aligned.add(text.paragraphStyleAt(p).alignment);
    out.push([...aligned].join("|"));
    start = end;
  }
  return out;
}

describe("text units", () => {
  it.each([
    ["Latin-1 stays a plain string", "Straße", "Straße"],
    ["graphemes become a list", "a👍🏽b", ["a", "👍🏽", "b"]],
    ["CR LF counts as two units", "日\r\n本", ["日", "\r", "\n", "本"]],
  ])("%s", (_, text, units) => {
    expect(toUnits(text)).toEqual(units);
  });
});

describe("RichText edits", () => {
  it("new text takes the style of the run before a boundary, and merges with it", () => {
    const text = RichText.plain("ab");
    text.setCharacterStyle(0, 2, { bold: true });
    text.insert(2, "c");
    expect(text.runs).toHaveLength(1);
    expect(text.characterStyleAt(2).bold).toBe(true);
    text.insert(0, "x", { ...text.defaultCharacter, italic: true });
    expect(text.runs.map((r) => r.units)).toEqual(["x", "abc"]);
  });

  it("deleting from a centred paragraph into a right-aligned one leaves one right-aligned paragraph", () => {
    const text = RichText.plain("one\rtwo");
    text.setParagraphStyle(0, 1, { alignment: "center" });
    text.setParagraphStyle(5, 1, { alignment: "right" });
    expect(paragraphAlignments(text)).toEqual(["center", "right"]);
    text.delete(1, 4);
    expect(text.plainString()).toBe("owo");
    expect(paragraphAlignments(text)).toEqual(["right"]);
  });

  it("an inserted paragraph end gives the head the inserted style and the tail the old paragraph's", () => {
    const text = RichText.plain("abcd");
    text.setParagraphStyle(0, 4, { alignment: "center" });
    text.insert(2, "X\rY", undefined, { ...defaultParagraphStyle(), alignment: "right" });
    expect(text.plainString()).toBe("abX\rYcd");
    expect(paragraphAlignments(text)).toEqual(["right", "center"]);
  });

  it("trackers follow insertions after them and collapse into deletions", () => {
    const text = RichText.plain("0123456789");
    const after = text.track(8);
    const inside = text.track(4);
    text.insert(1, "ab");
    expect([after.position, inside.position]).toEqual([10, 6]);
    text.delete(5, 3);
    expect([after.position, inside.position]).toEqual([7, 5]);
  });

  it("a batch tells the listeners once with the last kind and the union of the ranges", () => {
    const text = RichText.plain("hello world");
    const calls: number[][] = [];
    text.addListener((kind, start, length) => calls.push([kind, start, length]));
    text.batch(() => {
      text.insert(2, "xx");
      text.setCharacterStyle(6, 3, { bold: true });
    });
    expect(calls).toEqual([[3, 2, 7]]);
  });

  it("the indent step changes list levels of list paragraphs and indents of others, never below 0", () => {
    const text = RichText.plain("a\rb");
    text.setParagraphStyle(0, 1, { listType: "bullet" });
    text.setParagraphStyle(0, 3, { indentStep: 1 });
    expect(text.paragraphStyleAt(0).listLevel).toBe(1);
    expect(text.paragraphStyleAt(2)).toMatchObject({ leftIndent: 12.5, firstIndent: 12.5 });
    text.setParagraphStyle(0, 3, { indentStep: -1 });
    text.setParagraphStyle(0, 3, { indentStep: -1 });
    expect(text.paragraphStyleAt(0).listLevel).toBe(0);
    expect(text.paragraphStyleAt(2).leftIndent).toBe(0);
  });
});

describe("text undo", () => {
  function typed(count: number, gapMs: number): RichText {
    let now = 0;
    const text = new RichText();
    text.history = new TextEditHistory(() => now);
    for (let i = 0; i < count; i++) {
      text.insert(text.length, String.fromCharCode(97 + i));
      now += gapMs;
    }
    return text;
  }

  it.each([
    ["abc typed quickly", 3, 100, 1],
    ["six characters typed quickly", 6, 100, 2],
    ["abc typed slowly", 3, 1500, 3],
  ])("%s gives the expected undo steps", (_, count, gap, steps) => {
    const text = typed(count, gap);
    expect(text.history!.undoList).toHaveLength(steps);
    for (let i = 0; i < steps; i++) text.undo();
    expect(text.plainString()).toBe("");
  });

  it("undo and redo restore deletions and style changes, and a new edit clears the redo list", () => {
    const text = RichText.plain("one\rtwo");
    text.setParagraphStyle(0, 1, { alignment: "center" });
    text.history = new TextEditHistory(() => 0);
    text.setCharacterStyle(0, 3, { bold: true });
    text.delete(1, 4);
    text.undo();
    expect(text.plainString()).toBe("one\rtwo");
    expect(paragraphAlignments(text)).toEqual(["center", "left"]);
    text.undo();
    expect(text.characterStyleAt(0).bold).toBe(false);
    text.redo();
    expect(text.characterStyleAt(0).bold).toBe(true);
    text.insert(0, "x");
    expect(text.history.redoList).toHaveLength(0);
  });

  it("undoing a delete and the insert that followed it redoes both in one step", () => {
    const text = RichText.plain("select");
    text.history = new TextEditHistory(() => 0);
    text.delete(0, 6);
    text.insert(0, "Z");
    text.undo();
    text.undo();
    expect(text.plainString()).toBe("select");
    expect(text.history.redoList).toHaveLength(1);
    text.redo();
    expect(text.plainString()).toBe("Z");
  });
});
