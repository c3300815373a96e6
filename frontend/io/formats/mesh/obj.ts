// OBJ and MTL: one mesh per object, group and material part that has faces,
// with the materials of the batch's MTL files. Every corner index is checked
// against what the file defined before it reaches a mesh.
import { triangulatePolygon } from "../../../platform/core/triangulate";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { Material } from "../../../render/materials/material";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import { floatList, intList, uintList, type TypedList } from "./typed_lists";

export interface MtlMaterial {
  name: string;
  ambient?: Rgba;
  diffuse?: Rgba;
  specular?: Rgba;
  /** Bare file names of the maps. */
  ambientMap?: string;
  diffuseMap?: string;
}

export interface ObjPart {
  /** Object, group and material names joined by "/", the parts that are set. */
  name: string;
  mesh: TriMesh;
}

export interface ObjReadResult {
  parts: ObjPart[];
  /** The material libraries the file names. */
  materialLibraries: string[];
  warnings: string[];
}

/** How the importer resolves a material's map file into a texture id; none leaves the material untextured. */
export type TextureLookup = (fileName: string) => string | undefined;

const MISSING_VERTEX = "face references a vertex the file never defined";

function bareName(path: string): string {
  const parts = path.replace(/\\/g, "/").split("/");
  return parts[parts.length - 1] ?? path;
}

/** The MTL file's lines as words, without blank and comment lines (MTL files are small). */
function lines(text: string): string[][] {
  const out: string[][] = [];
  for (const raw of text.split(/\r\n|\n\r|\r|\n/)) {
    const line = raw.trim();
    if (line === "" || line.startsWith("#")) continue;
    out.push(line.split(/\s+/));
  }
  return out;
}

function colorOf(args: readonly string[]): Rgba | undefined {
  const [r, g, b] = args.slice(0, 3).map(Number);
  if (![r, g, b].every((v) => v !== undefined && Number.isFinite(v))) return undefined;
  return { r: r!, g: g!, b: b!, a: 1 };
}

/** The materials of an MTL file by name. */
export function readMtl(text: string): Map<string, MtlMaterial> {
  const materials = new Map<string, MtlMaterial>();
  let current: MtlMaterial | undefined;
  for (const [keyword, ...args] of lines(text)) {
    if (keyword === "newmtl") {
      current = { name: args.join(" ") };
      materials.set(current.name, current);
      continue;
    }
    if (!current) continue;
    if (keyword === "Ka") current.ambient = colorOf(args);
    else if (keyword === "Kd") current.diffuse = colorOf(args);
    else if (keyword === "Ks") current.specular = colorOf(args);
    else if (keyword === "map_Ka" && args.length > 0) current.ambientMap = bareName(args[args.length - 1]!);
    else if (keyword === "map_Kd" && args.length > 0) current.diffuseMap = bareName(args[args.length - 1]!);
  }
  return materials;
}

/** No index given, or one that names nothing defined. */
const NONE = -1;

interface PartBuilder {
  object: string;
  group: string;
  material: string | undefined;
  /** Per face: its corner count, then v, vt, vn of each corner (vt and vn `NONE` when absent). */
  faces: TypedList<Int32Array>;
  faceCount: number;
  cornerCount: number;
  hasUvs: boolean;
  hasNormals: boolean;
}

function newPart(object: string, group: string, material: string | undefined, capacity = 256): PartBuilder {
  return { object, group, material, faces: intList(capacity), faceCount: 0, cornerCount: 0, hasUvs: false, hasNormals: false };
}

const SPACE = 32;
const TAB = 9;
const LF = 10;
const CR = 13;
const SLASH = 47;
const isBlank = (c: number) => c === SPACE || c === TAB;
const isLineEnd = (c: number) => c === LF || c === CR || Number.isNaN(c);

/**
 * A 1-based index, or a negative one counting back from the current end, from
 * text[start, end); `NONE` when it is empty, not an integer, 0, or names
 * nothing defined yet.
 */
function resolveIndex(text: string, start: number, end: number, count: number): number {
  if (start >= end) return NONE;
  let at = start;
  const negative = text.charCodeAt(at) === 45;
  if (negative || text.charCodeAt(at) === 43) at++;
  let n = 0;
  let digits = 0;
  for (; at < end; at++, digits++) {
    const d = text.charCodeAt(at) - 48;
    if (d < 0 || d > 9) break;
    n = n * 10 + d;
  }
  if (at < end || digits === 0) {
    // Anything but plain digits ("1e2", " 3 "): read as a number, as a lenient writer's reader would.
    const value = Number(text.slice(start, end));
    if (!Number.isInteger(value)) return NONE;
    n = Math.abs(value);
  }
  if (n === 0) return NONE;
  const index = negative ? count - n : n - 1;
  return index >= 0 && index < count ? index : NONE;
}

/** Triangles of a face of more than four corners as corner-index triples: ear clipping on the Newell plane. */
function triangulateFace(points: readonly Vec3[]): number[] | null {
  let normal = new Vec3(0, 0, 0);
  for (let i = 0; i < points.length; i++) {
    const p = points[i]!;
    const q = points[(i + 1) % points.length]!;
    normal = normal.add(new Vec3((p.y - q.y) * (p.z + q.z), (p.z - q.z) * (p.x + q.x), (p.x - q.x) * (p.y + q.y)));
  }
  if (!(normal.length() > 0)) return null;
  normal = normal.normalize();
  const helper = Math.abs(normal.x) < 0.9 ? new Vec3(1, 0, 0) : new Vec3(0, 1, 0);
  const u = normal.cross(helper).normalize();
  const v = normal.cross(u);
  return triangulatePolygon(points.map((p) => new Vec2(p.dot(u), p.dot(v))));
}

/**
 * How many lines begin with the prefix: the lists are made that large at once,
 * since each doubling of a large typed array leaves the old one for the
 * collector (which frees their memory late).
 */
function countLinesStartingWith(text: string, prefix: string): number {
  let count = text.startsWith(prefix) ? 1 : 0;
  const needle = `\n${prefix}`;
  for (let at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.length)) count++;
  return count;
}

function partName(part: PartBuilder): string {
  return [part.object, part.group, part.material ?? ""].filter((name) => name !== "").join("/");
}

/** The file's vertex data: x, y, z per position and per normal, u, v per texture coordinate. */
interface ObjVertices {
  positions: Float64Array;
  normals: Float64Array;
  uvs: Float64Array;
}

/**
 * Reads an OBJ file. `materials` are those of the batch's MTL files; `textureOf`
 * turns a map's file name into a texture id. Faces naming vertices the file never
 * defined are skipped with a warning. The text is walked once, character by
 * character, into typed arrays; no line or word list of the whole file is made.
 */
export function readObj(text: string, materials: ReadonlyMap<string, MtlMaterial> = new Map(), textureOf: TextureLookup = () => undefined): ObjReadResult {
  const positions = floatList(3 * Math.max(1024, countLinesStartingWith(text, "v ")));
  const normals = floatList(256);
  const uvs = floatList(256);
  const result: ObjReadResult = { parts: [], materialLibraries: [], warnings: [] };
  const parts: PartBuilder[] = [];
  // The first part is made large enough for every face line as a triangle (most files hold one part).
  let current = newPart("", "", undefined, Math.max(256, 10 * countLinesStartingWith(text, "f ")));
  parts.push(current);
  const startPart = (change: Partial<Pick<PartBuilder, "object" | "group" | "material">>) => {
    const next = newPart(change.object ?? current.object, change.group ?? current.group, "material" in change ? change.material : current.material);
    if (current.faceCount === 0) {
      // A part without faces is dropped; the next one takes its (empty) face list with the room made for it.
      parts.pop();
      current.faces.length = 0;
      next.faces = current.faces;
    }
    parts.push(next);
    current = next;
  };
  const warn = (message: string) => {
    if (!result.warnings.includes(message)) result.warnings.push(message);
  };

  const length = text.length;
  let at = 0;
  // The word at `at` on this line: its start and end (equal at the line's end).
  let wordStart = 0;
  const nextWord = (): number => {
    while (at < length && isBlank(text.charCodeAt(at))) at++;
    wordStart = at;
    while (at < length) {
      const c = text.charCodeAt(at);
      if (isBlank(c) || c === LF || c === CR) break;
      at++;
    }
    return at;
  };
  const numberWord = (fallback: number): number => {
    const end = nextWord();
    return end > wordStart ? Number(text.slice(wordStart, end)) : fallback;
  };
  const restOfLine = (): string => {
    const start = at;
    while (!isLineEnd(text.charCodeAt(at))) at++;
    return text.slice(start, at).trim().split(/\s+/).join(" ");
  };
  const corner = [0, 0, 0];

  while (at < length) {
    const c = text.charCodeAt(at);
    if (c === LF || c === CR || isBlank(c)) {
      at++;
      continue;
    }
    const end = nextWord();
    const keyword = text.slice(wordStart, end);
    switch (keyword) {
      case "v":
        positions.push3(numberWord(NaN), numberWord(NaN), numberWord(NaN));
        break;
      case "vn": {
        const x = numberWord(NaN);
        const y = numberWord(NaN);
        const z = numberWord(NaN);
        const size = Math.hypot(x, y, z);
        if (size < Number.EPSILON) normals.push3(0, 0, 0);
        else normals.push3(x / size, y / size, z / size);
        break;
      }
      case "vt":
        uvs.push2(numberWord(NaN), numberWord(0));
        break;
      case "f": {
        const faces = current.faces;
        const countAt = faces.length;
        faces.push(0);
        let count = 0;
        let missing = false;
        for (let wordEnd = nextWord(); wordEnd > wordStart; wordEnd = nextWord()) {
          // v, v/vt, v//vn or v/vt/vn
          let field = 0;
          let fieldStart = wordStart;
          for (let k = wordStart; k <= wordEnd; k++) {
            if (k < wordEnd && text.charCodeAt(k) !== SLASH) continue;
            if (field < 3) corner[field] = resolveIndex(text, fieldStart, k, field === 0 ? positions.length / 3 : field === 1 ? uvs.length / 2 : normals.length / 3);
            field++;
            fieldStart = k + 1;
          }
          for (; field < 3; field++) corner[field] = NONE;
          if (corner[0] === NONE) missing = true;
          if (missing) continue;
          faces.push3(corner[0]!, corner[1]!, corner[2]!);
          if (corner[1] !== NONE) current.hasUvs = true;
          if (corner[2] !== NONE) current.hasNormals = true;
          count++;
        }
        if (missing || count < 3) {
          if (missing) warn(MISSING_VERTEX);
          faces.length = countAt;
        } else {
          faces.setAt(countAt, count);
          current.faceCount++;
          current.cornerCount += count;
        }
        break;
      }
      case "mtllib":
        result.materialLibraries.push(...restOfLine().split(" ").filter((name) => name !== "").map(bareName));
        break;
      case "usemtl":
        startPart({ material: restOfLine() });
        break;
      case "o":
        startPart({ object: restOfLine(), group: "" });
        break;
      case "g":
        startPart({ group: restOfLine() });
        break;
      default:
        // Comments, "vp", "l", "s" and the rest are kept by no mesh.
        break;
    }
    while (!isLineEnd(text.charCodeAt(at))) at++;
  }

  const vertices: ObjVertices = { positions: positions.done(), normals: normals.done(), uvs: uvs.done() };
  const shared = new SharedCorners(vertices.positions.length / 3);
  for (const part of parts) {
    if (part.faceCount === 0) continue;
    const mesh = buildMesh(part, vertices, shared, materials.get(part.material ?? ""), textureOf, warn);
    if (mesh.triangleCount > 0) result.parts.push({ name: partName(part), mesh });
  }
  return result;
}

/**
 * The mesh vertex of each (v, vt, vn) corner of one part: the first vertex made
 * for a position heads a chain of the others made for it (corners that differ
 * only in vt or vn). One table serves every part; `reset` clears only the
 * positions the last part used. A part whose corners carry no vt or vn that is
 * kept needs no chains: `plain` leaves them out.
 */
class SharedCorners {
  private readonly head: Int32Array;
  private plain = true;
  private next = intList(16);
  private keys = intList(16);
  private used = intList();

  constructor(positionCount: number) {
    this.head = new Int32Array(positionCount).fill(NONE);
  }

  /** The vertex of the corner, or `NONE` when `add` should make one. */
  find(v: number, vt: number, vn: number): number {
    if (this.plain) return this.head[v]!;
    for (let vertex = this.head[v]!; vertex !== NONE; vertex = this.next.at(vertex)) {
      if (this.keys.at(2 * vertex) === vt && this.keys.at(2 * vertex + 1) === vn) return vertex;
    }
    return NONE;
  }

  /** Records vertex number `vertex` (the next one) for the corner. */
  add(vertex: number, v: number, vt: number, vn: number): void {
    if (this.head[v] === NONE) this.used.push(v);
    if (!this.plain) {
      this.next.push(this.head[v]!);
      this.keys.push2(vt, vn);
    }
    this.head[v] = vertex;
  }

  /** Clears the table for the next part, whose corners are plain or not. */
  reset(plain: boolean): void {
    for (let i = 0; i < this.used.length; i++) this.head[this.used.at(i)] = NONE;
    this.plain = plain;
    this.next = intList(16);
    this.keys = intList(16);
    this.used = intList();
  }
}

function buildMesh(
  part: PartBuilder,
  vertices: ObjVertices,
  shared: SharedCorners,
  source: MtlMaterial | undefined,
  textureOf: TextureLookup,
  warn: (message: string) => void,
): TriMesh {
  const { positions, normals, uvs } = vertices;
  const texture = source?.diffuseMap !== undefined && part.hasUvs ? textureOf(source.diffuseMap) : undefined;
  const material = source ? new Material(source.diffuse ?? undefined, texture) : new Material();
  if (texture !== undefined) material.color = { r: 1, g: 1, b: 1, a: 1 };
  const mesh = new TriMesh(false);
  const materialIndex = mesh.materials.add(material);
  // A part makes at most one vertex per corner, and in plain form at most one per position.
  const plain = texture === undefined && !part.hasNormals;
  const vertexBound = Math.min(part.cornerCount, plain ? positions.length / 3 : part.cornerCount);
  const outPositions = floatList(Math.max(16, 3 * vertexBound));
  // Made at the first corner with a normal, the vertices before it given none.
  let outNormals: TypedList<Float64Array> | undefined;
  const outUvs = floatList(texture === undefined ? 1 : 1024);
  let withNormal = 0;
  let vertexCount = 0;
  shared.reset(plain);
  const vertexOf = (v: number, vt: number, vn: number): number => {
    // Without a texture the uv is not kept, so corners that differ only by it share a vertex.
    const uv = texture === undefined ? NONE : vt;
    const known = shared.find(v, uv, vn);
    if (known !== NONE) return known;
    shared.add(vertexCount, v, uv, vn);
    outPositions.push3(positions[3 * v]!, positions[3 * v + 1]!, positions[3 * v + 2]!);
    if (vn !== NONE && outNormals === undefined) {
      outNormals = floatList(Math.max(1024, 3 * (vertexCount + 1)));
      outNormals.length = 3 * vertexCount;
    }
    if (vn !== NONE) {
      outNormals!.push3(normals[3 * vn]!, normals[3 * vn + 1]!, normals[3 * vn + 2]!);
      withNormal++;
    } else outNormals?.push3(0, 0, 0);
    if (texture !== undefined) {
      if (uv === NONE) outUvs.push2(0, 1);
      else outUvs.push2(uvs[2 * uv]!, 1 - uvs[2 * uv + 1]!);
    }
    return vertexCount++;
  };
  // A face of n corners gives n - 2 triangles.
  const triangles = uintList(Math.max(16, 3 * (part.cornerCount - 2 * part.faceCount)));
  const faces = part.faces;
  const indices: number[] = [];
  for (let at = 0; at < faces.length; ) {
    const count = faces.at(at++);
    indices.length = 0;
    for (let k = 0; k < count; k++, at += 3) indices.push(vertexOf(faces.at(at), faces.at(at + 1), faces.at(at + 2)));
    if (count === 3) triangles.push3(indices[0]!, indices[1]!, indices[2]!);
    else if (count === 4) {
      triangles.push3(indices[0]!, indices[1]!, indices[2]!);
      triangles.push3(indices[0]!, indices[2]!, indices[3]!);
    } else {
      const start = at - 3 * count;
      const points = indices.map((_, k) => {
        const v = faces.at(start + 3 * k);
        return new Vec3(positions[3 * v]!, positions[3 * v + 1]!, positions[3 * v + 2]!);
      });
      const clipped = triangulateFace(points);
      if (clipped === null) {
        warn(`could not triangulate a face with ${count} corners`);
        continue;
      }
      for (let k = 0; k + 2 < clipped.length; k += 3) triangles.push3(indices[clipped[k]!]!, indices[clipped[k + 1]!]!, indices[clipped[k + 2]!]!);
    }
  }
  // Normals are kept when every vertex has one; a part that gives them for only some corners gets none (the renderer shades it flat).
  mesh.setTyped(
    {
      positions: outPositions.done(),
      materials: new Uint32Array(vertexCount).fill(materialIndex),
      ...(outNormals !== undefined && withNormal === vertexCount ? { normals: outNormals.done() } : {}),
      ...(texture !== undefined ? { uvs: outUvs.done() } : {}),
    },
    triangles.done(),
  );
  return mesh;
}
