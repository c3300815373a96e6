// Boxes about a centre, as a closed single-material mesh or as a wireframe of its 12 edges.
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { defaultMaterial, type Material } from "../materials/material";
import { LINES, RenderMesh } from "../scene/render_mesh";
import { TriMesh } from "./tri_mesh";

/** Corner k has x from bit 0, y from bit 1, z from bit 2 (0 lower, 1 upper). */
function corners(center: Point3Like, width: number, depth: number, height: number): Vec3[] {
  const out: Vec3[] = [];
  for (let k = 0; k < 8; k++) {
    out.push(new Vec3(center.x + (k & 1 ? 0.5 : -0.5) * width, center.y + (k & 2 ? 0.5 : -0.5) * depth, center.z + (k & 4 ? 0.5 : -0.5) * height));
  }
  return out;
}

/** The six faces as corner quads, counter-clockwise seen from outside. */
const FACES = [
  [0, 2, 3, 1],
  [4, 5, 7, 6],
  [0, 1, 5, 4],
  [2, 6, 7, 3],
  [0, 4, 6, 2],
  [1, 3, 7, 5],
] as const;

const EDGES = [
  [0, 1], [2, 3], [4, 5], [6, 7],
  [0, 2], [1, 3], [4, 6], [5, 7],
  [0, 4], [1, 5], [2, 6], [3, 7],
] as const;

/** A closed box of width (x), depth (y) and height (z) about the centre, in one material. */
export function boxMesh(center: Point3Like, width: number, depth: number, height: number, material: Material = defaultMaterial()): TriMesh {
  const mesh = new TriMesh(true);
  mesh.setMaterial(material);
  for (const p of corners(center, width, depth, height)) mesh.addVertex(p);
  for (const [a, b, c, d] of FACES) {
    mesh.addTriangle(a, b, c);
    mesh.addTriangle(a, c, d);
  }
  return mesh;
}

/** The box's 12 edges as a line buffer. */
export function boxEdges(center: Point3Like, width: number, depth: number, height: number, color: Rgba): RenderMesh {
  const mesh = new RenderMesh(LINES);
  for (const p of corners(center, width, depth, height)) mesh.addColoredVertex(p.x, p.y, p.z, color);
  for (const [a, b] of EDGES) mesh.addLine(a, b);
  return mesh;
}
