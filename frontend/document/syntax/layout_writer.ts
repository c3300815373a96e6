// Writer of layout documents: a `DocumentNode` tree to text, and the byte
// forms in which plans and track-system libraries are stored.
import { decodeWindows1252, encodeUtf8, encodeWindows1252, windows1252Encoding } from "./encodings";
import { readDocument } from "./layout_reader";
import { nodeItems, type DocumentNode } from "./document_node";
import type { TimeSlices } from "../../platform/core/time_slices";

export const XML_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>';

/** Backslash doubled (the reader's backslash rule undoes it), then the three entities. */
export function escapeAttributeText(text: string): string {
  let needed = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 0x5c || c === 0x26 || c === 0x27 || c === 0x22) {
      needed = true;
      break;
    }
  }
  if (!needed) return text;
  return text.replaceAll("\\", "\\\\").replaceAll("&", "&amp;").replaceAll("'", "&apos;").replaceAll('"', "&quot;");
}

const indents: string[] = [""];
function indentOf(depth: number): string {
  while (indents.length <= depth) indents.push(`${indents[indents.length - 1]!}\t`);
  return indents[depth]!;
}

/** The indent, the tag and the attributes, up to where the start tag ends. */
function writeOpening(node: DocumentNode, indent: string, out: string[]): void {
  out.push(indent, "<", node._type, " ");
  let first = true;
  for (const key in node) {
    if (key.charCodeAt(0) === 0x5f) continue;
    const value = node[key];
    if (value === null || value === undefined || typeof value === "object") continue;
    if (!first) out.push(" ");
    first = false;
    out.push(key, '="', typeof value === "string" ? escapeAttributeText(value) : String(value), '"');
  }
}

function writeNode(node: DocumentNode, depth: number, out: string[]): void {
  const indent = indentOf(depth);
  const tag = node._type;
  writeOpening(node, indent, out);
  if (node._items !== undefined) {
    out.push(">\n");
    const items = nodeItems(node);
    for (let i = 0; i < items.length; i++) {
      if (i > 0) out.push("\n");
      writeNode(items[i]!, depth + 1, out);
    }
    out.push("\n", indent, "</", tag, ">");
  } else if (node._content !== undefined && node._content !== "") {
    out.push(">\n", indent, "\t", node._content, "\n", indent, "</", tag, ">");
  } else {
    out.push("/>");
  }
}

/** The document text; unless `withoutDeclaration` it begins with the declaration line. */
export function writeDocument(node: DocumentNode, withoutDeclaration = false): string {
  const out: string[] = withoutDeclaration ? [] : [XML_DECLARATION, "\n"];
  writeNode(node, 0, out);
  return out.join("");
}

/**
 * The stored form of a user's track-system library: single-byte windows-1252
 * without declaration when that form holds every character, else UTF-8 with the declaration.
 */
export function encodeDocument(node: DocumentNode): Uint8Array {
  const text = writeDocument(node, true);
  const singleByte = encodeWindows1252(text);
  if (decodeWindows1252(singleByte) === text) return singleByte;
  return encodeUtf8(writeDocument(node, false));
}

/** The single-byte export (version-4 plans, library downloads): no declaration, characters without a single-byte form as "?". */
export function encodeSingleByteDocument(node: DocumentNode): Uint8Array {
  return singleByteDocument(node).bytes;
}

/** The single-byte export with the number of characters that became "?". */
export function singleByteDocument(node: DocumentNode): { bytes: Uint8Array; replaced: number } {
  return windows1252Encoding(writeDocument(node, true));
}

/** A plan as saved: UTF-8 with the declaration. */
export function encodeUtf8Document(node: DocumentNode): Uint8Array {
  return encodeUtf8(writeDocument(node, false));
}

/** A node with children whose items are being written: the next item is `next`. */
interface OpenNode {
  node: DocumentNode;
  items: Iterator<DocumentNode | Promise<DocumentNode>>;
  indent: string;
  first: boolean;
}

/** Pieces of text joined and encoded once this many have gathered, so that they die young. */
const PIECES_PER_CHUNK = 4096;

/**
 * The same bytes as `encodeUtf8Document`, written in time slices: nodes with
 * children are opened one level at a time, every other node is written whole,
 * and the text is encoded in chunks as it is written. Text of the document
 * never meets text of the document across a chunk boundary (markup lies
 * between), so encoding piecewise gives the bytes of encoding the whole.
 *
 * With `items` the root's items are taken from it instead, one at a time:
 * each is written and dropped before the next is made (an item still being
 * made may be a promise), so a large document never holds all its nodes.
 */
export async function encodeUtf8DocumentSliced(root: DocumentNode, slices: TimeSlices, items?: Iterable<DocumentNode | Promise<DocumentNode>>): Promise<Uint8Array> {
  const chunks: Uint8Array[] = [];
  let out: string[] = [XML_DECLARATION, "\n"];
  const flush = () => {
    chunks.push(encodeUtf8(out.join("")));
    out = [];
  };
  const open: OpenNode[] = [];
  const enter = (node: DocumentNode, depth: number, of: Iterable<DocumentNode | Promise<DocumentNode>> | undefined) => {
    if (node._items === undefined && of === undefined) {
      writeNode(node, depth, out);
      return;
    }
    const indent = indentOf(depth);
    writeOpening(node, indent, out);
    out.push(">\n");
    open.push({ node, items: (of ?? nodeItems(node))[Symbol.iterator](), indent, first: true });
  };
  enter(root, 0, items);
  while (open.length > 0) {
    const top = open[open.length - 1]!;
    const next = top.items.next();
    if (next.done === true) {
      out.push("\n", top.indent, "</", top.node._type, ">");
      open.pop();
      continue;
    }
    const item = next.value instanceof Promise ? await next.value : next.value;
    if (!top.first) out.push("\n");
    top.first = false;
    enter(item, open.length, undefined);
    if (out.length >= PIECES_PER_CHUNK) flush();
    if (slices.due()) {
      flush();
      await slices.pause();
    }
  }
  flush();
  return concatenated(chunks);
}

function concatenated(chunks: readonly Uint8Array[]): Uint8Array {
  if (chunks.length === 1) return chunks[0]!;
  const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

/** The root's `modified` attribute as a number; 0 when missing, not a number or unreadable. */
export function documentModifiedTime(bytes: Uint8Array): number {
  let root: DocumentNode | undefined;
  try {
    root = readDocument(bytes);
  } catch {
    return 0;
  }
  const text = root?.["modified"];
  if (typeof text !== "string" || text.trim() === "") return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}
