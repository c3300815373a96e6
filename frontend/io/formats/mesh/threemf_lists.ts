// The vertex and triangle lists of a 3MF model part read straight from its
// text into arrays, before the XML reader sees the rest: a model holds
// millions of these elements, and a tree of nodes with attribute maps for
// each would hold about ten times the text. Each list's text is replaced by an
// empty element of the same name whose "data-list" names the list read.
import { Vec3 } from "../../../platform/core/vec3";
import { decodeCharacterReferences } from "../../../document/syntax/xml_reader";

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

export type MeshList = { kind: "vertices"; positions: Vec3[] } | { kind: "triangles"; triangles: TriangleList };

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
  const positions: Vec3[] = [];
  ITEM_TAG.lastIndex = 0;
  for (let match = ITEM_TAG.exec(body); match !== null; match = ITEM_TAG.exec(body)) {
    if (match[1] !== "vertex") continue;
    const [x, y, z] = attributesOf(match[2]!, VERTEX_NAMES);
    positions.push(new Vec3(numberValue(x) ?? 0, numberValue(y) ?? 0, numberValue(z) ?? 0));
  }
  return { kind: "vertices", positions };
}

function readTriangles(body: string): MeshList {
  let vertices = new Int32Array(3 * 1024);
  let properties = new Int32Array(3 * 1024);
  const pids: (string | undefined)[] = [];
  let count = 0;
  ITEM_TAG.lastIndex = 0;
  for (let match = ITEM_TAG.exec(body); match !== null; match = ITEM_TAG.exec(body)) {
    if (match[1] !== "triangle") continue;
    if (3 * (count + 1) > vertices.length) {
      const grownVertices = new Int32Array(vertices.length * 2);
      grownVertices.set(vertices);
      vertices = grownVertices;
      const grownProperties = new Int32Array(properties.length * 2);
      grownProperties.set(properties);
      properties = grownProperties;
    }
    const values = attributesOf(match[2]!, TRIANGLE_NAMES);
    for (let k = 0; k < 3; k++) {
      vertices[3 * count + k] = indexValue(values[k]) ?? NO_INDEX;
      properties[3 * count + k] = indexValue(values[3 + k]) ?? NO_INDEX;
    }
    pids.push(values[6]);
    count++;
  }
  return { kind: "triangles", triangles: { count, vertices: vertices.subarray(0, 3 * count), properties: properties.subarray(0, 3 * count), pids } };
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
