// Pasted HTML as rich text: the tree of the `HtmlReader` walked with a
// character style and a paragraph style. Inline elements and style
// attributes change the styles of their content; block elements start
// paragraphs, whose closing paragraph end is written only when more content
// follows (with the block's styles), so that a trailing block adds no empty
// paragraph.
import { RichText } from "../rich_text";
import { copyCharacterStyle, copyParagraphStyle, defaultParagraphStyle, INDENT_STEP, type CharacterStyle, type ListType, type ParagraphStyle } from "../text_styles";
import { LINE_BREAK, PARAGRAPH_END } from "../text_units";
import { cssBold, cssDeclarations, cssFontShorthand, cssFontSize, cssLengthMm, parseCssColor, safeFontFamily } from "./css_values";
import { HtmlReader, type HtmlNode } from "./html_reader";

const SKIPPED = new Set(["script", "style", "link", "meta", "noscript", "template", "head"]);
const BLOCKS = new Set(["p", "div", "li", "pre", "blockquote", "h1", "h2", "h3", "h4", "h5", "h6"]);
const ORDERED_TYPES: ReadonlySet<string> = new Set(["a", "A", "i", "I"]);
/** The deepest list level a paste may set. */
const MAX_LIST_LEVEL = 9;

interface Styles {
  character: CharacterStyle;
  paragraph: ParagraphStyle;
  /** Text keeps its whitespace and line breaks (pre). */
  pre: boolean;
  listDepth: number;
}

interface Piece {
  text: string;
  character: CharacterStyle;
}

interface Paragraph {
  style: ParagraphStyle;
  pieces: Piece[];
}

class RichTextBuilder {
  readonly paragraphs: Paragraph[] = [];
  /** The paragraph end owed by the last closed block, written when the next content arrives. */
  private owed: Styles | undefined;
  private lastUnit = "";
  /** Counts the appends, so that a walk can tell whether a block added anything. */
  appended = 0;

  get empty(): boolean {
    return this.paragraphs.length === 0;
  }

  private get current(): Paragraph | undefined {
    return this.paragraphs[this.paragraphs.length - 1];
  }

  /** Whether the text so far ends with a paragraph end (or owes one), or is empty. */
  atParagraphStart(): boolean {
    return this.owed !== undefined || this.empty || this.lastUnit === PARAGRAPH_END;
  }

  private settle(styles: Styles): Paragraph {
    if (this.owed !== undefined) {
      const owed = this.owed;
      this.owed = undefined;
      this.paragraphEnd(owed);
    }
    let paragraph = this.current;
    if (paragraph === undefined || this.lastUnit === PARAGRAPH_END) {
      paragraph = { style: copyParagraphStyle(styles.paragraph), pieces: [] };
      this.paragraphs.push(paragraph);
    } else if (paragraph.pieces.length === 0) paragraph.style = copyParagraphStyle(styles.paragraph);
    return paragraph;
  }

  append(text: string, styles: Styles): void {
    if (text === "") return;
    const paragraph = this.settle(styles);
    const last = paragraph.pieces[paragraph.pieces.length - 1];
    if (last !== undefined && last.character === styles.character) last.text += text;
    else paragraph.pieces.push({ text, character: styles.character });
    this.lastUnit = text[text.length - 1]!;
    this.appended++;
  }

  /** Closes the current paragraph with a paragraph end in the block's styles. */
  paragraphEnd(styles: Styles): void {
    const paragraph = this.settle(styles);
    paragraph.pieces.push({ text: PARAGRAPH_END, character: styles.character });
    this.lastUnit = PARAGRAPH_END;
    this.appended++;
  }

  owe(styles: Styles): void {
    this.owed = styles;
  }

  endsWithBlank(): boolean {
    return this.owed === undefined && this.lastUnit === " ";
  }

  build(): RichText {
    return RichText.fromStyledRuns(this.paragraphs.flatMap((paragraph) => paragraph.pieces.map((piece) => ({ text: piece.text, character: piece.character, paragraph: paragraph.style }))));
  }
}

function listTypeOf(node: HtmlNode): ListType {
  if (node.tag === "ul") return "bullet";
  const type = node.attributes.get("type") ?? "1";
  return ORDERED_TYPES.has(type) ? (type as ListType) : "1";
}

/** The styles inside an element. */
function stylesOf(node: HtmlNode, outer: Styles): Styles {
  let character = outer.character;
  let paragraph = outer.paragraph;
  let pre = outer.pre || node.tag === "pre";
  let listDepth = outer.listDepth;
  const changeCharacter = (change: Partial<CharacterStyle>) => {
    character = { ...copyCharacterStyle(character), ...change };
  };
  const changeParagraph = (change: Partial<ParagraphStyle>) => {
    paragraph = { ...copyParagraphStyle(paragraph), ...change };
  };
  switch (node.tag) {
    case "b":
    case "strong":
      changeCharacter({ bold: true });
      break;
    case "i":
    case "em":
      changeCharacter({ italic: true });
      break;
    case "strike":
      changeCharacter({ strikeThrough: true });
      break;
    case "u":
      changeCharacter({ underline: true });
      break;
    case "font": {
      const color = parseCssColor(node.attributes.get("color") ?? "");
      const face = safeFontFamily(node.attributes.get("face") ?? "");
      if (color !== undefined) changeCharacter({ color });
      if (face !== undefined) changeCharacter({ font: face });
      break;
    }
    case "ul":
    case "ol": {
      listDepth++;
      const start = Number(node.attributes.get("start"));
      changeParagraph({
        listType: listTypeOf(node),
        listLevel: Math.min(MAX_LIST_LEVEL, listDepth - 1),
        leftIndent: 0,
        firstIndent: 0,
        rightIndent: 0,
        listStartNumber: Number.isInteger(start) && Math.abs(start) < 1e6 ? start : 1,
      });
      break;
    }
  }
  const style = node.attributes.get("style");
  if (style !== undefined) {
    const css = cssDeclarations(style);
    const align = css.get("text-align")?.toLowerCase();
    if (align !== undefined) changeParagraph({ alignment: align === "center" || align === "right" || align === "justify" ? align : "left" });
    const margin = cssLengthMm(css.get("margin-left") ?? css.get("padding-left") ?? "");
    if (node.tag === "li" && margin !== undefined) changeParagraph({ listLevel: Math.min(MAX_LIST_LEVEL, Math.max(0, Math.round(margin / INDENT_STEP) - 1)) });
    else if (paragraph.listType === "none") {
      const textIndent = cssLengthMm(css.get("text-indent") ?? "") ?? 0;
      if (margin !== undefined) changeParagraph({ leftIndent: Math.max(0, margin), firstIndent: Math.max(0, margin + textIndent) });
      else if (textIndent !== 0) changeParagraph({ firstIndent: Math.max(0, paragraph.firstIndent + textIndent) });
    }
    const color = parseCssColor(css.get("color") ?? "");
    if (color !== undefined) changeCharacter({ color });
    const background = css.get("background-color") ?? css.get("background");
    const backgroundColor = background === undefined ? undefined : parseCssColor(background);
    if (backgroundColor !== undefined) changeCharacter({ background: backgroundColor });
    const font = css.get("font");
    if (font !== undefined) {
      const shorthand = cssFontShorthand(font);
      if (shorthand.italic !== undefined) changeCharacter({ italic: shorthand.italic });
      if (shorthand.bold !== undefined) changeCharacter({ bold: shorthand.bold });
      if (shorthand.size !== undefined) changeCharacter({ size: shorthand.size });
      if (shorthand.family !== undefined) changeCharacter({ font: shorthand.family });
    }
    // A line height stands for the size only as a length in pt or px: "normal" or a
    // bare factor (1.5) would otherwise turn every paragraph to 12 or 1.5 points.
    const lineHeight = css.get("line-height");
    const size = css.get("font-size") ?? (lineHeight !== undefined && /^[0-9.]+\s*(pt|px)$/i.test(lineHeight) ? lineHeight : undefined);
    if (size !== undefined) changeCharacter({ size: cssFontSize(size) });
    const weight = css.get("font-weight");
    if (weight !== undefined) changeCharacter({ bold: cssBold(weight) });
    const fontStyle = css.get("font-style")?.toLowerCase();
    if (fontStyle !== undefined) changeCharacter({ italic: fontStyle === "italic" || fontStyle === "oblique" });
    const family = safeFontFamily(css.get("font-family") ?? "");
    if (family !== undefined) changeCharacter({ font: family });
    const whiteSpace = css.get("white-space")?.toLowerCase();
    if (whiteSpace === "pre" || whiteSpace === "pre-wrap") pre = true;
    const decoration = (css.get("text-decoration") ?? css.get("text-decoration-line"))?.toLowerCase();
    if (decoration !== undefined) {
      if (decoration.includes("underline")) changeCharacter({ underline: true });
      if (decoration.includes("line-through")) changeCharacter({ strikeThrough: true });
    }
  }
  return { character, paragraph, pre, listDepth };
}

function onlyBlanks(node: HtmlNode): boolean {
  return node.content.every((child) => typeof child === "string" && child.trim() === "");
}

function onlyBreak(node: HtmlNode): boolean {
  const meaningful = node.content.filter((child) => typeof child !== "string" || child.trim() !== "");
  return meaningful.length === 1 && typeof meaningful[0] !== "string" && meaningful[0]!.tag === "br";
}

function walk(node: HtmlNode, styles: Styles, out: RichTextBuilder): void {
  for (const child of node.content) {
    if (typeof child === "string") {
      text(child, styles, out);
      continue;
    }
    if (SKIPPED.has(child.tag)) continue;
    if (child.tag === "br") {
      out.append(LINE_BREAK, styles);
      continue;
    }
    const inner = stylesOf(child, styles);
    if (!BLOCKS.has(child.tag)) {
      walk(child, inner, out);
      continue;
    }
    if (child.tag === "p" && onlyBlanks(child)) continue;
    if (!out.atParagraphStart()) out.paragraphEnd(styles);
    if (onlyBreak(child)) out.paragraphEnd(inner);
    else {
      const before = out.appended;
      walk(child, inner, out);
      // A block that added nothing owes no paragraph end.
      if (out.appended !== before) out.owe(inner);
    }
  }
}

function text(raw: string, styles: Styles, out: RichTextBuilder): void {
  if (styles.pre) {
    out.append(raw.replace(/\r\n|\r|\n/g, PARAGRAPH_END), styles);
    return;
  }
  let value = raw;
  if (out.atParagraphStart() || out.endsWithBlank()) value = value.replace(/^ +/, "");
  out.append(value, styles);
}

/** Rich text from HTML text: characters start in the base style, paragraphs in the default paragraph style. */
export function richTextFromHtml(html: string, base: CharacterStyle, paragraph: ParagraphStyle = defaultParagraphStyle()): RichText {
  const root = HtmlReader.read(html);
  const out = new RichTextBuilder();
  walk(root, { character: copyCharacterStyle(base), paragraph: copyParagraphStyle(paragraph), pre: false, listDepth: 0 }, out);
  return out.build();
}
