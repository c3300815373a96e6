import { describe, expect, it } from "vitest";
import { linearToSrgb, srgbToLinear, toneMap } from "./color_space";
import { EnvironmentProfile } from "./environment_profile";
import { lightVertex, vertexLight } from "../cpu/vertex_lighting";
import { AMBIENT, DIRECTIONAL, LightSet } from "../scene/lights";
import { Vec3 } from "../../platform/core/vec3";

const WHITE = { r: 1, g: 1, b: 1, a: 1 };

describe("colour spaces and tone mapping", () => {
  it.each([0, 0.002, 0.04045, 0.2, 0.5, 1])("sRGB %d survives the round trip", (c) => {
    expect(linearToSrgb(srgbToLinear(c))).toBeCloseTo(c, 6);
  });

  it("clamps negative inputs to 0", () => {
    expect([srgbToLinear(-0.5), linearToSrgb(-1)]).toEqual([0, 0]);
  });

  it.each([
    ["clip", 0, [1.5, 0.5, -1], [1, 0.5, 0]],
    ["Reinhard", 2, [1, 3, 0], [0.5, 0.75, 0]],
    ["PBR Neutral below the compression start: only the black-point offset", 1, [0.5, 0.3, 0.2], [0.46, 0.26, 0.16]],
    ["PBR Neutral of a dark colour", 1, [0.05, 0.05, 0.05], [0.05 - (0.05 - 6.25 * 0.0025), 0.0156250, 0.0156250]],
  ] as const)("%s", (_, operator, input, expected) => {
    const c = [...input];
    toneMap(operator, c);
    c.forEach((v, i) => expect(v).toBeCloseTo(expected[i]!, 6));
  });

  it("PBR Neutral compresses bright colours below 1 keeping their order", () => {
    const c = [4, 2, 1];
    toneMap(1, c);
    expect(c[0]).toBeLessThan(1);
    expect(c[0]! > c[1]! && c[1]! > c[2]!).toBe(true);
  });
});

describe("vertex lighting of the software rasteriser", () => {
  it("a white surface lit by ambient 1 alone with exposure 1 and clip displays white", () => {
    const light = vertexLight(new LightSet([{ type: AMBIENT, intensity: 1, color: WHITE }, { type: DIRECTIONAL, intensity: 0, color: WHITE, direction: new Vec3(0, 0, -1) }]), 1, 0);
    const out = new Float64Array(3);
    lightVertex(light, 1, 1, 1, 0, 0, 1, out, 0);
    expect(Array.from(out)).toEqual([255, 255, 255]);
  });

  it("uses ambient 0.4 and sun 0.6 from above when the set has neither; no normal takes half the sun", () => {
    const light = vertexLight(new LightSet(), 1, 0);
    expect([light.ambient, light.sun, light.toLight]).toEqual([0.4, 0.6, new Vec3(0, 0, 1)]);
    const lit = new Float64Array(3);
    const flat = new Float64Array(3);
    lightVertex(light, 0.5, 0.5, 0.5, 0, 0, 1, lit, 0);
    lightVertex(light, 0.5, 0.5, 0.5, 0, 0, 0, flat, 0);
    expect(lit[0]).toBe(128);
    expect(flat[0]).toBeLessThan(lit[0]!);
  });
});

describe("environment profile", () => {
  it("is brighter above the horizon than below, blurrier at higher levels, and matched to the ambient light", () => {
    const profile = new EnvironmentProfile();
    const up = [0, 0, 0];
    const downwards = [0, 0, 0];
    profile.sample(0, 0.9, up);
    profile.sample(0, -0.9, downwards);
    expect(up[2]!).toBeGreaterThan(downwards[2]!);
    const sharp = [0, 0, 0];
    const blurred = [0, 0, 0];
    profile.sample(0, -0.01, sharp);
    profile.sample(6, -0.01, blurred);
    expect(blurred[2]!).toBeGreaterThan(sharp[2]!);
    expect(profile.intensity(1, 0.5, WHITE)).toBeGreaterThan(0);
    expect(new EnvironmentProfile({ r: 0, g: 0, b: 0, a: 1 }, { r: 0, g: 0, b: 0, a: 1 }).scale).toBe(profile.scale);
  });
});
