import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { BuilderMesh } from "../builder_mesh";
import { pathSweep } from "../path_sweep";
import { classifyMesh } from "../testing/classify";
import { stitchRings } from "./ring_stitch";
import type { ProfileRegion } from "./profile_region";
import { sweep, type SweepOptions } from "./sweep";
import { SWEEP_SELF_INTERSECTION } from "./sweep_guard";
import { cuttingProfile, cuttingVolume, embankment, liningProfile, tube, tunnelProfile, tunnelSolid } from "./track_side_profiles";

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

  it.each([
    { name: "a full reversal", p: path([0, 0, 0], [1000, 0, 0], [0, 1e-9, 0]) },
    { name: "a near reversal", p: path([0, 0, 0], [1000, 0, 0], [0, 1e-2, 0]) },
  ])("mitred corners of $name stay near the path", ({ p }) => {
    const mesh = swept(p, [rectangle(-100, 0, 100, 100)], { allowSelfIntersection: true, noOffsetLimits: true });
    expect(mesh.vertices!.every((v) => Number.isFinite(v.position.x + v.position.y + v.position.z) && Math.hypot(v.position.x - 500, v.position.y, v.position.z) < 1000)).toBe(true);
  });

  it("a hairpin sweeps when self-intersection is allowed", () => {
    expect(sweep(path([0, 0, 0], [1000, 0, 0], [1000, 100, 0], [0, 100, 0]), [rectangle(-300, 0, 300, 100)], { allowSelfIntersection: true }).ok).toBe(true);
  });
});

describe("track-side solids", () => {
  const straight = () => path([0, 0, 0], [2000, 0, 0]);
  const bed = new Material({ r: 0.4, g: 0.3, b: 0.2, a: 1 });
  const soil = new Material({ r: 0.2, g: 0.5, b: 0.2, a: 1 });

  it.each([
    { name: "rect tunnel solid", build: () => tunnelSolid(straight(), 100, 300, "rect"), volume: 200 * 302 * 2000 },
    { name: "round tunnel solid", build: () => tunnelSolid(straight(), 100, 0, "round"), volume: (200 * 2 + ((12 / 2) * 100 * 100 * Math.sin(Math.PI / 12)) * 1) * 2000 },
    { name: "arch tube", build: () => tube(straight(), { halfWidth: 150, height: 400, shape: "arch" }, { halfWidth: 100, height: 350, shape: "arch", bottom: 0 }), volume: undefined },
    { name: "embankment", build: () => embankment(straight(), { width: 300, slope: 1.5, height: 150 }, soil, bed), volume: ((300 + 300 + 2 * 100) / 2) * 150 * 2000 },
    { name: "cutting volume", build: () => cuttingVolume(arc(2000, 0, Math.PI / 4, 20), { width: 300, slope: 1, height: 100 }, soil, bed), volume: undefined },
  ])("the $name is manifold-watertight", async ({ build, volume }) => {
    const result = build();
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    expect(report.volume).toBeGreaterThan(0);
    if (volume !== undefined) expect(report.volume / volume).toBeCloseTo(1, 9);
  });

  it("the embankment's crown is track bed and its slopes soil, with sharp edges", () => {
    const result = embankment(straight(), { width: 300, slope: 1.5, height: 150 }, soil, bed, { caps: false });
    if (!result.ok) throw new Error(result.error);
    const mesh = result.mesh;
    const bedIndex = mesh.materials.indexOf(bed);
    const crown = mesh.vertices!.filter((v) => v.material === bedIndex);
    expect(crown.length).toBeGreaterThan(0);
    expect(crown.every((v) => v.position.z === 0 && Math.abs(v.position.y) <= 150 && v.normal!.z > 0.999999)).toBe(true);
  });

  it("profiles: the round tunnel has the half circle, the cutting starts just below the bed", () => {
    const round = tunnelProfile(100, 0, "round");
    expect(round.length).toBe(4 + 1 + 11 + 1);
    expect(round.slice(5, 16).every((p) => Math.abs(Math.hypot(p.x, p.y) - 100) < 1e-9 && p.y > 0)).toBe(true);
    expect(cuttingProfile({ width: 300, slope: 0, height: 0 })[0]).toEqual(new Vec2(-150, -50 * 2e-5));
    expect(liningProfile(100, 300, "arch").length).toBe(2 + 13 + 2);
  });
});

describe("path sweep and ring stitching", () => {
  it("the path sweep of a closed section with closed ends along a subdivided bend is closed", async () => {
    const bend = arc(1000, 0, Math.PI / 2, 2);
    bend.startDirection = new Vec3(0, 1, 0);
    bend.endDirection = new Vec3(-1, 0, 0);
    const result = pathSweep(bend, [new Vec2(-50, 0), new Vec2(50, 0), new Vec2(0, 80)], { subdivisions: 16 });
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect([report.watertightClass, report.volume > 0]).toEqual(["manifold-watertight", true]);
    const open = pathSweep(bend, [new Vec2(-50, 0), new Vec2(50, 0), new Vec2(0, 80)], { closedEnds: false, subdivisions: 16 });
    expect([result.mesh.triangleCount, open.ok && open.mesh.triangleCount]).toEqual([16 * 3 * 2 + 2, 16 * 3 * 2]);
  });

  it("stitches rings with one triangle at a collapsed first or last pair and none where both sides collapse", () => {
    const out = new BuilderMesh();
    const a = [new Vec3(0, 0, 0), new Vec3(1, 0, 0), new Vec3(2, 0, 0), new Vec3(3, 0, 0)].map((p) => out.vertex(p));
    const b = [new Vec3(0, 0, 0), new Vec3(1, 1, 0), new Vec3(2, 1, 0), new Vec3(3, 0, 0)].map((p) => out.vertex(p));
    stitchRings(out, a, b);
    expect(out.mesh.triangleCount).toBe(1 + 2 + 1);
    const both = new BuilderMesh();
    const c = [new Vec3(0, 0, 0), new Vec3(1, 0, 0)].map((p) => both.vertex(p));
    stitchRings(both, c, [new Vec3(0, 0, 0), new Vec3(1, 0, 0)].map((p) => both.vertex(p)));
    expect(both.mesh.triangleCount).toBe(0);
  });
});
