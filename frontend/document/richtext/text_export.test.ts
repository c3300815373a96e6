import { describe, expect, it } from "vitest";
import { RichText } from "./rich_text";
import { drawText, textPieces, type TextCanvas } from "./text_drawing";
import { toHtml, toPlainText, toSvg } from "./text_export";
import { fixedDevice, TextMetrics } from "./text_metrics";
import { TextLayout } from "./text_layout";

function laidOut(text: RichText, width = 100): TextLayout {
  const layout = new TextLayout(new TextMetrics(fixedDevice()));
  layout.setText(text);
  layout.setWidth(width);
  return layout;
}

const NASTY = `a<b & "c" 'd'`;

describe("exports escape markup", () => {
  it.each([
    ["HTML in pre form", () => toHtml(RichText.plain(NASTY))],
    ["HTML in div form", () => {
      const text = RichText.plain(NASTY);
      text.setParagraphStyle(0, 1, { alignment: "center" });
      return toHtml(text);
    }],
    ["SVG", () => toSvg(laidOut(RichText.plain(NASTY)), 100, 20, "top")],
  ])("%s", (_, exported) => {
    const out = exported();
    expect(out).toContain("a&lt;b &amp; &quot;c&quot; &#39;d&#39;".replace(/ /g, out.startsWith("<pre") ? "&#32;" : " "));
    expect(out).not.toContain("<b");
    expect(out).not.toContain('"c"');
  });

  it("a font family with quotes cannot leave its attribute", () => {
    const text = RichText.plain("x");
    text.setCharacterStyle(0, 1, { font: 'Evil" onload="alert(1)' });
    for (const out of [toHtml(text), toSvg(laidOut(text), 50, 10, "top")]) expect(out).not.toContain('" onload="');
  });
});

describe("HTML export", () => {
  it("plain paragraphs become one pre element with the dominant style", () => {
    const text = RichText.plain("one two\rthree");
    text.setCharacterStyle(4, 3, { bold: true });
    expect(toHtml(text)).toBe(
      '<pre style="color:rgba(0,0,0,1);font:12.00pt Arial">' +
        '<span style="white-space:pre">one&#32;</span><span style="white-space:pre;font:bold 12.00pt Arial">two</span>\n' +
        '<span style="white-space:pre">three</span></pre>',
    );
  });

  it("lists become ol and li elements, other paragraphs p elements, an empty one a br", () => {
    const text = RichText.plain("a\rb\r\rc");
    text.setParagraphStyle(0, 3, { listType: "i", listStartNumber: 3 });
    text.setParagraphStyle(6, 1, { alignment: "right", leftIndent: 5 });
    expect(toHtml(text)).toBe(
      '<div style="color:rgba(0,0,0,1);font:12.00pt Arial"><ol start="3" type="i">' +
        '<li style="margin-left:12.5mm"><span style="white-space:pre">a</span></li>' +
        '<li style="margin-left:12.5mm"><span style="white-space:pre">b</span></li></ol>' +
        "<p><br></p>" +
        '<p style="text-align:right;margin-left:5mm;text-indent:-5mm"><span style="white-space:pre">c</span></p></div>',
    );
  });

  it("an empty text uses white, black and 16 px Arial", () => {
    expect(toHtml(new RichText())).toBe('<pre style="background-color:rgba(255,255,255,1);color:rgba(0,0,0,1);font:16px Arial"></pre>');
  });
});

describe("plain text export", () => {
  it("prefixes list paragraphs by level and marker, and indents others by blanks", () => {
    const text = RichText.plain("a\rb\rc\rd\rplain");
    text.setParagraphStyle(0, 7, { listType: "1" });
    text.setParagraphStyle(2, 3, { listLevelDelta: 1, listType: "a" });
    text.setParagraphStyle(6, 1, { listType: "bullet" });
    text.setParagraphStyle(8, 1, { leftIndent: 25 });
    expect(toPlainText(text)).toBe(["1. a", "    a. b", "    b. c", "- d", "        plain"].join("\n"));
  });
});

describe("canvas drawing", () => {
  function recorder(): { canvas: TextCanvas; calls: string[] } {
    const calls: string[] = [];
    const canvas = {
      font: "",
      fillStyle: "",
      strokeStyle: "",
      lineWidth: 1,
      globalAlpha: 1,
      textAlign: "left",
      fillText: (text: string, x: number, y: number) => calls.push(`text ${text} ${x.toFixed(1)} ${y.toFixed(1)}`),
      fillRect: (x: number, y: number, w: number, h: number) => calls.push(`rect ${x.toFixed(1)} ${y.toFixed(1)} ${w.toFixed(1)} ${h.toFixed(1)}`),
      beginPath: () => undefined,
      moveTo: (x: number, y: number) => calls.push(`move ${x.toFixed(1)} ${y.toFixed(1)}`),
      lineTo: () => undefined,
      stroke: () => calls.push("stroke"),
      save: () => undefined,
      restore: () => undefined,
    } as unknown as TextCanvas;
    return { canvas, calls };
  }

  it("draws the list marker left of the line, runs in isolates, and the underline", () => {
    const text = RichText.plain("ab");
    text.setParagraphStyle(0, 1, { listType: "bullet" });
    text.setCharacterStyle(0, 2, { underline: true });
    const { canvas, calls } = recorder();
    drawText(canvas, laidOut(text), { boxWidth: 100, boxHeight: 20, anchor: "top", scale: 1 });
    expect(calls[0]).toBe("text • 7.5 3.4");
    expect(calls[1]).toBe("text \u2066ab\u2069 12.5 3.4");
    expect(calls.slice(2)).toEqual(["move 12.5 4.1", "stroke"]);
  });

  it("stops after the first line whose bottom passes the box, and anchors the text", () => {
    const text = RichText.plain("a\rb\rc");
    const texts = (anchor: "top" | "bottom", height: number) =>
      textPieces(laidOut(text), { boxWidth: 100, boxHeight: height, anchor, scale: 1 }).flatMap((p) => (p.kind === "text" ? [Math.round(p.y * 10) / 10] : []));
    expect(texts("top", 5)).toEqual([3.4, 7.6]);
    expect(texts("bottom", 12.7)).toEqual([3.4, 7.6, 11.9]);
  });

  it("marks the selection", () => {
    const pieces = textPieces(laidOut(RichText.plain("abc")), { boxWidth: 100, boxHeight: 20, anchor: "top", scale: 1, selectionStart: 1, selectionEnd: 3 });
    expect(pieces.filter((p) => p.kind === "rect")).toHaveLength(2);
  });
});
