// The vertex and triangle lists of a 3MF model part read straight from its
// text into arrays, before the XML reader sees the rest: a model holds
// millions of these elements, and a tree of nodes with attribute maps for
// each would hold about ten times the text. Each list's text is replaced by an
// empty element of the same name whose "data-list" names the list read.
import { decodeCharacterReferences } from "../../../document/syntax/xml_reader";
import { floatList, intList } from "./typed_lists";

export const LIST_ATTRIBUTE = "data-list";
/** Marks a missing or unreadable index. */
export const NO_INDEX = -1;

export interface TriangleList {
  count: number;
  /** v1, v2, v3 per triangle. */
  vertices: Int32Array;
  /** p1, p2, p3 per triangle. */
  properties: Int32Array;
  /** The triangle's pid, when it has one. */
  pids: (string | undefined)[];
}

/** Vertex positions: x, y, z per vertex. */
export type MeshList = { kind: "vertices"; positions: Float64Array } | { kind: "triangles"; triangles: TriangleList };

const OPEN_TAG = /<([A-Za-z_][\w.-]*:)?(vertices|triangles)(?=[\s/>])((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const ITEM_TAG = /<(?:[A-Za-z_][\w.-]*:)?(vertex|triangle)(?=[\s/>])((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const ATTRIBUTE = /([A-Za-z_][\w.:-]*)\s*=\s*(?:"([^"]*)"|'([^']*)')/g;

function localName(name: string): string {
  const colon = name.indexOf(":");
  return colon < 0 ? name : name.slice(colon + 1);
}

/** The element's attributes by local name (the first of each name wins, as a direct name would). */
function attributesOf(text: string, wanted: readonly string[]): (string | undefined)[] {
  const values: (string | undefined)[] = new Array(wanted.length).fill(undefined);
  ATTRIBUTE.lastIndex = 0;
  for (let match = ATTRIBUTE.exec(text); match !== null; match = ATTRIBUTE.exec(text)) {
    const k = wanted.indexOf(localName(match[1]!));
    if (k < 0 || values[k] !== undefined) continue;
    const raw = match[2] ?? match[3] ?? "";
    values[k] = raw.includes("&") ? decodeCharacterReferences(raw) : raw;
  }
  return values;
}

export function numberValue(text: string | undefined): number | undefined {
  if (text === undefined || text.trim() === "") return undefined;
  const value = Number(text);
  return Number.isFinite(value) ? value : undefined;
}

export function indexValue(text: string | undefined): number | undefined {
  const value = numberValue(text);
  return value !== undefined && Number.isInteger(value) && value >= 0 ? value : undefined;
}

const VERTEX_NAMES = ["x", "y", "z"];
const TRIANGLE_NAMES = ["v1", "v2", "v3", "p1", "p2", "p3", "pid"];

function readVertices(body: string): MeshList {
  const positions = floatList(3 * 1024);
  ITEM_TAG.lastIndex = 0;
  for (let match = ITEM_TAG.exec(body); match !== null; match = ITEM_TAG.exec(body)) {
    if (match[1] !== "vertex") continue;
    const [x, y, z] = attributesOf(match[2]!, VERTEX_NAMES);
    positions.push3(numberValue(x) ?? 0, numberValue(y) ?? 0, numberValue(z) ?? 0);
  }
  return { kind: "vertices", positions: positions.done() };
}

function readTriangles(body: string): MeshList {
  const vertices = intList(3 * 1024);
  const properties = intList(3 * 1024);
  const pids: (string | undefined)[] = [];
  ITEM_TAG.lastIndex = 0;
  for (let match = ITEM_TAG.exec(body); match !== null; match = ITEM_TAG.exec(body)) {
    if (match[1] !== "triangle") continue;
    const values = attributesOf(match[2]!, TRIANGLE_NAMES);
    vertices.push3(indexValue(values[0]) ?? NO_INDEX, indexValue(values[1]) ?? NO_INDEX, indexValue(values[2]) ?? NO_INDEX);
    properties.push3(indexValue(values[3]) ?? NO_INDEX, indexValue(values[4]) ?? NO_INDEX, indexValue(values[5]) ?? NO_INDEX);
    pids.push(values[6]);
  }
  return { kind: "triangles", triangles: { count: pids.length, vertices: vertices.done(), properties: properties.done(), pids } };
}

/** Drops the engine's hold on the subject of the last match (RegExp.input), which would keep the whole model text alive after the read. */
function releaseLastMatch(): void {
  /^/.exec("");
}

/** The text with each non-empty vertex or triangle list replaced by an empty element naming its entry in `lists`. */
export function extractMeshLists(text: string): { text: string; lists: MeshList[] } {
  const lists: MeshList[] = [];
  const parts: string[] = [];
  let copied = 0;
  OPEN_TAG.lastIndex = 0;
  for (let match = OPEN_TAG.exec(text); match !== null; match = OPEN_TAG.exec(text)) {
    if (match[3]!.trimEnd().endsWith("/")) continue;
    const name = `${match[1] ?? ""}${match[2]!}`;
    const bodyStart = match.index + match[0].length;
    const close = text.indexOf(`</${name}`, bodyStart);
    const closeEnd = close < 0 ? -1 : text.indexOf(">", close);
    // An unclosed list is left to the XML reader, which reports the broken document.
    if (closeEnd < 0) break;
    const body = text.slice(bodyStart, close);
    lists.push(match[2] === "vertices" ? readVertices(body) : readTriangles(body));
    parts.push(text.slice(copied, match.index), `<${name} ${LIST_ATTRIBUTE}="${lists.length - 1}"/>`);
    copied = closeEnd + 1;
    OPEN_TAG.lastIndex = copied;
  }
  releaseLastMatch();
  if (lists.length === 0) return { text, lists };
  parts.push(text.slice(copied));
  return { text: parts.join(""), lists };
}
