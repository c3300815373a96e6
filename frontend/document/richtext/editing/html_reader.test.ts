import { describe, expect, it } from "vitest";
import { defaultCharacterStyle } from "../text_styles";
import { HtmlReader, renderHtmlNode, type HtmlNode } from "./html_reader";
import { RichText } from "../rich_text";
import { toHtml } from "../text_export";
import { defaultParagraphStyle } from "../text_styles";
import { richTextFromHtml } from "./html_to_rich_text";

function shape(node: HtmlNode): unknown {
  return node.content.map((child) => (typeof child === "string" ? child : { [child.tag]: shape(child) }));
}

describe("HtmlReader", () => {
  it.each([
    ["tags and attribute names are lower-cased", '<P CLASS=x Id="a">t</P>', [{ p: ["t"] }]],
    ["a < not followed by a letter is text", "a < b <3", ["a < b <3"]],
    ["comments and declarations are skipped", "<!DOCTYPE html><!-- <b>no</b> -->x<?xml y?>z", ["xz"]],
    ["void elements take no content", "<p>a<br>b<img src=x>c</p>", [{ p: ["a", { br: [] }, "b", { img: [] }, "c"] }]],
    ["a p closes an open p", "<p>one<p>two", [{ p: ["one"] }, { p: ["two"] }]],
    ["a closing tag closes what was opened inside", "<div><b><i>x</div>y", [{ div: [{ b: [{ i: ["x"] }] }] }, "y"]],
    ["a stray closing tag is ignored", "a</b>b", ["ab"]],
    ["whitespace folds outside pre", "<p>  a \n\t b </p><pre>  c\n d</pre>", [{ p: [" a b "] }, { pre: ["  c\n d"] }]],
    ["white-space pre in a style keeps whitespace", '<span style="white-space: pre-wrap">a  b</span>', [{ span: ["a  b"] }]],
    ["entities of the list, numeric references; nbsp is a blank", "&lt;&amp;&nbsp;&euro;&#65;&#x42;&Ccedil;&unknown;", ["<& €ABÇ&unknown;"]],
  ])("%s", (_, html, expected) => {
    expect(shape(HtmlReader.read(html))).toEqual(expected);
  });

  it("attributes: either quote, bare, and without a value", () => {
    const node = HtmlReader.read(`<font color='red' face="A B" size=3 hidden>x</font>`).content[0] as HtmlNode;
    expect([...node.attributes]).toEqual([["color", "red"], ["face", "A B"], ["size", "3"], ["hidden", ""]]);
  });

  it("renders back as indented HTML", () => {
    const root = HtmlReader.read("<div><p>a<br></p><span></span></div>");
    expect(renderHtmlNode(root)).toBe("<div>\n  <p>\n    a\n    <br>\n  </p>\n  <span/>\n</div>");
  });

  it("reads UTF-8 bytes", () => {
    expect(shape(HtmlReader.read(new TextEncoder().encode("<b>Grüße</b>")))).toEqual([{ b: ["Grüße"] }]);
  });
});

function paragraphs(html: string): { text: string; list: string; level: number; align: string; left: number }[] {
  const text = richTextFromHtml(html, defaultCharacterStyle());
  const out: { text: string; list: string; level: number; align: string; left: number }[] = [];
  let start = 0;
  while (start < text.length) {
    const { end } = text.paragraphRange(start);
    const style = text.paragraphStyleAt(start);
    out.push({ text: text.plainString().slice(start, end), list: style.listType, level: style.listLevel, align: style.alignment, left: style.leftIndent });
    start = end;
  }
  return out;
}

describe("HTML to rich text", () => {
  it("inline elements set the character styles", () => {
    const text = richTextFromHtml("<b>B</b><i>I</i><u>U</u><strike>S</strike><font color=#ff0000 face=Courier>F</font>", defaultCharacterStyle());
    expect(text.plainString()).toBe("BIUSF");
    const at = (p: number) => text.characterStyleAt(p);
    expect([at(0).bold, at(1).italic, at(2).underline, at(3).strikeThrough, at(4).font, at(4).color.r]).toEqual([true, true, true, true, "Courier", 1]);
    expect(at(1).bold).toBe(false);
  });

  it.each([
    ["plain paragraphs (a pre element)", false],
    ["a bullet list (a div of lists)", true],
  ])("our own HTML export reads back with its text and styles: %s", (_, list) => {
    const text = new RichText();
    const paragraph = list ? { ...defaultParagraphStyle(), listType: "bullet" as const } : defaultParagraphStyle();
    text.insert(0, "plain  two\r", defaultCharacterStyle(), paragraph);
    text.insert(text.length, "bold", { ...defaultCharacterStyle(), bold: true, size: 16 }, paragraph);
    const back = richTextFromHtml(toHtml(text), defaultCharacterStyle());
    expect(back.plainString()).toBe("plain  two\rbold");
    expect([back.characterStyleAt(0).bold, back.characterStyleAt(back.length - 1).bold, back.characterStyleAt(back.length - 1).size]).toEqual([false, true, 16]);
    expect(back.paragraphStyleAt(0).listType).toBe(list ? "bullet" : "none");
  });

  it("skips scripts, styles and head", () => {
    expect(richTextFromHtml("<head><title>t</title></head><script>alert(1)</script><style>p{}</style>ok", defaultCharacterStyle()).plainString()).toBe("ok");
  });

  it.each([
    ["blocks start paragraphs; the last adds no paragraph end", "<p>a</p><p>b</p>", ["a\r", "b"]],
    ["a p of blanks is skipped", "<p>a</p><p>  </p><p>b</p>", ["a\r", "b"]],
    ["a block of only a br adds just its paragraph", "<div>a</div><div><br></div><div>b</div>", ["a\r", "\r", "b"]],
    ["br is a line break", "a<br>b", ["a\nb"]],
    ["leading blanks go after a paragraph end", "<p>a</p> <p> b</p>", ["a\r", "b"]],
    ["pre keeps its text, line breaks as paragraph ends", "<pre>  a\n b</pre>", ["  a\r", " b"]],
  ])("%s", (_, html, texts) => {
    expect(paragraphs(html).map((p) => p.text)).toEqual(texts);
  });

  it("lists: type, level by nesting and by li margin, start number", () => {
    const result = paragraphs('<ul><li>a</li><ul><li>b</li></ul></ul><ol type="A" start="3"><li style="margin-left: 37.5mm">c</li></ol>');
    expect(result.map((p) => [p.list, p.level])).toEqual([["bullet", 0], ["bullet", 1], ["A", 2]]);
    expect(richTextFromHtml('<ol start="3"><li>x</li></ol>', defaultCharacterStyle()).paragraphStyleAt(0).listStartNumber).toBe(3);
  });

  it("style attributes: alignment, indents, colours, sizes, weight, decoration", () => {
    const text = richTextFromHtml(
      '<p style="text-align:center; margin-left: 1cm; text-indent: 5mm"><span style="color: rgb(0, 128, 255); background: url(x) #00ff00; font-size: 2em; font-weight: 700; font-style: italic; text-decoration: underline line-through; font-family: \'Times New Roman\', serif">x</span></p>',
      defaultCharacterStyle(),
    );
    const p = text.paragraphStyleAt(0);
    const c = text.characterStyleAt(0);
    expect([p.alignment, p.leftIndent, p.firstIndent]).toEqual(["center", 10, 15]);
    expect([c.color.g, c.background.g, c.size, c.bold, c.italic, c.underline, c.strikeThrough, c.font]).toEqual([128 / 255, 1, 24, true, true, true, true, "Times New Roman"]);
  });

  it.each([
    ["pt", "10pt", 10],
    ["px as points", "16px", 16],
    ["percent", "150%", 18],
    ["rem", "0.5rem", 6],
    ["unreadable", "large", 12],
    ["hostile huge", "1e300pt", 1000],
    ["font shorthand", "", 20],
    ["line height in points without a font size", "line-height: 14pt", 14],
    ["a bare line-height factor keeps the size", "line-height: 1.5", 12],
  ])("font size %s", (_, size, points) => {
    const style = size === "" ? "font: italic bold 20px Georgia" : size.startsWith("line-height") ? size : `font-size: ${size}`;
    expect(richTextFromHtml(`<span style="${style}">x</span>`, defaultCharacterStyle()).characterStyleAt(0).size).toBe(points);
  });

  it("font names keep only a safe character set", () => {
    const face = richTextFromHtml(`<span style="font-family: 'Evil&lt;script&gt;\\\\\\"Font;{}'">x</span>`, defaultCharacterStyle()).characterStyleAt(0).font;
    expect(face).toMatch(/^[\p{L}\p{N} ._-]+$/u);
  });

  it("hostile lengths are clamped and NaN is ignored", () => {
    const p = richTextFromHtml('<p style="margin-left: 1e30mm">a</p><p style="margin-left: NaNmm">b</p>', defaultCharacterStyle());
    expect(p.paragraphStyleAt(0).leftIndent).toBe(1000);
    expect(p.paragraphStyleAt(2).leftIndent).toBe(0);
  });

  it("10 MB of HTML, unclosed and deeply nested tags read in bounded time without exhausting the stack", () => {
    const deep = "<div><b>".repeat(20_000) + "deep";
    expect(richTextFromHtml(deep, defaultCharacterStyle()).plainString()).toBe("deep");
    const huge = `<span style="color:red; ${"x".repeat(5_000_000)}">${"word ".repeat(1_000_000)}</span>`;
    expect(huge.length).toBeGreaterThan(10_000_000);
    const text = richTextFromHtml(huge, defaultCharacterStyle());
    expect(text.length).toBe(5_000_000);
    expect(text.characterStyleAt(0).color.r).toBe(1);
    const many = richTextFromHtml("<p>word <i>more".repeat(20_000), defaultCharacterStyle());
    expect(many.plainString().startsWith("word more\rword more")).toBe(true);
  });
});
