// Reader of layout documents: bytes or text to a tree of `DocumentNode`s.
// The grammar is small (elements and double-quoted attributes, nothing else),
// so the reader is one pass over the characters with a one-token lookahead and
// an explicit stack instead of recursion, and it never repairs a document.
import { decodeLayoutDocument } from "./encodings";
import type { DocumentNode } from "./document_node";

/** A syntax error of a layout document; `message` is the reader's own text, with the place kept apart. */
export class LayoutSyntaxError extends Error {
  constructor(
    message: string,
    /** UTF-16 offset after the offending character. */
    readonly position: number,
    /** Line of that place, counted from 1. */
    readonly line: number,
    /** Column of that place in characters, counted from 1. */
    readonly column: number,
  ) {
    super(message);
    this.name = "LayoutSyntaxError";
  }
}

/** Token kinds; the numbers are the states that the "end tag expected" message shows. */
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
}

const LT = 0x3c;
const GT = 0x3e;
const SLASH = 0x2f;
const EQUALS = 0x3d;
const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const AMPERSAND = "&";

/** Marks the ASCII characters in `codes`. */
function stopTable(codes: readonly number[]): Uint8Array {
  const table = new Uint8Array(128);
  for (const c of codes) table[c] = 1;
  return table;
}

/** What ends a name: blanks and control characters, < > / =; what ends a string: the quote. */
const NAME_STOPS = stopTable([...Array.from({ length: 33 }, (_, c) => c), LT, GT, SLASH, EQUALS]);
const STRING_STOPS = stopTable([QUOTE]);

const ENTITIES: Record<string, string> = { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" };
const ENTITY_PATTERN = /&(lt|gt|amp|quot|apos);/g;

function replaceEntities(value: string): string {
  return value.indexOf(AMPERSAND) < 0 ? value : value.replace(ENTITY_PATTERN, (_, name: string) => ENTITIES[name]!);
}

function placeOf(text: string, position: number): { line: number; column: number } {
  let line = 1;
  let column = 1;
  const end = Math.min(position, text.length);
  for (let i = 0; i < end; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x0a || (c === 0x0d && text.charCodeAt(i + 1) !== 0x0a)) {
      line++;
      column = 1;
    } else if (!(c >= 0xdc00 && c < 0xe000 && i > 0 && (text.charCodeAt(i - 1) & 0xfc00) === 0xd800)) {
      column++;
    }
  }
  return { line, column };
}

class Tokeniser {
  private current: Token = Token.End;
  value = "";
  pos: number;

  constructor(private readonly text: string) {
    this.pos = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  }

  kind(): Token {
    return this.current;
  }

  fail(message: string): never {
    const { line, column } = placeOf(this.text, this.pos);
    throw new LayoutSyntaxError(message, this.pos, line, column);
  }

  /** Checks the surrogate at index i and answers the index after the character it starts. */
  private surrogate(i: number, unit: number): number {
    if (unit < 0xdc00) {
      const next = this.text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next < 0xe000) return i + 2;
      this.pos = i + 1;
      this.fail("High surrogate without following low surrogate");
    }
    this.pos = i + 1;
    this.fail("Low surrogate without preceding high surrogate");
  }

  /** A punctuation token at p: `pair` when the next character is `second`, else `single`. */
  private punctuation(p: number, second: number, pair: Token, single: Token): void {
    const paired = this.text.charCodeAt(p + 1) === second;
    this.current = paired ? pair : single;
    this.pos = p + (paired ? 2 : 1);
  }

  next(): void {
    const text = this.text;
    const length = text.length;
    let p = this.pos;
    while (p < length && text.charCodeAt(p) <= 32) p++;
    if (p >= length) {
      this.pos = p;
      this.current = Token.End;
      return;
    }
    const c = text.charCodeAt(p);
    if (c === LT) this.punctuation(p, SLASH, Token.CloseOpen, Token.Open);
    else if (c === GT) this.punctuation(p, -1, Token.Close, Token.Close);
    else if (c === EQUALS) this.punctuation(p, -1, Token.Equals, Token.Equals);
    else if (c === SLASH) this.punctuation(p, GT, Token.EmptyClose, Token.Slash);
    else if (c === QUOTE) {
      this.readString(p + 1);
    } else {
      this.readName(p);
    }
  }

  private readName(start: number): void {
    const end = this.scanRun(start, NAME_STOPS);
    this.current = Token.Name;
    this.pos = end;
  }

  private readString(start: number): void {
    const end = this.scanRun(start, STRING_STOPS);
    this.value = replaceEntities(this.value);
    this.current = Token.String;
    this.pos = Math.min(end + 1, this.text.length);
  }

  /**
   * Scans a name or the inside of a string from `start` up to one of its
   * stop characters, taking the character after each
   * backslash literally; sets `value` and answers the index where the run stopped.
   */
  private scanRun(start: number, stops: Uint8Array): number {
    const text = this.text;
    const length = text.length;
    let i = start;
    let parts: string[] | null = null;
    let runStart = start;
    while (i < length) {
      const c = text.charCodeAt(i);
      if (c < 128 && stops[c] === 1) break;
      if (c === BACKSLASH) {
        (parts ??= []).push(text.slice(runStart, i));
        runStart = i + 1;
        i = this.literalAfterBackslash(i + 1);
      } else if ((c & 0xf800) === 0xd800) {
        i = this.surrogate(i, c);
      } else {
        i++;
      }
    }
    const last = text.slice(runStart, Math.min(i, length));
    this.value = parts === null ? last : parts.join("") + last;
    return i;
  }

  /** The character after a backslash is taken literally; answers the index after it. */
  private literalAfterBackslash(i: number): number {
    if (i >= this.text.length) return i;
    const c = this.text.charCodeAt(i);
    return (c & 0xf800) === 0xd800 ? this.surrogate(i, c) : i + 1;
  }
}

interface OpenElement {
  node: DocumentNode;
  tag: string;
}

/** Reads the attributes after the tag name (the current token) up to ">" or "/>"; answers true when children follow. */
function readStartTag(tokens: Tokeniser, node: DocumentNode): boolean {
  tokens.next();
  while (tokens.kind() === Token.Name) {
    const name = tokens.value;
    tokens.next();
    if (tokens.kind() !== Token.Equals) continue;
    tokens.next();
    if (tokens.kind() !== Token.String) tokens.fail(`string expected${tokens.pos}`);
    // Keys beginning with "_" are the node's own (type, children, content) and never attributes.
    if (name.charCodeAt(0) !== 0x5f) node[name] = tokens.value;
    tokens.next();
  }
  if (tokens.kind() === Token.Close) return true;
  if (tokens.kind() === Token.EmptyClose) return false;
  tokens.fail(`end tag expected. state:${tokens.kind()}${tokens.pos}`);
}

function newNode(tag: string): DocumentNode {
  return { _type: tag === "Point" ? "P" : tag };
}

function readElementTree(tokens: Tokeniser, rootTag: string): DocumentNode {
  const root = newNode(rootTag);
  if (!readStartTag(tokens, root)) return root;
  const stack: OpenElement[] = [{ node: root, tag: rootTag }];
  while (stack.length > 0) {
    const top = stack[stack.length - 1]!;
    tokens.next();
    if (tokens.kind() === Token.Open) {
      tokens.next();
      if (tokens.kind() !== Token.Name) tokens.fail(`Name expected${tokens.pos}`);
      const tag = tokens.value;
      const child = newNode(tag);
      ((top.node._items as DocumentNode[] | undefined) ??= []).push(child);
      if (readStartTag(tokens, child)) stack.push({ node: child, tag });
    } else if (tokens.kind() === Token.CloseOpen) {
      tokens.next();
      if (tokens.kind() !== Token.Name) tokens.fail(`name expected.${tokens.pos}`);
      if (tokens.value !== top.tag) tokens.fail(`${top.tag} expected.${tokens.pos}`);
      tokens.next();
      if (tokens.kind() !== Token.Close) tokens.fail(`> expected.${tokens.pos}`);
      stack.pop();
    } else {
      tokens.fail(`end tag expected. state:${tokens.kind()}${tokens.pos}`);
    }
  }
  return root;
}

function expectDeclarationName(tokens: Tokeniser, name: string): void {
  tokens.next();
  if (tokens.kind() !== Token.Name) tokens.fail(`name expected ${tokens.pos}`);
  if (tokens.value !== name) tokens.fail(`${name} expected${tokens.pos}`);
}

function expectDeclarationValue(tokens: Tokeniser, value: string): void {
  tokens.next();
  if (tokens.kind() !== Token.Equals) tokens.fail(`= expected${tokens.pos}`);
  tokens.next();
  if (tokens.kind() !== Token.String) tokens.fail(`string expected${tokens.pos}`);
  if (tokens.value.toLowerCase() !== value.toLowerCase()) tokens.fail(`"${value}" expected ${tokens.pos}`);
}

/**
 * Reads a layout document from text. Answers undefined when the first token
 * after an optional declaration is not "<"; throws `LayoutSyntaxError` on a syntax error.
 */
export function readDocumentText(text: string): DocumentNode | undefined {
  const tokens = new Tokeniser(text);
  tokens.next();
  if (tokens.kind() !== Token.Open) return undefined;
  tokens.next();
  if (tokens.kind() === Token.Name && tokens.value === "?xml") {
    expectDeclarationName(tokens, "version");
    expectDeclarationValue(tokens, "1.0");
    expectDeclarationName(tokens, "encoding");
    expectDeclarationValue(tokens, "UTF-8");
    expectDeclarationName(tokens, "?");
    tokens.next();
    if (tokens.kind() !== Token.Close) tokens.fail(`> expected${tokens.pos}`);
    tokens.next();
    if (tokens.kind() !== Token.Open) return undefined;
    tokens.next();
  }
  if (tokens.kind() !== Token.Name) tokens.fail(`Name expected${tokens.pos}`);
  return readElementTree(tokens, tokens.value);
}

/** Reads a layout document from its bytes, choosing the decoder by the first bytes. */
export function readDocument(bytes: Uint8Array): DocumentNode | undefined {
  return readDocumentText(decodeLayoutDocument(bytes));
}
