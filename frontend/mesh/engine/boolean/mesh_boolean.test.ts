// The script booleans: overlapping and face-sharing cubes (closed by our
// classify and by the mesh library's WebAssembly build, no shared plane
// falling back, the same solid when every plane falls back), faces meant to
// touch, a wall minus windows, materials through a step, bad operands, and
// seeded placements of boxes, cylinders and spheres and of grid boxes sharing
// planes whose volumes manifold-3d computes from the same meshes.
import Manifold3d from "manifold-3d";
import { beforeAll, describe, expect, it } from "vitest";
import { Mat4 } from "../../../platform/core/mat4";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { colorMaterial, noneMaterial } from "../../../render/materials/material";
import { toPlainMesh } from "../../../render/mesh/plain_mesh";
import { TriMesh } from "../../../render/mesh/tri_mesh";
import { CUBE_POSITIONS, CUBE_TRIANGLES, cube, joined, meshOf, sphere } from "../../testing/engine_meshes";
import { loadTestModule } from "../../testing/tessel_wasm";
import type { TesselModule } from "../../wasm/tessel_module";
import { reportFromLongKey } from "../../wire/classification_report";
import { classifyHeader, type BooleanOperation, writeMeshRequest } from "../../wire/mesh_request";
import { analyse } from "../analysis";
import { WeldedMesh } from "../welded_mesh";
import { meshBoolean } from "./mesh_boolean";
import type { PlaneFallback } from "./plane_region";

let tessel: TesselModule;
let oracle: Awaited<ReturnType<typeof Manifold3d>>;
beforeAll(async () => {
  tessel = await loadTestModule();
  oracle = await Manifold3d();
  oracle.setup();
});

const classify = (mesh: TriMesh) => analyse(WeldedMesh.fromMesh(mesh), true);
const libraryClassify = (mesh: TriMesh) => reportFromLongKey(new TextDecoder().decode(tessel.run(writeMeshRequest(classifyHeader(true), [toPlainMesh(mesh)]))));

/** A cube with per-vertex attributes: one material, and on every face uvs from its own two axes. */
function paintedCube(size: number, offset: readonly number[], materialIndex: (mesh: TriMesh) => number): TriMesh {
  const mesh = new TriMesh();
  const m = materialIndex(mesh);
  for (const [a, b, c] of CUBE_TRIANGLES) {
    const p = [a, b, c].map((i) => [i & 1, (i >> 1) & 1, (i >> 2) & 1]);
    const constant = [0, 1, 2].find((axis) => p.every((q) => q[axis] === p[0]![axis]))!;
    const [u, v] = [0, 1, 2].filter((axis) => axis !== constant);
    const ids = p.map((q) => mesh.addVertex(new Vec3(...(q.map((x, axis) => x * size + offset[axis]!) as [number, number, number])), m, undefined, new Vec2(q[u!]!, q[v!]!)));
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
  }
  return mesh;
}

/** Area per material id (colour as text when a material has no id). */
function areaByMaterial(mesh: TriMesh): Map<string, number> {
  const out = new Map<string, number>();
  const t = mesh.triangles;
  for (let i = 0; i < t.length; i += 3) {
    const [a, b, c] = [t[i]!, t[i + 1]!, t[i + 2]!].map((v) => mesh.position(v));
    const material = mesh.materials.get(mesh.vertexMaterial(t[i]!))!;
    const key = material.id ?? `${material.color.r},${material.color.g},${material.color.b}`;
    out.set(key, (out.get(key) ?? 0) + 0.5 * b!.sub(a!).cross(c!.sub(a!)).length());
  }
  return out;
}

describe("script booleans", () => {
  it.each([
    { op: "union" as const, b: [0.5, 0, 0], volume: 1.5 },
    { op: "intersect" as const, b: [0.5, 0, 0], volume: 0.5 },
    { op: "subtract" as const, b: [0.5, 0, 0], volume: 0.5 },
    // Face-sharing cubes: one box of volume 2, every triangle on its outside.
    { op: "union" as const, b: [1, 0, 0], volume: 2 },
    // Moved far from the origin: tolerances are relative.
    { op: "union" as const, b: [0.5, 0, 0], volume: 1.5, far: 1e6 },
    // No face in a common plane: nothing to resolve in 2-D.
    { op: "subtract" as const, b: [0.3, 0.2, 0.1], volume: 1 - 0.7 * 0.8 * 0.9, apart: true },
    // The same cube twice: every face is shared with the same facing.
    { op: "union" as const, b: [0, 0, 0], volume: 1 },
  ])("$op of a unit cube and one moved by $b (far $far): volume $volume, closed for both classifiers, no plane falling back", ({ op, b, volume, far = 0, apart = false }) => {
    const operands = [cube(1, [far, far, far]), cube(1, [b[0]! + far, b[1]! + far, b[2]! + far])];
    const fallbacks = new Map<PlaneFallback, number>();
    const result = meshBoolean(op, operands, { planeFallbacks: fallbacks })!;
    expect([...fallbacks]).toEqual([]);
    const ours = classify(result), library = libraryClassify(result);
    // Every shared plane made to fall back to ordinary clipping: the same solid.
    const refused = new Map<PlaneFallback, number>();
    const clipped = classify(meshBoolean(op, operands, { planeFallbacks: refused, refusePlanes: "plane-rest-tiling" })!);
    expect([...refused.keys()]).toEqual(apart ? [] : ["plane-rest-tiling"]);
    expect(Math.abs(clipped.volume - ours.volume)).toBeLessThan(1e-9 * volume);
    expect(Math.abs(clipped.surfaceArea - ours.surfaceArea)).toBeLessThan(1e-9 * ours.surfaceArea);
    for (const corner of ["lower", "upper"] as const) expect(clipped.bounds[corner].distance(ours.bounds[corner])).toBeLessThan(1e-9 * (1 + far));
    expect([ours.watertightClass, library.watertightClass]).toEqual(["manifold-watertight", "manifold-watertight"]);
    expect(Math.abs(ours.volume - volume)).toBeLessThan(1e-9 * Math.max(1, volume));
    expect(Math.abs(library.volume - volume)).toBeLessThan(1e-9 * Math.max(1, volume));
    for (let v = 0; v < result.vertexCount; v++) {
      const p = result.position(v).sub(new Vec3(far, far, far));
      const outer = [p.x, p.y, p.z].some((x, axis) => Math.abs(x - Math.min(0, b[axis]!)) < 1e-9 || Math.abs(x - Math.max(1, 1 + b[axis]!)) < 1e-9);
      if (op === "union" && b[0] === 1) expect(outer).toBe(true);
    }
  });

  it.each([
    { op: "union" as const, volume: 2 },
    { op: "subtract" as const, volume: 1 },
    { op: "intersect" as const, volume: 0 },
  ])("$op of cubes whose faces overlap by 1e-9 (meant to touch): the faces are snapped together, volume $volume, closed or empty", ({ op, volume }) => {
    const result = meshBoolean(op, [cube(), cube(1, [1 - 1e-9, 0.5, 0])])!;
    const report = result.triangleCount > 0 ? classify(result) : undefined;
    expect(report?.watertightClass ?? "empty").toBe(volume === 0 ? "empty" : "manifold-watertight");
    expect(Math.abs((report?.volume ?? 0) - volume)).toBeLessThan(1e-8);
  });

  it("an empty list gives nothing, one operand gives itself cleaned, absent operands are skipped", () => {
    expect(meshBoolean("union", [])).toBeNull();
    const doubled = cube();
    for (let i = 0; i < 3; i++) doubled.addTriangle(doubled.triangles[i]!, doubled.triangles[i]!, doubled.triangles[i + 1]!);
    const alone = meshBoolean("subtract", [null, doubled])!;
    expect(alone.triangleCount).toBe(12);
    expect(classify(alone).watertightClass).toBe("manifold-watertight");
    expect(alone.isSingleMaterial()).toBe(true);
  });

  it("keeps materials per face: two colours, a 'none' operand taking the other's, uvs on surviving faces", () => {
    const red = colorMaterial({ r: 1, g: 0, b: 0, a: 1 }), blue = colorMaterial({ r: 0, g: 0, b: 1, a: 1 });
    const a = paintedCube(1, [0, 0, 0], (m) => m.materials.add(red));
    const b = paintedCube(1, [0.5, 0, 0], (m) => m.materials.add(blue));
    const union = meshBoolean("union", [a, b])!;
    const areas = areaByMaterial(union);
    // Red: the x = 0 face and the four faces up to x = 0.5; blue: the rest (where the faces overlap, the second operand's copy is kept).
    expect(areas.get("1,0,0")).toBeCloseTo(3, 9);
    expect(areas.get("0,0,1")).toBeCloseTo(5, 9);
    const glass = paintedCube(1, [0.5, 0, 0], (m) => m.materials.add(noneMaterial()));
    const cut = meshBoolean("subtract", [a, glass])!;
    expect([...areaByMaterial(cut).keys()]).toEqual(["1,0,0"]);
    // The uvs of the x = 0 face of A survive unchanged: its corners keep (y, z) as uv.
    const t = union.triangles;
    let checked = 0;
    for (let i = 0; i < t.length; i += 3) {
      const corners = [t[i]!, t[i + 1]!, t[i + 2]!];
      if (!corners.every((c) => union.position(c).x === 0)) continue;
      for (const c of corners) expect([union.uv(c)!.x, union.uv(c)!.y]).toEqual([union.position(c).y, union.position(c).z]);
      checked++;
    }
    expect(checked).toBeGreaterThan(0);
    // On the y = 0 face, which both share, each material's part takes the uvs of its own cube: (x, z) and (x - 0.5, z).
    let shared = 0;
    for (let i = 0; i < t.length; i += 3) {
      const corners = [t[i]!, t[i + 1]!, t[i + 2]!];
      if (!corners.every((c) => union.position(c).y === 0)) continue;
      const shift = union.materials.get(union.vertexMaterial(corners[0]!))!.color.r === 1 ? 0 : 0.5;
      for (const c of corners) {
        const p = union.position(c), uv = union.uv(c)!;
        expect([uv.x, uv.y].map((v) => Math.round(v * 1e9) / 1e9)).toEqual([p.x - shift, p.z].map((v) => Math.round(v * 1e9) / 1e9));
      }
      shared++;
    }
    expect(shared).toBeGreaterThan(0);
  });

  it("cuts window boxes that share a wall's front and back planes out of it, no plane falling back", () => {
    const box = (lower: readonly number[], upper: readonly number[]) => meshOf(CUBE_POSITIONS.map((p) => p.map((v, axis) => lower[axis]! + v * (upper[axis]! - lower[axis]!))), CUBE_TRIANGLES);
    const wall = box([0, 0, 0], [8, 1, 4]);
    const windows = joined(...[0, 1, 2].map((k) => box([2.5 * k + 0.5, 0, 1], [2.5 * k + 1.5, 1, 3])));
    const fallbacks = new Map<PlaneFallback, number>();
    const result = classify(meshBoolean("subtract", [wall, windows], { planeFallbacks: fallbacks })!);
    expect([...fallbacks]).toEqual([]);
    expect([result.watertightClass, result.componentCount]).toEqual(["manifold-watertight", 1]);
    expect(result.volume).toBeCloseTo(32 - 3 * 2, 9);
    expect(result.surfaceArea).toBeCloseTo(2 * (32 - 6) + 2 * 4 + 2 * 8 + 3 * (2 * 2 + 2 * 1), 9);
  });

  it("gives a result for an open operand and skips degenerate triangles", () => {
    const open = cube(1, [0, 0, 0], CUBE_TRIANGLES.slice(2));
    open.addTriangle(0, 0, 1);
    const result = meshBoolean("union", [open, cube(1, [0.5, 0.5, 0.5])]);
    expect(result!.triangleCount).toBeGreaterThan(0);
  });
});

/** A seeded generator of numbers in [0, 1). */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

function cylinder(segments: number): TriMesh {
  const positions: number[][] = [[0, 0, -0.5], [0, 0, 0.5]];
  for (let s = 0; s < segments; s++) {
    const a = (2 * Math.PI * s) / segments;
    positions.push([0.5 * Math.cos(a), 0.5 * Math.sin(a), -0.5], [0.5 * Math.cos(a), 0.5 * Math.sin(a), 0.5]);
  }
  const triangles: number[][] = [];
  for (let s = 0; s < segments; s++) {
    const b0 = 2 + 2 * s, t0 = b0 + 1, b1 = 2 + 2 * ((s + 1) % segments), t1 = b1 + 1;
    triangles.push([0, b1, b0], [1, t0, t1], [b0, b1, t1], [b0, t1, t0]);
  }
  return meshOf(positions, triangles);
}

function placed(mesh: TriMesh, next: () => number): TriMesh {
  const axis = new Vec3(next() - 0.5, next() - 0.5, next() - 0.5 + 1e-3).normalize();
  const transform = Mat4.translation(0.8 * (next() - 0.5), 0.8 * (next() - 0.5), 0.8 * (next() - 0.5)).multiply(Mat4.rotationAxis(axis, 2 * Math.PI * next()));
  return mesh.transformed(transform);
}

function manifoldVolume(op: BooleanOperation, a: TriMesh, b: TriMesh): number {
  const solid = (mesh: TriMesh) => {
    const positions = new Float32Array(toPlainMesh(mesh).positions);
    const input = new oracle.Mesh({ numProp: 3, vertProperties: positions, triVerts: Uint32Array.from(mesh.triangles) });
    input.merge();
    return new oracle.Manifold(input);
  };
  const [x, y] = [solid(a), solid(b)];
  const result = op === "union" ? x.add(y) : op === "subtract" ? x.subtract(y) : x.intersect(y);
  const volume = result.volume();
  for (const m of [x, y, result]) m.delete();
  return volume;
}

/** The operations on which our volume misses manifold-3d's by more than 1e-6 relative or whose result is not of a closed class, and any plane falling back. */
function disagreements(pairs: readonly (readonly [TriMesh, TriMesh])[], closedClasses: readonly string[]): string[] {
  const failures: string[] = [];
  pairs.forEach(([a, b], i) => {
    for (const op of ["union", "subtract", "intersect"] as const) {
      const fallbacks = new Map<PlaneFallback, number>();
      const result = meshBoolean(op, [a, b], { planeFallbacks: fallbacks });
      const expected = manifoldVolume(op, a, b);
      const report = result ? analyse(WeldedMesh.fromMesh(result), false) : undefined;
      const volume = report?.volume ?? 0;
      const closed = !report || report.triangleCount === 0 || closedClasses.includes(report.watertightClass);
      if (Math.abs(volume - expected) > 1e-6 * Math.max(expected, 1e-3) || !closed || fallbacks.size > 0) failures.push(`${i} ${op}: ${volume} against ${expected}, ${report?.watertightClass}, ${JSON.stringify([...fallbacks])}`);
    }
  });
  return failures;
}

describe("script booleans against manifold-3d", () => {
  it("agree on the volumes of 50 seeded placements of boxes, cylinders and spheres, every result closed", () => {
    const next = random(51);
    const shapes = [() => cube(1, [-0.5, -0.5, -0.5]), () => cylinder(12), () => sphere(5, 8)];
    const pairs = Array.from({ length: 50 }, (_, i) => [placed(shapes[i % 3]!(), next), placed(shapes[Math.floor(i / 3) % 3]!(), next)] as const);
    expect(disagreements(pairs, ["manifold-watertight"])).toEqual([]);
  });

  it("agree on 50 seeded pairs of boxes on a quarter grid turned together, whose faces share planes, edges and corners", () => {
    const next = random(7);
    const step = () => 0.25 * Math.floor(5 * next());
    const box = (lower: number[]) => meshOf(CUBE_POSITIONS.map((p) => p.map((v, axis) => lower[axis]! + v * (0.25 + step()))), CUBE_TRIANGLES);
    const pairs = Array.from({ length: 50 }, () => {
      const turn = Mat4.rotationAxis(new Vec3(next() - 0.5, next() - 0.5, next() - 0.5 + 1e-3).normalize(), 2 * Math.PI * next());
      return [box([step(), step(), step()]).transformed(turn), box([step(), step(), step()]).transformed(turn)] as const;
    });
    // Boxes meeting along an edge only unite into a closed solid with that edge shared by four faces.
    expect(disagreements(pairs, ["manifold-watertight", "watertight"])).toEqual([]);
  });
});
