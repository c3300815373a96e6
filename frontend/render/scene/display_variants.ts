// Display variants of a render object, built on demand and cached per object:
// "faint" (colours towards white), "xray" (see-through faces), "mesh" (every edge
// as a line) and "features" (creases, sector changes and open edges as lines).
import type { Mat4 } from "../../platform/core/mat4";
import { LINES, RenderMesh, TRIANGLES } from "./render_mesh";
import type { RenderGroup, RenderObject } from "./render_object";

export type DisplayVariant = "faint" | "xray" | "mesh" | "features";

interface CachedVariant {
  counter: number;
  transform: Mat4 | undefined;
  meshes: RenderMesh[];
}

const cache = new WeakMap<RenderObject, Map<DisplayVariant, CachedVariant>>();

function objectTransform(object: RenderObject): Mat4 | undefined {
  return (object as Partial<RenderGroup>).transform;
}

/** The buffers of the variant; a transform-only change re-applies the transform difference to the cached copy. */
export function displayVariant(object: RenderObject, variant: DisplayVariant): RenderMesh[] {
  let variants = cache.get(object);
  if (!variants) cache.set(object, (variants = new Map()));
  const transform = objectTransform(object);
  const cached = variants.get(variant);
  if (cached && cached.counter === object.changeCounter) {
    if (cached.transform === transform) return cached.meshes;
    const inverse = cached.transform?.inverse();
    if (transform && inverse) {
      const difference = transform.multiply(inverse);
      cached.meshes = cached.meshes.map((m) => m.transformed(difference));
      cached.transform = transform;
      return cached.meshes;
    }
  }
  const meshes = buildVariant(object.meshes(), variant);
  variants.set(variant, { counter: object.changeCounter, transform, meshes });
  return meshes;
}

function buildVariant(meshes: readonly RenderMesh[], variant: DisplayVariant): RenderMesh[] {
  switch (variant) {
    case "faint":
      return meshes.map(faint);
    case "xray":
      return meshes.map(xray);
    case "mesh":
      return meshes.filter((m) => m.primitive === TRIANGLES).map((m) => edgeLines(m, false));
    case "features":
      return meshes.filter((m) => m.primitive === TRIANGLES).map((m) => edgeLines(m, true));
  }
}

/** Every colour moved 70 % towards white, alpha kept. */
function faint(mesh: RenderMesh): RenderMesh {
  const copy = mesh.clone();
  for (let i = 0; i < copy.vertexCount; i++) {
    for (let k = 0; k < 3; k++) {
      const c = copy.colorSet[i] ? copy.colors[i * 4 + k]! : 1;
      copy.colors[i * 4 + k] = c + (1 - c) * 0.7;
    }
    if (!copy.colorSet[i]) copy.colors[i * 4 + 3] = 1;
    copy.colorSet[i] = 1;
  }
  return copy;
}

/** Triangle buffers a quarter as opaque and drawn transparent; line buffers unchanged. */
function xray(mesh: RenderMesh): RenderMesh {
  if (mesh.primitive !== TRIANGLES) return mesh;
  const copy = mesh.clone();
  for (let i = 0; i < copy.vertexCount; i++) {
    if (!copy.colorSet[i]) copy.setColor(i, 1, 1, 1, 1);
    copy.colors[i * 4 + 3] = copy.colors[i * 4 + 3]! * 0.25;
  }
  copy.transparent = true;
  return copy;
}

const WELD = 1e-4;
const CREASE = Math.cos((30 * Math.PI) / 180);
const SECTOR = (30 * Math.PI) / 180;

function sector(nx: number, ny: number, nz: number): number {
  return Math.floor(Math.asin(Math.max(-1, Math.min(1, nz))) / SECTOR) * 100 + Math.floor(Math.atan2(ny, nx) / SECTOR);
}

interface Edge {
  from: number;
  to: number;
  faces: number[];
}

/** Edges as lines in the corner colours, corners welded by position rounded to 1e-4. */
function edgeLines(mesh: RenderMesh, featuresOnly: boolean): RenderMesh {
  const p = mesh.positions;
  const welded = new Map<string, number>();
  const weldOf = new Int32Array(mesh.vertexCount);
  for (let i = 0; i < mesh.vertexCount; i++) {
    const key = `${Math.round(p[i * 3]! / WELD)},${Math.round(p[i * 3 + 1]! / WELD)},${Math.round(p[i * 3 + 2]! / WELD)}`;
    let w = welded.get(key);
    if (w === undefined) welded.set(key, (w = i));
    weldOf[i] = w;
  }
  const edges = new Map<string, Edge>();
  const faceNormals: [number, number, number][] = [];
  for (let t = 0; t < mesh.triangleCount; t++) {
    const corners = [mesh.indices[t * 3]!, mesh.indices[t * 3 + 1]!, mesh.indices[t * 3 + 2]!];
    faceNormals.push(mesh.faceNormalOf(corners[0]!, corners[1]!, corners[2]!));
    for (let k = 0; k < 3; k++) {
      const a = weldOf[corners[k]!]!;
      const b = weldOf[corners[(k + 1) % 3]!]!;
      if (a === b) continue;
      const key = a < b ? `${a}:${b}` : `${b}:${a}`;
      let edge = edges.get(key);
      if (!edge) edges.set(key, (edge = { from: a, to: b, faces: [] }));
      edge.faces.push(t);
    }
  }
  const out = new RenderMesh(LINES);
  const copyVertex = (i: number) => {
    const v = out.addVertex(p[i * 3]!, p[i * 3 + 1]!, p[i * 3 + 2]!);
    if (mesh.colorSet[i]) out.setColor(v, mesh.colors[i * 4]!, mesh.colors[i * 4 + 1]!, mesh.colors[i * 4 + 2]!, mesh.colors[i * 4 + 3]!);
    return v;
  };
  for (const edge of edges.values()) {
    if (featuresOnly && edge.faces.length === 2) {
      const [a, b] = edge.faces.map((f) => faceNormals[f]!) as [[number, number, number], [number, number, number]];
      const crease = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < CREASE;
      if (!crease && sector(...a) === sector(...b)) continue;
    }
    out.addLine(copyVertex(edge.from), copyVertex(edge.to));
  }
  return out;
}
