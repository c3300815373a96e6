import { describe, expect, it } from "vitest";
import { Vec2 } from "../../../platform/core/vec2";
import { Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { classifyMesh } from "../testing/classify";
import { lathe, type LatheOptions } from "./lathe";
import type { ProfileRegion } from "./profile_region";

const square: ProfileRegion = { outer: [new Vec2(1, 0), new Vec2(2, 0), new Vec2(2, 1), new Vec2(1, 1)] };
const washer: ProfileRegion = { outer: [new Vec2(1, 0), new Vec2(4, 0), new Vec2(4, 3), new Vec2(1, 3)], holes: [[new Vec2(2, 1), new Vec2(2, 2), new Vec2(3, 2), new Vec2(3, 1)]] };
const axisProfile: ProfileRegion = { outer: [new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 2), new Vec2(0, 2)] };

function built(regions: ProfileRegion[], options: LatheOptions): TriMesh {
  const result = lathe(regions, options);
  if (!result.ok) throw new Error(result.error);
  return result.mesh;
}

/** The volume of a polygon-section ring: area times the path of its centroid on an n-gon of turns. */
describe("lathe", () => {
  it.each([
    { name: "full turn of a square", regions: [square], options: { segments: 64 }, volume: Math.PI * 3, tolerance: 0.002 },
    { name: "textured full turn", regions: [square], options: { segments: 64, material: new Material(undefined, "wood") }, volume: Math.PI * 3, tolerance: 0.002 },
    { name: "half turn with end caps", regions: [square], options: { segments: 64, angle: Math.PI }, volume: (Math.PI * 3) / 2, tolerance: 0.002 },
    { name: "quarter turn of a region with a hole", regions: [washer], options: { segments: 64, angle: Math.PI / 2 }, volume: (Math.PI / 2) * (9 * 2.5 - 2.5), tolerance: 0.002 },
    { name: "axis profile over the poles", regions: [axisProfile], options: { segments: 64 }, volume: 2 * Math.PI, tolerance: 0.002 },
  ])("$name is manifold-watertight with its volume", async ({ regions, options, volume, tolerance }) => {
    const report = await classifyMesh(built(regions, options));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.selfIntersectionCount).toBe(0);
    expect(Math.abs(report.volume - volume) / volume).toBeLessThan(tolerance);
  });

  it("an axis profile closes over the poles without caps: its end points' normals run along the axis", () => {
    const mesh = built([axisProfile], { segments: 8 });
    const poles = mesh.vertices!.filter((v) => Math.hypot(v.position.x, v.position.y) < 1e-12);
    expect(new Set(poles.map((v) => `${v.position.z}:${v.normal!.z}`))).toEqual(new Set(["0:-1", "2:1"]));
    expect(mesh.triangleCount).toBe(8 * 4);
  });

  it("a half turn gets two end caps in the profile plane, facing away from the body", () => {
    const mesh = built([square], { segments: 8, angle: Math.PI });
    const caps = mesh.vertices!.filter((v) => Math.abs(v.position.y) < 1e-12 && Math.abs(v.normal!.x) < 1e-12 && Math.abs(v.normal!.z) < 1e-12);
    expect([new Set(caps.map((v) => Math.sign(v.position.x))), new Set(caps.map((v) => v.normal!.y)), mesh.bounds().lower.y]).toEqual([new Set([-1, 1]), new Set([-1]), expect.closeTo(0, 12)]);
  });

  it("a profile without loops fails", () => {
    expect(lathe([], {})).toEqual({ ok: false, error: "polygon path has no loops" });
  });

  it("repeating textures run along the largest radius and down the profile in metres", () => {
    const material = new Material(undefined, "wood", 0.2, 0.8, 0, undefined, undefined, true);
    const mesh = built([{ outer: [new Vec2(0, 0), new Vec2(1000, 0), new Vec2(1000, 500), new Vec2(0, 500)] }], { segments: 4, material });
    const us = mesh.vertices!.map((v) => v.uv!.x);
    const vs = mesh.vertices!.map((v) => v.uv!.y);
    expect([Math.max(...us), Math.min(...vs)]).toEqual([expect.closeTo(2 * Math.PI, 9), expect.closeTo(-2.5, 9)]);
  });
});
