import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { cameraState } from "../scene/camera";
import { makeSpotLight, POINT } from "../scene/lights";
import { linearToSrgb } from "./color_space";
import { environmentCube } from "./environment_cube";
import { EnvironmentProfile, LEVEL_SIZES } from "./environment_profile";
import { coneShadowMatrix, sunShadowMatrix } from "./shadow_matrices";

function clip(m: Mat4, p: Point3Like): [number, number, number] {
  const a = m.m;
  const w = a[3]! * p.x + a[7]! * p.y + a[11]! * p.z + a[15]!;
  return [0, 1, 2].map((r) => (a[r]! * p.x + a[4 + r]! * p.y + a[8 + r]! * p.z + a[12 + r]!) / w) as [number, number, number];
}

const inside = ([x, y, z]: number[]) => [x, y, z].every((c) => c! >= -1 - 1e-9 && c! <= 1 + 1e-9);

describe("sun shadow map", () => {
  const extent = Box3.of([new Vec3(-500, -300, 0), new Vec3(500, 300, 120)]);
  const camera = cameraState(
    { position: new Vec3(0, -900, 400), direction: new Vec3(0, -900, 400).normalize(), up: new Vec3(0, 0, 1) },
    { width: 800, height: 600, orthographic: false, zoom: 1, fieldOfView: 45 },
    extent,
  );

  it("holds the whole visible scene, casters above it included, in its depth range", () => {
    const m = sunShadowMatrix(camera, new Vec3(-1, -0.5, -2), extent, 0)!;
    for (let k = 0; k < 8; k++) {
      const corner = new Vec3(k & 1 ? 500 : -500, k & 2 ? 300 : -300, k & 4 ? 120 : 0);
      expect(inside(clip(m, corner)), corner.toString()).toBe(true);
    }
  });

  it("fits the region within the shadow distance, leaving what is farther outside", () => {
    const m = sunShadowMatrix(camera, new Vec3(0, 0, -1), extent, 700)!;
    expect(inside(clip(m, new Vec3(0, -300, 0)))).toBe(true);
    expect(inside(clip(m, new Vec3(0, 300, 0)))).toBe(false);
    expect(sunShadowMatrix(camera, new Vec3(0, 0, -1), new Box3(), 0)).toBeUndefined();
  });
});

describe("cone shadow map", () => {
  it("looks along a spot light's axis from range/1000 to its range", () => {
    const spot = makeSpotLight(new Vec3(0, 0, 100), new Vec3(0, 0, -1), 80);
    const m = coneShadowMatrix(spot, "spot")!;
    const [x, y] = clip(m, new Vec3(0, 0, 60));
    expect([x, y].map((v) => Math.abs(v) < 1e-9)).toEqual([true, true]);
    expect(clip(m, new Vec3(0, 0, 20))[2]).toBeCloseTo(1, 9);
    expect(clip(m, new Vec3(0, 0, 100 - 0.08))[2]).toBeCloseTo(-1, 6);
    const [edge] = clip(m, new Vec3(Math.tan(((2 * 25 + 10) / 2) * (Math.PI / 180)) * 40, 0, 60));
    expect(Math.abs(edge)).toBeCloseTo(1, 6);
  });

  it("looks from the point light towards the origin", () => {
    const m = coneShadowMatrix({ type: POINT, intensity: 1, color: { r: 1, g: 1, b: 1, a: 1 }, position: new Vec3(300, 0, 400) }, "point")!;
    const [x, y, z] = clip(m, new Vec3(0, 0, 0));
    expect([Math.abs(x) < 1e-9, Math.abs(y) < 1e-9, z > -1 && z < 1]).toEqual([true, true, true]);
  });
});

describe("environment cube map", () => {
  const profile = new EnvironmentProfile();
  const levels = environmentCube(profile);

  it("has seven levels of six faces from 64 to 1 texels a side", () => {
    expect(levels.map((l) => [l.size, l.faces.length, l.faces[0]!.length])).toEqual(LEVEL_SIZES.map((s) => [s, 6, s * s * 4]));
  });

  it("takes each texel's colour from the profile at its elevation: the sky above, the ground below, scaled to about 1 at the brightest", () => {
    const [top, bottom] = [levels[0]!.faces[4]!, levels[0]!.faces[5]!];
    const expected = [0, 0, 0];
    const u = 1 / 64 - 1;
    profile.sample(0, 1 / Math.hypot(1, u, u), expected);
    expect([top[0], top[1], top[2], top[3]]).toEqual([...expected.map((c) => Math.round(Math.min(1, linearToSrgb(c)) * 255)), 255]);
    expect(bottom[2]!).toBeLessThan(top[2]!);
    let brightest = 0;
    for (const face of levels[0]!.faces) for (let i = 0; i < face.length; i += 4) brightest = Math.max(brightest, face[i]!, face[i + 1]!, face[i + 2]!);
    expect(brightest).toBeGreaterThanOrEqual(250);
  });

  it("puts the horizon across the middle of the side faces, brighter above it", () => {
    const side = levels[0]!.faces[0]!;
    const at = (n: number, l: number) => side[(l * 64 + n) * 4 + 2]!;
    expect(at(0, 32)).toBeGreaterThan(at(63, 32));
  });
});
