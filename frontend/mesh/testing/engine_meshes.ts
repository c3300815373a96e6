// Test support: small meshes for the script engine's tests and benchmarks
// (cubes with defects, a sphere, a flat fan, a cup with a wavy rim).
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";

type Triple = readonly [number, number, number];

export const CUBE_POSITIONS: Triple[] = [...Array(8).keys()].map((i) => [i & 1, (i >> 1) & 1, (i >> 2) & 1]);
/** Outward unit cube; triangles 2 and 3 are the top face (z = 1). */
export const CUBE_TRIANGLES: Triple[] = [
  [0, 2, 3], [0, 3, 1], [4, 5, 7], [4, 7, 6], [0, 1, 5], [0, 5, 4],
  [2, 6, 7], [2, 7, 3], [0, 4, 6], [0, 6, 2], [1, 3, 7], [1, 7, 5],
];

export function meshOf(positions: readonly (readonly number[])[], triangles: readonly (readonly number[])[]): TriMesh {
  const mesh = new TriMesh(true);
  for (const [x, y, z] of positions) mesh.addVertex(new Vec3(x!, y!, z!));
  for (const [a, b, c] of triangles) mesh.addTriangle(a!, b!, c!);
  return mesh;
}

/** A cube of the given size and offset, its triangles possibly filtered or changed. */
export function cube(size = 1, offset: Triple = [0, 0, 0], triangles: readonly Triple[] = CUBE_TRIANGLES): TriMesh {
  return meshOf(
    CUBE_POSITIONS.map((p) => p.map((x, a) => x * size + offset[a]!)),
    triangles,
  );
}

export function joined(...meshes: TriMesh[]): TriMesh {
  const out = new TriMesh(true);
  for (const mesh of meshes) {
    const base = out.positions!.length;
    for (let i = 0; i < mesh.vertexCount; i++) out.addVertex(mesh.position(i));
    for (let i = 0; i < mesh.triangles.length; i += 3) out.addTriangle(base + mesh.triangles[i]!, base + mesh.triangles[i + 1]!, base + mesh.triangles[i + 2]!);
  }
  return out;
}

/** A closed, outward unit sphere: `rings` bands of `segments` quads, the two caps fanned; 2 x segments x (rings - 1) triangles. */
export function sphere(rings: number, segments: number): TriMesh {
  const mesh = new TriMesh(true);
  const top = mesh.addVertex(new Vec3(0, 0, 1));
  for (let r = 1; r < rings; r++) {
    const phi = (Math.PI * r) / rings;
    for (let s = 0; s < segments; s++) {
      const theta = (2 * Math.PI * s) / segments;
      mesh.addVertex(new Vec3(Math.sin(phi) * Math.cos(theta), Math.sin(phi) * Math.sin(theta), Math.cos(phi)));
    }
  }
  const bottom = mesh.addVertex(new Vec3(0, 0, -1));
  const at = (r: number, s: number) => 1 + (r - 1) * segments + (s % segments);
  for (let s = 0; s < segments; s++) mesh.addTriangle(top, at(1, s), at(1, s + 1));
  for (let r = 1; r < rings - 1; r++)
    for (let s = 0; s < segments; s++) {
      mesh.addTriangle(at(r, s), at(r + 1, s), at(r + 1, s + 1));
      mesh.addTriangle(at(r, s), at(r + 1, s + 1), at(r, s + 1));
    }
  for (let s = 0; s < segments; s++) mesh.addTriangle(bottom, at(rings - 1, s + 1), at(rings - 1, s));
  return mesh;
}

/**
 * A flat unit square of 8 triangles round its centre (corners and edge
 * midpoints on the outline). With `uv`, a textured mesh in which every
 * triangle has corners of its own, with the uvs `uv` gives for the corner's
 * position and the triangle's centroid x (so uvs may break along a seam).
 */
export function flatFan(uv?: (x: number, y: number, centroidX: number) => [number, number]): TriMesh {
  const outline: [number, number][] = [[0, 0], [0.5, 0], [1, 0], [1, 0.5], [1, 1], [0.5, 1], [0, 1], [0, 0.5]];
  if (!uv) {
    const mesh = new TriMesh(true);
    const ids = outline.map(([x, y]) => mesh.addVertex(new Vec3(x, y, 0)));
    const centre = mesh.addVertex(new Vec3(0.5, 0.5, 0));
    for (let i = 0; i < 8; i++) mesh.addTriangle(centre, ids[i]!, ids[(i + 1) % 8]!);
    return mesh;
  }
  const mesh = new TriMesh(false);
  mesh.setMaterial(new Material(undefined, "brick.png"));
  for (let i = 0; i < 8; i++) {
    const corners: [number, number][] = [[0.5, 0.5], outline[i]!, outline[(i + 1) % 8]!];
    const centroidX = (corners[0]![0] + corners[1]![0] + corners[2]![0]) / 3;
    const ids = corners.map(([x, y]) => {
      const id = mesh.addVertex(new Vec3(x, y, 0));
      const [u, v] = uv(x, y, centroidX);
      mesh.setUv(id, new Vec2(u, v));
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
  }
  return mesh;
}

/** A cup: an apex below a rim of n points that waves up and down (not near-planar); the rim is open. */
export function cup(n: number): TriMesh {
  const mesh = new TriMesh(true);
  const apex = mesh.addVertex(new Vec3(0, 0, -1));
  for (let i = 0; i < n; i++) {
    const theta = (2 * Math.PI * i) / n;
    mesh.addVertex(new Vec3(Math.cos(theta), Math.sin(theta), 0.4 * Math.sin(2 * theta)));
  }
  for (let i = 0; i < n; i++) mesh.addTriangle(apex, 1 + ((i + 1) % n), 1 + i);
  return mesh;
}
