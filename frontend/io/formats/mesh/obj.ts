// OBJ and MTL: one mesh per object, group and material part that has faces,
// with the materials of the batch's MTL files. Every corner index is checked
// against what the file defined before it reaches a mesh.
import { triangulatePolygon } from "../../../platform/core/triangulate";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { Material } from "../../../render/materials/material";
import { TriMesh } from "../../../render/mesh/tri_mesh";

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

interface Corner {
  v: number;
  vt: number | undefined;
  vn: number | undefined;
}

interface PartBuilder {
  object: string;
  group: string;
  material: string | undefined;
  faces: Corner[][];
}

/** A 1-based index, or a negative one counting back from the current end; undefined when it names nothing defined. */
function resolveIndex(field: string | undefined, count: number): number | undefined {
  if (field === undefined || field === "") return undefined;
  const n = Number(field);
  if (!Number.isInteger(n) || n === 0) return undefined;
  const index = n > 0 ? n - 1 : count + n;
  return index >= 0 && index < count ? index : undefined;
}

/** Triangles of one face as corner-index triples: fans for 3 and 4 corners, ear clipping on the Newell plane beyond. */
function triangulateFace(points: readonly Vec3[]): number[] | null {
  if (points.length === 3) return [0, 1, 2];
  if (points.length === 4) return [0, 1, 2, 0, 2, 3];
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

function partName(part: PartBuilder): string {
  return [part.object, part.group, part.material ?? ""].filter((name) => name !== "").join("/");
}

/**
 * Reads an OBJ file. `materials` are those of the batch's MTL files; `textureOf`
 * turns a map's file name into a texture id. Faces naming vertices the file never
 * defined are skipped with a warning.
 */
export function readObj(text: string, materials: ReadonlyMap<string, MtlMaterial> = new Map(), textureOf: TextureLookup = () => undefined): ObjReadResult {
  const positions: Vec3[] = [];
  const normals: Vec3[] = [];
  const uvs: Vec2[] = [];
  const result: ObjReadResult = { parts: [], materialLibraries: [], warnings: [] };
  const parts: PartBuilder[] = [];
  let current: PartBuilder = { object: "", group: "", material: undefined, faces: [] };
  parts.push(current);
  const startPart = (change: Partial<PartBuilder>) => {
    const next: PartBuilder = { ...current, ...change, faces: [] };
    if (current.faces.length === 0) parts.pop();
    parts.push(next);
    current = next;
  };
  const warn = (message: string) => {
    if (!result.warnings.includes(message)) result.warnings.push(message);
  };

  for (const [keyword, ...args] of lines(text)) {
    switch (keyword) {
      case "v":
        positions.push(new Vec3(Number(args[0]), Number(args[1]), Number(args[2])));
        break;
      case "vn":
        normals.push(new Vec3(Number(args[0]), Number(args[1]), Number(args[2])).normalize());
        break;
      case "vt":
        uvs.push(new Vec2(Number(args[0]), Number(args[1] ?? 0)));
        break;
      case "f": {
        const corners: Corner[] = [];
        let missing = false;
        for (const field of args) {
          const [v, vt, vn] = field.split("/");
          const index = resolveIndex(v, positions.length);
          if (index === undefined) missing = true;
          else corners.push({ v: index, vt: resolveIndex(vt, uvs.length), vn: resolveIndex(vn, normals.length) });
        }
        if (missing) warn(MISSING_VERTEX);
        else if (corners.length >= 3) current.faces.push(corners);
        break;
      }
      case "mtllib":
        result.materialLibraries.push(...args.map(bareName));
        break;
      case "usemtl":
        startPart({ material: args.join(" ") });
        break;
      case "o":
        startPart({ object: args.join(" "), group: "" });
        break;
      case "g":
        startPart({ group: args.join(" ") });
        break;
      default:
        // "vp", "l", "s" and the rest are kept by no mesh.
        break;
    }
  }

  for (const part of parts) {
    if (part.faces.length === 0) continue;
    const mesh = buildMesh(part, positions, normals, uvs, materials.get(part.material ?? ""), textureOf, warn);
    if (mesh.triangleCount > 0) result.parts.push({ name: partName(part), mesh });
  }
  return result;
}

function buildMesh(
  part: PartBuilder,
  positions: readonly Vec3[],
  normals: readonly Vec3[],
  uvs: readonly Vec2[],
  source: MtlMaterial | undefined,
  textureOf: TextureLookup,
  warn: (message: string) => void,
): TriMesh {
  const hasUvs = part.faces.some((face) => face.some((corner) => corner.vt !== undefined));
  const texture = source?.diffuseMap !== undefined && hasUvs ? textureOf(source.diffuseMap) : undefined;
  const material = source ? new Material(source.diffuse ?? undefined, texture) : new Material();
  if (texture !== undefined) material.color = { r: 1, g: 1, b: 1, a: 1 };
  const mesh = new TriMesh(false);
  const materialIndex = mesh.materials.add(material);
  const shared = new Map<string, number>();
  const vertexOf = (corner: Corner): number => {
    const key = `${corner.v}/${corner.vt ?? ""}/${corner.vn ?? ""}`;
    let index = shared.get(key);
    if (index === undefined) {
      index = mesh.addVertex(positions[corner.v]!, materialIndex, corner.vn === undefined ? undefined : normals[corner.vn]);
      if (texture !== undefined && corner.vt !== undefined) {
        const uv = uvs[corner.vt]!;
        mesh.setUv(index, new Vec2(uv.x, 1 - uv.y));
      }
      shared.set(key, index);
    }
    return index;
  };
  for (const face of part.faces) {
    const triangles = triangulateFace(face.map((corner) => positions[corner.v]!));
    if (triangles === null) {
      warn(`could not triangulate a face with ${face.length} corners`);
      continue;
    }
    const indices = face.map(vertexOf);
    for (let k = 0; k + 2 < triangles.length; k += 3) mesh.addTriangle(indices[triangles[k]!]!, indices[triangles[k + 1]!]!, indices[triangles[k + 2]!]!);
  }
  return mesh;
}
