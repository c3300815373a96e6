// The closed meshes of the primitive solids, counter-clockwise seen from
// outside: bodies of revolution from a profile (sphere, cylinder, cone, egg),
// the torus, and convex bodies from their corner points (box, truncated
// pyramid and the regular polyhedra), whose faces are found as the planes that
// have every corner on one side.
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";

const EPSILON = 1e-9;

/** A body of revolution about z: profile points (radius, z) from the bottom to the top; radius 0 is a pole. */
export function latheMesh(profile: readonly [number, number][], segments: number, material: Material): TriMesh {
  const mesh = new TriMesh(true);
  mesh.setMaterial(material);
  const rings: number[][] = profile.map(([radius, z]) => {
    if (radius <= EPSILON) return [mesh.addVertex(new Vec3(0, 0, z))];
    return Array.from({ length: segments }, (_, i) => {
      const angle = (2 * Math.PI * i) / segments;
      return mesh.addVertex(new Vec3(radius * Math.cos(angle), radius * Math.sin(angle), z));
    });
  });
  for (let r = 0; r + 1 < rings.length; r++) {
    const lower = rings[r]!;
    const upper = rings[r + 1]!;
    if (lower.length === 1 && upper.length === 1) continue;
    for (let i = 0; i < segments; i++) {
      const j = (i + 1) % segments;
      if (lower.length === 1) mesh.addTriangle(lower[0]!, upper[j]!, upper[i]!);
      else if (upper.length === 1) mesh.addTriangle(lower[i]!, lower[j]!, upper[0]!);
      else {
        mesh.addTriangle(lower[i]!, lower[j]!, upper[j]!);
        mesh.addTriangle(lower[i]!, upper[j]!, upper[i]!);
      }
    }
  }
  return mesh;
}

/** A torus about z: ring radius, tube radius, segments around the ring and around the tube. */
export function torusMesh(ringRadius: number, tubeRadius: number, ringSegments: number, tubeSegments: number, material: Material): TriMesh {
  const mesh = new TriMesh(true);
  mesh.setMaterial(material);
  const index = (i: number, j: number) => (i % ringSegments) * tubeSegments + (j % tubeSegments);
  for (let i = 0; i < ringSegments; i++) {
    const u = (2 * Math.PI * i) / ringSegments;
    for (let j = 0; j < tubeSegments; j++) {
      const v = (2 * Math.PI * j) / tubeSegments;
      const r = ringRadius + tubeRadius * Math.cos(v);
      mesh.addVertex(new Vec3(r * Math.cos(u), r * Math.sin(u), tubeRadius * Math.sin(v)));
    }
  }
  for (let i = 0; i < ringSegments; i++) {
    for (let j = 0; j < tubeSegments; j++) {
      mesh.addTriangle(index(i, j), index(i + 1, j), index(i + 1, j + 1));
      mesh.addTriangle(index(i, j), index(i + 1, j + 1), index(i, j + 1));
    }
  }
  return mesh;
}

function distinct(points: readonly Vec3[], tolerance: number): Vec3[] {
  const out: Vec3[] = [];
  for (const p of points) if (!out.some((q) => q.distance(p) <= tolerance)) out.push(p);
  return out;
}

/** The closed convex body of the points: each face plane found once, its corners in order around it, fanned. */
export function convexHullMesh(corners: readonly Vec3[], material: Material): TriMesh {
  const size = corners.reduce((m, p) => Math.max(m, Math.abs(p.x), Math.abs(p.y), Math.abs(p.z)), 0);
  const tolerance = Math.max(size, 1) * 1e-9;
  const points = distinct(corners, tolerance);
  const mesh = new TriMesh(true);
  mesh.setMaterial(material);
  for (const p of points) mesh.addVertex(p);
  const centre = points.reduce((sum, p) => sum.add(p), new Vec3()).scale(1 / Math.max(points.length, 1));
  const faces = new Set<string>();
  for (let a = 0; a < points.length; a++) {
    for (let b = a + 1; b < points.length; b++) {
      for (let c = b + 1; c < points.length; c++) {
        let normal = points[b]!.sub(points[a]!).cross(points[c]!.sub(points[a]!));
        if (normal.length() <= tolerance * tolerance) continue;
        normal = normal.normalize();
        if (normal.dot(points[a]!.sub(centre)) < 0) normal = normal.negate();
        const offset = normal.dot(points[a]!);
        if (points.some((p) => normal.dot(p) - offset > tolerance)) continue;
        const onFace = points.map((p, i) => [p, i] as const).filter(([p]) => Math.abs(normal.dot(p) - offset) <= tolerance);
        const key = onFace.map(([, i]) => i).join(",");
        if (faces.has(key)) continue;
        faces.add(key);
        const middle = onFace.reduce((sum, [p]) => sum.add(p), new Vec3()).scale(1 / onFace.length);
        const axisU = onFace[0]![0].sub(middle).normalize();
        const axisV = normal.cross(axisU);
        const ordered = [...onFace].sort(([p], [q]) => {
          const angle = (x: Vec3) => Math.atan2(x.sub(middle).dot(axisV), x.sub(middle).dot(axisU));
          return angle(p) - angle(q);
        });
        for (let k = 1; k + 1 < ordered.length; k++) mesh.addTriangle(ordered[0]![1], ordered[k]![1], ordered[k + 1]![1]);
      }
    }
  }
  return mesh;
}

const PHI = (1 + Math.sqrt(5)) / 2;

/** The corners of the regular polyhedra before scaling to their edge length. */
export const POLYHEDRON_CORNERS: Readonly<Record<"tetrahedron" | "octahedron" | "icosahedron" | "dodecahedron", readonly Vec3[]>> = {
  tetrahedron: [new Vec3(1, 1, 1), new Vec3(1, -1, -1), new Vec3(-1, 1, -1), new Vec3(-1, -1, 1)],
  octahedron: [new Vec3(1, 0, 0), new Vec3(-1, 0, 0), new Vec3(0, 1, 0), new Vec3(0, -1, 0), new Vec3(0, 0, 1), new Vec3(0, 0, -1)],
  icosahedron: [-1, 1].flatMap((s) => [-1, 1].flatMap((t) => [new Vec3(0, s, t * PHI), new Vec3(s, t * PHI, 0), new Vec3(t * PHI, 0, s)])),
  dodecahedron: [
    ...[-1, 1].flatMap((x) => [-1, 1].flatMap((y) => [-1, 1].map((z) => new Vec3(x, y, z)))),
    ...[-1, 1].flatMap((s) => [-1, 1].flatMap((t) => [new Vec3(0, s / PHI, t * PHI), new Vec3(s / PHI, t * PHI, 0), new Vec3(t * PHI, 0, s / PHI)])),
  ],
};

/** The corners scaled so that the shortest distance between two of them is the edge length. */
export function scaledToEdge(corners: readonly Vec3[], edge: number): Vec3[] {
  let shortest = Infinity;
  for (let i = 0; i < corners.length; i++) for (let j = i + 1; j < corners.length; j++) shortest = Math.min(shortest, corners[i]!.distance(corners[j]!));
  return corners.map((p) => p.scale(edge / shortest));
}
