// `HtmlReader`: a small, forgiving HTML reader for pasted clipboard HTML. It
// builds a tree of `HtmlNode`s without ever handing the markup to the live
// page: tags and attribute names lower-cased, void elements without content,
// p closing an open p, closing tags matched to the innermost open element of
// their name, whitespace folded outside pre text and the reader's own entity
// list. Every step moves forward through the text, so the time is linear in
// its length; the nesting depth is capped so that walking the tree never
// exhausts the stack (deeper elements hang under the deepest allowed one).
import { cssDeclarations } from "./css_values";

export interface HtmlNode {
  tag: string;
  attributes: ReadonlyMap<string, string>;
  content: (string | HtmlNode)[];
  parent: HtmlNode | undefined;
}

export const VOID_ELEMENTS: ReadonlySet<string> = new Set([
  "br", "input", "img", "meta", "link", "hr", "area", "base", "col", "command", "embed", "keygen", "param", "source", "track", "wbr",
]);

/** Elements nested deeper than this are read as children of the deepest allowed element. */
export const MAX_HTML_DEPTH = 200;

const ENTITIES: ReadonlyMap<string, string> = new Map([
  ["amp", "&"], ["lt", "<"], ["gt", ">"], ["quot", '"'], ["apos", "'"],
  ["nbsp", " "], ["shy", "\u00ad"], ["copy", "\u00a9"], ["reg", "\u00ae"], ["times", "\u00d7"], ["divide", "\u00f7"],
  ["deg", "\u00b0"], ["middot", "\u00b7"], ["sect", "\u00a7"], ["para", "\u00b6"], ["euro", "\u20ac"], ["bull", "\u2022"],
  ["laquo", "\u00ab"], ["raquo", "\u00bb"], ["lsaquo", "\u2039"], ["rsaquo", "\u203a"], ["ndash", "\u2013"], ["mdash", "\u2014"],
  ["hellip", "\u2026"], ["lsquo", "\u2018"], ["rsquo", "\u2019"], ["sbquo", "\u201a"], ["ldquo", "\u201c"], ["rdquo", "\u201d"],
  ["bdquo", "\u201e"], ["auml", "\u00e4"], ["ouml", "\u00f6"], ["uuml", "\u00fc"], ["Auml", "\u00c4"], ["Ouml", "\u00d6"],
  ["Uuml", "\u00dc"], ["szlig", "\u00df"], ["agrave", "\u00e0"], ["aacute", "\u00e1"], ["acirc", "\u00e2"], ["egrave", "\u00e8"],
  ["eacute", "\u00e9"], ["ecirc", "\u00ea"], ["euml", "\u00eb"], ["igrave", "\u00ec"], ["iacute", "\u00ed"], ["icirc", "\u00ee"],
  ["iuml", "\u00ef"], ["ograve", "\u00f2"], ["oacute", "\u00f3"], ["ocirc", "\u00f4"], ["ugrave", "\u00f9"], ["uacute", "\u00fa"],
  ["ucirc", "\u00fb"], ["ccedil", "\u00e7"], ["ntilde", "\u00f1"], ["Agrave", "\u00c0"], ["Eacute", "\u00c9"], ["Egrave", "\u00c8"],
  ["Ccedil", "\u00c7"],
]);

/** Decodes the reader's entities and numeric references; anything else stays as written. */
export function decodeHtmlEntities(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(/&(#[0-9]{1,8}|#[xX][0-9a-fA-F]{1,8}|[A-Za-z]{2,8});/g, (whole, body: string) => {
    if (body.startsWith("#")) {
      const code = body[1] === "x" || body[1] === "X" ? parseInt(body.slice(2), 16) : parseInt(body.slice(1), 10);
      return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : whole;
    }
    return ENTITIES.get(body) ?? whole;
  });
}

/** Shared by every element without attributes (most of a long paste), to keep allocations down. */
const NO_ATTRIBUTES: ReadonlyMap<string, string> = new Map();

function newNode(tag: string, parent: HtmlNode | undefined, attributes: ReadonlyMap<string, string> = NO_ATTRIBUTES): HtmlNode {
  return { tag, attributes, content: [], parent };
}

function isLetter(c: string | undefined): boolean {
  return c !== undefined && ((c >= "a" && c <= "z") || (c >= "A" && c <= "Z"));
}

function isSpace(c: string | undefined): boolean {
  return c === " " || c === "\t" || c === "\n" || c === "\r" || c === "\f";
}

/** Whether an element keeps its whitespace: pre, or a style with white-space pre or pre-wrap. */
function preservesWhitespace(node: HtmlNode): boolean {
  if (node.tag === "pre") return true;
  const style = node.attributes.get("style");
  if (style === undefined) return false;
  const value = cssDeclarations(style).get("white-space");
  return value === "pre" || value === "pre-wrap";
}

export class HtmlReader {
  private pos = 0;
  private readonly stack: HtmlNode[];
  /** Per open element whether it keeps its whitespace (worked out once, when it opens). */
  private readonly keeps: boolean[] = [false];
  /** How many open elements keep their whitespace. */
  private preserving = 0;
  private readonly root: HtmlNode;

  private constructor(private readonly html: string) {
    this.root = newNode("document", undefined);
    this.stack = [this.root];
  }

  /** Reads HTML text (or UTF-8 bytes) into a tree whose root has the tag "document". */
  static read(html: string | Uint8Array): HtmlNode {
    const text = typeof html === "string" ? html : new TextDecoder("utf-8").decode(html);
    const reader = new HtmlReader(text);
    reader.run();
    return reader.root;
  }

  private get current(): HtmlNode {
    return this.stack[this.stack.length - 1]!;
  }

  private run(): void {
    const html = this.html;
    while (this.pos < html.length) {
      const lt = html.indexOf("<", this.pos);
      if (lt < 0) {
        this.text(html.slice(this.pos));
        break;
      }
      const next = html[lt + 1];
      if (!(isLetter(next) || next === "/" || next === "!" || next === "?")) {
        this.text(html.slice(this.pos, lt + 1));
        this.pos = lt + 1;
        continue;
      }
      if (lt > this.pos) this.text(html.slice(this.pos, lt));
      this.pos = lt;
      if (next === "!" || next === "?") this.skipDeclaration();
      else if (next === "/") this.closingTag();
      else this.openingTag();
    }
  }

  private skipDeclaration(): void {
    const html = this.html;
    if (html.startsWith("<!--", this.pos)) {
      const end = html.indexOf("-->", this.pos + 4);
      this.pos = end < 0 ? html.length : end + 3;
      return;
    }
    const end = html.indexOf(">", this.pos);
    this.pos = end < 0 ? html.length : end + 1;
  }

  private tagName(): string {
    const html = this.html;
    const start = this.pos;
    while (this.pos < html.length && !isSpace(html[this.pos]) && html[this.pos] !== ">" && html[this.pos] !== "/") this.pos++;
    return html.slice(start, this.pos).toLowerCase();
  }

  private closingTag(): void {
    this.pos += 2;
    const name = this.tagName();
    const end = this.html.indexOf(">", this.pos);
    this.pos = end < 0 ? this.html.length : end + 1;
    for (let i = this.stack.length - 1; i > 0; i--) {
      if (this.stack[i]!.tag !== name) continue;
      while (this.stack.length > i) this.pop();
      return;
    }
  }

  private pop(): void {
    this.stack.pop();
    if (this.keeps.pop() === true) this.preserving--;
  }

  private openingTag(): void {
    const html = this.html;
    this.pos += 1;
    const name = this.tagName();
    const attributes = new Map<string, string>();
    let selfClosing = false;
    while (this.pos < html.length) {
      const c = html[this.pos];
      if (isSpace(c)) {
        this.pos++;
        continue;
      }
      if (c === ">") {
        this.pos++;
        break;
      }
      if (c === "/") {
        selfClosing = html[this.pos + 1] === ">";
        this.pos++;
        continue;
      }
      this.attribute(attributes);
    }
    if (name === "p") this.closeOpen("p");
    const parent = this.current;
    const node = newNode(name, parent, attributes.size === 0 ? NO_ATTRIBUTES : attributes);
    parent.content.push(node);
    if (VOID_ELEMENTS.has(name) || selfClosing || this.stack.length > MAX_HTML_DEPTH) return;
    const keeps = preservesWhitespace(node);
    this.stack.push(node);
    this.keeps.push(keeps);
    if (keeps) this.preserving++;
  }

  private closeOpen(name: string): void {
    for (let i = this.stack.length - 1; i > 0; i--) {
      if (this.stack[i]!.tag !== name) continue;
      while (this.stack.length > i) this.pop();
      return;
    }
  }

  private attribute(into: Map<string, string>): void {
    const html = this.html;
    const start = this.pos;
    while (this.pos < html.length && !isSpace(html[this.pos]) && html[this.pos] !== "=" && html[this.pos] !== ">" && !(html[this.pos] === "/" && html[this.pos + 1] === ">")) this.pos++;
    const name = html.slice(start, this.pos).toLowerCase();
    if (this.pos === start) {
      this.pos++;
      return;
    }
    let at = this.pos;
    while (isSpace(html[at])) at++;
    if (html[at] !== "=") {
      if (!into.has(name)) into.set(name, "");
      return;
    }
    at++;
    while (isSpace(html[at])) at++;
    let value: string;
    const quote = html[at];
    if (quote === '"' || quote === "'") {
      const end = html.indexOf(quote, at + 1);
      const stop = end < 0 ? html.length : end;
      value = html.slice(at + 1, stop);
      this.pos = end < 0 ? html.length : end + 1;
    } else {
      const valueStart = at;
      while (at < html.length && !isSpace(html[at]) && html[at] !== ">") at++;
      value = html.slice(valueStart, at);
      this.pos = at;
    }
    if (!into.has(name)) into.set(name, decodeHtmlEntities(value));
  }

  private text(raw: string): void {
    if (raw === "") return;
    let text = decodeHtmlEntities(raw);
    if (this.preserving === 0) text = text.replace(/[ \t\n\r\f]+/g, " ");
    const content = this.current.content;
    const last = content[content.length - 1];
    if (typeof last === "string") {
      const folded = this.preserving === 0 && last.endsWith(" ") && text.startsWith(" ") ? text.slice(1) : text;
      content[content.length - 1] = last + folded;
    } else content.push(text);
  }
}

function escapeText(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

function escapeAttribute(text: string): string {
  return escapeText(text).replace(/"/g, "&quot;");
}

/** A node as indented HTML: two blanks per level, void elements without a closing tag, empty elements self-closing. */
export function renderHtmlNode(node: HtmlNode, level = 0): string {
  const indent = "  ".repeat(level);
  if (node.tag === "document") return node.content.map((child) => (typeof child === "string" ? indent + escapeText(child) : renderHtmlNode(child, level))).join("\n");
  const attributes = [...node.attributes].map(([name, value]) => (value === "" ? ` ${name}` : ` ${name}="${escapeAttribute(value)}"`)).join("");
  if (VOID_ELEMENTS.has(node.tag)) return `${indent}<${node.tag}${attributes}>`;
  if (node.content.length === 0) return `${indent}<${node.tag}${attributes}/>`;
  const inner = node.content.map((child) => (typeof child === "string" ? "  ".repeat(level + 1) + escapeText(child) : renderHtmlNode(child, level + 1)));
  return [`${indent}<${node.tag}${attributes}>`, ...inner, `${indent}</${node.tag}>`].join("\n");
}
