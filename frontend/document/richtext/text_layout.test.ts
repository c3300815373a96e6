// @vitest-environment node
import { describe, expect, it } from "vitest";
import { bidiRuns, paragraphDirection } from "./bidi";
import { letterNumber, listMarker, romanNumber } from "./list_markers";
import { RichText } from "./rich_text";
import { fixedDevice, TextMetrics } from "./text_metrics";
import { TextLayout, type WrapMode } from "./text_layout";
import type { ParagraphStyleChange } from "./text_styles";

// 12 pt is measured as a 4.23 px font; every unit is half that wide.
const UNIT = 4.23 * 0.5;

function layout(text: RichText, widthInUnits: number, wrap: WrapMode = "word"): TextLayout {
  const l = new TextLayout(new TextMetrics(fixedDevice()));
  l.setText(text);
  l.setWidth(widthInUnits * UNIT);
  l.setWrap(wrap);
  return l;
}

function lineTexts(l: TextLayout, text: RichText): string[] {
  return l.lines().map((line) => text.copy(line.start, line.length).plainString());
}

describe("line breaking", () => {
  it.each<[string, string, number, WrapMode, string[]]>([
    ["breaks after the last blank, blanks stay on the line", "aaa bbb ccc", 8, "word", ["aaa bbb ", "ccc"]],
    ["a word longer than the line breaks before the unit that passes", "abcdefghij", 4, "word", ["abcd", "efgh", "ij"]],
    ["the first unit of a line is kept even when it passes", "abc", 0.5, "word", ["a", "b", "c"]],
    ["no wrapping breaks only at line breaks and paragraph ends", "aaa bbb\nccc\rd", 2, "none", ["aaa bbb\n", "ccc\r", "d"]],
    ["a text that ends with a paragraph end lays out one more empty line", "ab\r", 10, "word", ["ab\r", ""]],
    ["a text that ends with a line break lays out one more empty line", "ab\n", 10, "word", ["ab\n", ""]],
    ["an empty text has one empty line", "", 10, "word", [""]],
  ])("%s", (_, content, width, wrap, expected) => {
    const text = RichText.plain(content);
    expect(lineTexts(layout(text, width, wrap), text)).toEqual(expected);
  });

  it("line heights add up to the layout height, and the width is the largest advance", () => {
    const text = RichText.plain("ab\rcdef");
    const l = layout(text, 10);
    const lines = l.lines();
    expect(lines[0]!.height).toBeCloseTo((12 * 25.4) / 72);
    expect(l.textHeight()).toBeCloseTo(lines[0]!.height * 2);
    expect(l.textWidth()).toBeCloseTo(4 * UNIT);
  });
});

describe("alignment and justification", () => {
  it.each<[string, ParagraphStyleChange, number[], number[]]>([
    ["left", { alignment: "left" }, [0, 0], [1, 1]],
    ["center", { alignment: "center" }, [1, 2], [1, 1]],
    ["right", { alignment: "right" }, [2, 4], [1, 1]],
    // Line 1 "aa bb cc " has 6 wide and 2 inner blanks: (2 + 10 - 8) / 2 = 2; the last line is not justified.
    ["justify", { alignment: "justify" }, [0, 0], [2, 1]],
    ["indents move the line start", { leftIndent: 3 * UNIT, firstIndent: 1 * UNIT }, [1, 3], [1, 1]],
  ])("%s", (_, change, starts, factors) => {
    const text = RichText.plain("aa bb cc dd eee");
    text.setParagraphStyle(0, 1, change);
    const lines = layout(text, 10).lines();
    expect(lines.map((line) => line.x / UNIT).map((x) => Math.round(x * 100) / 100)).toEqual(starts);
    expect(lines.map((line) => line.justification)).toEqual(factors);
  });

  it("a line of only Hebrew letters in an auto paragraph is right-to-left and right-aligned for start", () => {
    const text = RichText.plain("שלום");
    text.setParagraphStyle(0, 1, { direction: "auto", alignment: "start" });
    const [line] = layout(text, 10).lines();
    expect(line!.direction).toBe("rtl");
    expect(line!.alignment).toBe("right");
    expect(line!.x / UNIT).toBeCloseTo(6);
  });
});

describe("bidirectional runs", () => {
  const runs = (text: string, direction: "ltr" | "rtl") =>
    bidiRuns([...text], direction).map((run) => `${text.slice(run.start, run.start + run.length)}:${run.level}`);

  it.each<[string, string, "ltr" | "rtl", string[]]>([
    ["plain left-to-right", "abc def", "ltr", ["abc def:0"]],
    ["Hebrew inside English is reversed as one run", "ab שלום cd", "ltr", ["ab :0", "שלום:1", " cd:0"]],
    ["a neutral between disagreeing sides takes the paragraph direction", "א b", "rtl", ["b:2", "א :1"]],
    ["digits after left-to-right context count as left-to-right", "a 12", "ltr", ["a 12:0"]],
    ["digits in right-to-left text keep their order", "אב 12 גד", "rtl", [" גד:1", "12:2", "אב :1"]],
  ])("%s", (_, text, direction, expected) => {
    expect(runs(text, direction)).toEqual(expected);
  });

  it("the first strong character decides an auto paragraph", () => {
    expect(paragraphDirection("auto", [..."12 שלום abc"])).toBe("rtl");
    expect(paragraphDirection("auto", [..."12 !"])).toBe("ltr");
  });

  it("caret positions in a right-to-left run go from right to left", () => {
    const text = RichText.plain("ab אבג");
    const l = layout(text, 20);
    const xs = [3, 4, 5].map((p) => l.caret(p).x / UNIT);
    expect(xs).toEqual([6, 5, 4]);
    expect(l.positionAt(0, 5.1 * UNIT)).toBe(4);
    expect(l.nextVisualPosition(4)).toBe(3);
  });
});

describe("lists", () => {
  it("numbers run from the start number, and a paragraph without list continue starts again", () => {
    const text = RichText.plain("a\rb\rc\rplain\rd\re");
    text.setParagraphStyle(0, 5, { listType: "1", listStartNumber: 3 });
    text.setParagraphStyle(12, 3, { listType: "1", listStartNumber: 7 });
    text.setParagraphStyle(12, 1, { listContinue: false });
    const numbers = layout(text, 20).lines().map((line) => line.listNumber);
    expect(numbers).toEqual([3, 4, 5, undefined, 7, 8]);
  });

  it.each([
    ["1", 12, "12."],
    ["a", 28, "ab."],
    ["A", 26, "Z."],
    ["i", 1994, "mcmxciv."],
    ["I", 1994, "MCMXCIV."],
    ["bullet", 4, "•"],
  ] as const)("marker %s of %i is %s", (type, n, marker) => {
    expect(listMarker(type, n)).toBe(marker);
  });

  it("letters are bijective base 26 and roman numerals subtractive", () => {
    expect([1, 26, 27, 52, 703].map((n) => letterNumber(n, false))).toEqual(["a", "z", "aa", "az", "aaa"]);
    expect([4, 9, 40, 90, 400, 900].map((n) => romanNumber(n, true))).toEqual(["IV", "IX", "XL", "XC", "CD", "CM"]);
  });
});
