// General-purpose XML reader for XML the planner does not write itself (SVG,
// markers in clipboard HTML): quotes of both kinds, character references,
// text content, comments and other markup passed over. Slips are warnings and
// reading goes on; structural errors end the read with nothing.
import { decodeUtf8 } from "./encodings";

export interface XmlNode {
  tag: string;
  attributes: Map<string, string>;
  content: (string | XmlNode)[];
}

export interface XmlDeclaration {
  version: string | undefined;
  encoding: string | undefined;
  standalone: string | undefined;
}

export interface XmlDocument {
  declaration: XmlDeclaration | undefined;
  root: XmlNode;
}

/** Where warnings and the error of a failed read go. */
export interface XmlLog {
  warn(message: string): void;
  error(message: string): void;
}

const enum Token {
  Open = 0,
  CloseOpen = 1,
  Name = 2,
  Equals = 3,
  String = 4,
  Close = 5,
  End = 6,
  EmptyClose = 7,
  Slash = 8,
  DeclarationClose = 9,
}

class XmlStructureError extends Error {}

const NAMED_REFERENCES: Record<string, string> = { lt: "<", gt: ">", amp: "&", apos: "'", quot: '"' };

function isReferenceCharacter(c: number): boolean {
  return (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5a) || (c >= 0x61 && c <= 0x7a) || c === 0x23;
}

function referenceValue(name: string): string | undefined {
  const named = NAMED_REFERENCES[name];
  if (named !== undefined) return named;
  if (name.charCodeAt(0) !== 0x23) return undefined;
  const hex = name.charCodeAt(1) === 0x78;
  const digits = name.slice(hex ? 2 : 1);
  if (digits === "" || !(hex ? /^[0-9a-fA-F]+$/ : /^[0-9]+$/).test(digits)) return undefined;
  const codePoint = Number.parseInt(digits, hex ? 16 : 10);
  return codePoint <= 0x10ffff ? String.fromCodePoint(codePoint) : undefined;
}

/** Replaces the references that are closed by ";" within 32 characters and known; others stay as written. */
export function decodeCharacterReferences(text: string): string {
  let at = text.indexOf("&");
  if (at < 0) return text;
  const out: string[] = [];
  let copied = 0;
  while (at >= 0) {
    let end = at + 1;
    while (end < text.length && end - at - 1 < 32 && isReferenceCharacter(text.charCodeAt(end))) end++;
    if (text.charCodeAt(end) === 0x3b) {
      const value = referenceValue(text.slice(at + 1, end));
      if (value !== undefined) {
        out.push(text.slice(copied, at), value);
        copied = end + 1;
      }
    }
    at = text.indexOf("&", at + 1);
  }
  out.push(text.slice(copied));
  return out.join("");
}

function isNameEnd(c: number): boolean {
  return c <= 32 || c === 0x3c || c === 0x3e || c === 0x2f || c === 0x3d || c === 0x22 || c === 0x27 || c === 0x3f;
}

class XmlParser {
  private pos = 0;
  private current: Token = Token.End;
  private value = "";

  constructor(
    private readonly text: string,
    private readonly log: XmlLog,
  ) {
    if (text.charCodeAt(0) === 0xfeff) this.pos = 1;
  }

  private kind(): Token {
    return this.current;
  }

  private place(): string {
    let line = 1;
    let lineStart = 0;
    for (let i = 0; i < this.pos && i < this.text.length; i++) {
      if (this.text.charCodeAt(i) === 0x0a) {
        line++;
        lineStart = i + 1;
      }
    }
    return `${line}:${this.pos - lineStart + 1}(${this.pos})`;
  }

  private warn(expected: string): void {
    this.log.warn(`${expected} expected at ${this.place()}`);
  }

  private skipBlanks(): void {
    while (this.pos < this.text.length && this.text.charCodeAt(this.pos) <= 32) this.pos++;
  }

  /** Passes over a comment, another "<!" construct or a processing instruction starting at the current "<". */
  private skipMarkup(): void {
    const text = this.text;
    if (text.startsWith("<!--", this.pos)) {
      const end = text.indexOf("-->", this.pos + 4);
      this.pos = end < 0 ? text.length : end + 3;
    } else if (text.startsWith("<![CDATA[", this.pos)) {
      const end = text.indexOf("]]>", this.pos + 9);
      this.pos = end < 0 ? text.length : end + 3;
    } else if (text.startsWith("<?", this.pos)) {
      const end = text.indexOf("?>", this.pos + 2);
      this.pos = end < 0 ? text.length : end + 2;
    } else {
      const end = text.indexOf(">", this.pos + 2);
      this.pos = end < 0 ? text.length : end + 1;
    }
  }

  private isMarkupStart(): boolean {
    const next = this.text.charCodeAt(this.pos + 1);
    return this.text.charCodeAt(this.pos) === 0x3c && (next === 0x21 || next === 0x3f);
  }

  private next(): void {
    this.skipBlanks();
    const text = this.text;
    const p = this.pos;
    if (p >= text.length) {
      this.current = Token.End;
      return;
    }
    const c = text.charCodeAt(p);
    const following = text.charCodeAt(p + 1);
    if (c === 0x3c) {
      this.current = following === 0x2f ? Token.CloseOpen : Token.Open;
      this.pos = p + (following === 0x2f ? 2 : 1);
    } else if (c === 0x3e) {
      this.current = Token.Close;
      this.pos = p + 1;
    } else if (c === 0x3d) {
      this.current = Token.Equals;
      this.pos = p + 1;
    } else if (c === 0x2f) {
      this.current = following === 0x3e ? Token.EmptyClose : Token.Slash;
      this.pos = p + (following === 0x3e ? 2 : 1);
    } else if (c === 0x3f && following === 0x3e) {
      this.current = Token.DeclarationClose;
      this.pos = p + 2;
    } else if (c === 0x22 || c === 0x27) {
      const end = text.indexOf(String.fromCharCode(c), p + 1);
      const stop = end < 0 ? text.length : end;
      this.value = decodeCharacterReferences(text.slice(p + 1, stop));
      this.current = Token.String;
      this.pos = Math.min(stop + 1, text.length);
    } else {
      let end = p + 1;
      while (end < text.length && !isNameEnd(text.charCodeAt(end))) end++;
      this.value = text.slice(p, end);
      this.current = Token.Name;
      this.pos = end;
    }
  }

  private fail(message: string): never {
    throw new XmlStructureError(message);
  }

  /** Reads name="value" pairs; answers the token that ended them. */
  private readAttributes(attributes: Map<string, string>): Token {
    this.next();
    while (this.kind() === Token.Name) {
      const name = this.value;
      this.next();
      if (this.kind() !== Token.Equals) {
        this.warn("=");
        continue;
      }
      this.next();
      if (this.kind() !== Token.String) this.fail(`string expected ${this.pos} got ${this.kind()}`);
      attributes.set(name, this.value);
      this.next();
    }
    return this.kind();
  }

  private readDeclaration(): XmlDeclaration {
    this.pos += "<?xml".length;
    const attributes = new Map<string, string>();
    if (this.readAttributes(attributes) !== Token.DeclarationClose) this.warn("?>");
    return {
      version: attributes.get("version"),
      encoding: attributes.get("encoding"),
      standalone: attributes.get("standalone"),
    };
  }

  /** Passes over blanks, comments and other markup before or after the root. */
  private skipMisc(): void {
    for (;;) {
      this.skipBlanks();
      if (!this.isMarkupStart()) return;
      this.skipMarkup();
    }
  }

  /** Reads the element whose "<" was just read. */
  private readStartTag(): { node: XmlNode; open: boolean } {
    this.next();
    if (this.kind() !== Token.Name) this.fail("Name expected");
    const node: XmlNode = { tag: this.value, attributes: new Map(), content: [] };
    const end = this.readAttributes(node.attributes);
    if (end === Token.EmptyClose) return { node, open: false };
    if (end === Token.Close) return { node, open: true };
    this.fail(`end tag expected. state:${end}`);
  }

  /** Text up to the next tag; comments inside it are dropped without splitting it. */
  private readText(): string {
    const text = this.text;
    const parts: string[] = [];
    for (;;) {
      const lt = text.indexOf("<", this.pos);
      const stop = lt < 0 ? text.length : lt;
      parts.push(text.slice(this.pos, stop));
      this.pos = stop;
      if (stop >= text.length || !this.isMarkupStart()) break;
      this.skipMarkup();
    }
    return decodeCharacterReferences(parts.join(""));
  }

  private readElement(): XmlNode {
    const root = this.readStartTag();
    if (!root.open) return root.node;
    const stack: XmlNode[] = [root.node];
    while (stack.length > 0) {
      const top = stack[stack.length - 1]!;
      this.skipBlanks();
      if (this.pos >= this.text.length) {
        this.warn(`</${top.tag}>`);
        break;
      }
      if (this.text.charCodeAt(this.pos) !== 0x3c || this.isMarkupStart()) {
        const content = this.readText();
        if (content !== "") top.content.push(content);
        continue;
      }
      this.next();
      if (this.kind() === Token.Open) {
        const child = this.readStartTag();
        top.content.push(child.node);
        if (child.open) stack.push(child.node);
        continue;
      }
      this.next();
      if (this.kind() !== Token.Name) this.fail("Name expected");
      if (this.value !== top.tag) this.warn(top.tag);
      this.next();
      if (this.kind() !== Token.Close) this.warn(">");
      stack.pop();
    }
    return root.node;
  }

  parse(): XmlDocument {
    this.skipBlanks();
    let declaration: XmlDeclaration | undefined;
    if (this.text.startsWith("<?xml", this.pos) && isNameEnd(this.text.charCodeAt(this.pos + 5))) {
      declaration = this.readDeclaration();
    }
    this.skipMisc();
    this.next();
    if (this.kind() !== Token.Open) this.fail(`end tag expected. state:${this.kind()}`);
    return { declaration, root: this.readElement() };
  }
}

const consoleLog: XmlLog = {
  warn: (message) => console.warn(`XmlReader: ${message}`),
  error: (message) => console.error(`XmlReader: ${message}`),
};

export class XmlReader {
  constructor(private readonly log: XmlLog = consoleLog) {}

  /** Reads UTF-8 bytes; nothing when the document is structurally broken (the error is logged). */
  read(bytes: Uint8Array): XmlDocument | undefined {
    return this.readText(decodeUtf8(bytes));
  }

  readText(text: string): XmlDocument | undefined {
    try {
      return new XmlParser(text, this.log).parse();
    } catch (error) {
      if (!(error instanceof XmlStructureError)) throw error;
      this.log.error(error.message);
      return undefined;
    }
  }
}
