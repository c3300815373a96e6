import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { classifyMesh } from "../testing/classify";
import type { ProfileRegion } from "./profile_region";
import { sweep, type SweepOptions } from "./sweep";
import { SWEEP_SELF_INTERSECTION } from "./sweep_guard";

const path = (...points: [number, number, number][]) => Polyline3d.of(points.map(([x, y, z]) => new Vec3(x, y, z)));
const rectangle = (x0: number, y0: number, x1: number, y1: number): ProfileRegion => ({ outer: [new Vec2(x0, y0), new Vec2(x1, y0), new Vec2(x1, y1), new Vec2(x0, y1)] });

function swept(p: Polyline3d, profile: ProfileRegion[], options: SweepOptions = {}): TriMesh {
  const result = sweep(p, profile, options);
  if (!result.ok) throw new Error(result.error);
  return result.mesh;
}

function arc(radius: number, from: number, to: number, points: number): Polyline3d {
  return Polyline3d.of(Array.from({ length: points }, (_, i) => {
    const a = from + ((to - from) * i) / (points - 1);
    return new Vec3(radius * Math.cos(a), radius * Math.sin(a), 0);
  }));
}

describe("sweep", () => {
  it("a profile swept along a closed rectangle gets no caps and mitred corners without gaps", async () => {
    const mesh = swept(path([0, 0, 0], [10, 0, 0], [10, 6, 0], [0, 6, 0], [0, 0, 0]), [rectangle(-1, 0, 1, 2)]);
    const report = await classifyMesh(mesh);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    expect(report.volume).toBeCloseTo(4 * 32, 9);
    expect(mesh.triangleCount).toBe(4 * 4 * 2);
  });

  it("an open sweep with a hole is closed by its caps", async () => {
    const tube: ProfileRegion = { ...rectangle(-2, 0, 2, 4), holes: [rectangle(-1, 1, 1, 3).outer] };
    const report = await classifyMesh(swept(path([0, 0, 0], [10, 0, 0], [10, 10, 5]), [tube]));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("a 600 mm wide profile along a 200 mm radius bend is limited so that no point passes the bend's centre", () => {
    const bend = arc(200, 0, Math.PI / 2, 33);
    bend.startDirection = new Vec3(0, 1, 0);
    bend.endDirection = new Vec3(-1, 0, 0);
    const lowest = (m: TriMesh) => Math.min(...m.vertices!.map((v) => Math.min(v.position.x, v.position.y)));
    expect(lowest(swept(bend, [rectangle(-300, 0, 300, 100)]))).toBeGreaterThan(-1e-6);
    expect(lowest(swept(bend, [rectangle(-300, 0, 300, 100)], { noOffsetLimits: true }))).toBeLessThan(-50);
  });

  it("a two-point straight path in a repeating textured material ends at u = length x 0.001", () => {
    const material = new Material(undefined, "stone", 0.2, 0.8, 0, undefined, undefined, true);
    const mesh = swept(path([0, 0, 0], [5000, 0, 0]), [rectangle(-100, 0, 100, 50)], { material, caps: false });
    const us = mesh.vertices!.map((v) => v.uv!.x);
    const vs = mesh.vertices!.map((v) => v.uv!.y);
    expect([Math.min(...us), Math.max(...us), Math.max(...vs)]).toEqual([0, 5, expect.closeTo(0.5, 12)]);
  });

  it.each([
    { name: "a hairpin narrower than the profile", p: path([0, 0, 0], [1000, 0, 0], [1000, 100, 0], [0, 100, 0]), profile: [rectangle(-300, 0, 300, 100)], error: SWEEP_SELF_INTERSECTION },
    { name: "a path without points", p: new Polyline3d(), profile: [rectangle(-1, 0, 1, 1)], error: "empty path" },
    { name: "a path of one distinct point", p: path([1, 2, 3], [1, 2, 3], [1, 2, 3]), profile: [rectangle(-1, 0, 1, 1)], error: "empty path" },
    { name: "a profile without loops", p: path([0, 0, 0], [1, 0, 0]), profile: [], error: "polygon path has no loops" },
  ])("$name fails with its text", ({ p, profile, error }) => {
    expect(sweep(p, profile)).toEqual({ ok: false, error });
  });

  it("a hairpin sweeps when self-intersection is allowed", () => {
    expect(sweep(path([0, 0, 0], [1000, 0, 0], [1000, 100, 0], [0, 100, 0]), [rectangle(-300, 0, 300, 100)], { allowSelfIntersection: true }).ok).toBe(true);
  });
});
