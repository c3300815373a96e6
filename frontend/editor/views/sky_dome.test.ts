import { describe, expect, it, vi } from "vitest";
import { Properties } from "../../document/plan/properties";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import type { RenderMesh } from "../../render/scene/render_mesh";
import { editorDefaults } from "./environment_properties";
import { registerViewSettings } from "./graphics_quality";
import { newMap } from "./property_fields";
import { cloudTexture, domeMesh, refracted, SkyBackdrop, skyColor, type SkyInputs } from "./sky_dome";
import { ViewEnvironment, type ViewTarget } from "./view_environment";

const HORIZON = { r: 0x9c / 255, g: 0xc4 / 255, b: 0xe4 / 255, a: 1 };

function inputs(changes: Partial<SkyInputs> = {}): SkyInputs {
  const sky = { ...editorDefaults().sky, backdrop: "gradient" as const };
  return {
    sky,
    sunMode: "simulation",
    horizon: HORIZON,
    sun: { azimuthDeg: 180, altitudeDeg: 30 },
    eclipse: 0,
    daylight: 1,
    northAngleDeg: 0,
    latitude: 47,
    longitude: 7,
    clockMs: 0,
    catalogueStars: 0,
    largeTextures: false,
    ...changes,
  };
}

/** Every triangle of the mesh faces the dome's centre (counter-clockwise seen from it). */
function facesCentre(mesh: RenderMesh): boolean {
  for (let t = 0; t < mesh.indexCount; t += 3) {
    const [a, b, c] = [0, 1, 2].map((k) => mesh.position(mesh.indices[t + k]!));
    if (b!.sub(a!).cross(c!.sub(a!)).dot(a!.add(b!).add(c!)) > 0) return false;
  }
  return true;
}

describe("sky dome", () => {
  it.each([
    [90, 90 + 1.02 / Math.tan(((90 + 10.3 / 95.11) * Math.PI) / 180) / 60],
    [0, 1.02 / Math.tan((10.3 / 5.11) * (Math.PI / 180)) / 60],
    [-2, -2],
  ])("refracts an altitude of %d° to %d°", (altitude, expected) => expect(refracted(altitude)).toBeCloseTo(expected, 9));

  it("builds 33 rings of 96 points facing the centre, bluer at the zenith", () => {
    const mesh = domeMesh({ sky: inputs().sky, light: { horizon: HORIZON, sun: { azimuthDeg: 180, altitudeDeg: 30 }, eclipse: 0 }, daylight: 1, northAngleDeg: 0 });
    expect(mesh.vertexCount).toBe(31 * 96 + 2);
    expect(facesCentre(mesh)).toBe(true);
    const top = mesh.vertexCount - 1;
    expect(mesh.colors[top * 4]).toBeCloseTo(0.55 * HORIZON.r, 6);
  });

  it("glows orange towards a setting sun and shows the earth's shadow band opposite it", () => {
    const light = { horizon: HORIZON, sun: { azimuthDeg: 270, altitudeDeg: -2 }, eclipse: 0 };
    const towards = skyColor(light, 2, 270);
    const away = skyColor(light, 0, 90);
    const plain = skyColor({ ...light, sun: { azimuthDeg: 270, altitudeDeg: 40 } }, 2, 270);
    expect(towards.r - towards.b).toBeGreaterThan(plain.r - plain.b + 0.2);
    expect(away.b).toBeLessThan(HORIZON.b);
  });

  it("colours only the ground without a gradient backdrop, dark by night", () => {
    const sky = { ...editorDefaults().sky, backdrop: "none" as const, ground: true };
    const day = domeMesh({ sky, light: { horizon: HORIZON, sun: { azimuthDeg: 0, altitudeDeg: 30 }, eclipse: 0 }, daylight: 1, northAngleDeg: 0 });
    const night = domeMesh({ sky, light: { horizon: HORIZON, sun: { azimuthDeg: 0, altitudeDeg: -30 }, eclipse: 0 }, daylight: 0, northAngleDeg: 0 });
    expect(Math.max(...[...day.positions].filter((_, i) => i % 3 === 2))).toBeCloseTo(0, 9);
    expect(night.colors[1]!).toBeLessThan(day.colors[1]!);
  });

  it("rebuilds only when what it shows changed, leaves out the sun in manual mode and clears without sky or ground", () => {
    const sky = new SkyBackdrop(() => undefined);
    const first = sky.update(inputs())!;
    expect(first.length).toBe(3);
    expect(sky.update(inputs({ clockMs: 30_000 }))).toBeUndefined();
    expect(sky.update(inputs({ clockMs: 60_000 }))).toBeDefined();
    expect(sky.update(inputs({ sunMode: "manual" }))!.length).toBe(1);
    expect(sky.update(inputs({ sky: { ...editorDefaults().sky } }))).toEqual([]);
    expect(sky.update(inputs({ sky: { ...editorDefaults().sky } }))).toBeUndefined();
  });

  it("paints three cloud layers once per coverage and lets them drift downwind", () => {
    const paint = vi.fn();
    const sky = new SkyBackdrop(paint);
    const cloudy = { ...inputs().sky, cloudCoverage: 0.5, cloudWindFrom: 270 };
    sky.update(inputs({ sky: cloudy }));
    expect(paint.mock.calls.map((c) => [c[0], c[1]])).toEqual([["sky-cloud-0", 256], ["sky-cloud-1", 256], ["sky-cloud-2", 256]]);
    sky.update(inputs({ sky: cloudy, clockMs: 120_000 }));
    expect(paint).toHaveBeenCalledTimes(3);
    const clouds = sky.current().filter((b) => b.texture?.startsWith("sky-cloud-"));
    sky.moveClouds(3_600_000 / 62);
    expect(clouds[2]!.uvOffset!.x).toBeCloseTo(1 / 8, 9);
    expect(Math.abs(clouds[2]!.uvOffset!.y)).toBeLessThan(1e-9);
  });

  it("thresholds the cloud noise: no coverage is (nearly) clear sky, full coverage mostly cloud", () => {
    const alpha = (coverage: number) => {
      const pixels = cloudTexture(1, coverage, 64);
      let sum = 0;
      for (let i = 3; i < pixels.length; i += 4) sum += pixels[i]!;
      return sum / (64 * 64 * 255);
    };
    expect(alpha(0)).toBeLessThan(0.01);
    expect(alpha(1)).toBeGreaterThan(0.6);
    expect(alpha(0.5)).toBeGreaterThan(alpha(0.2));
  });
});

describe("view environment", () => {
  function setup() {
    const settings = new SettingsRegistry();
    registerApplicationSettings(settings, { platform: "linux" });
    registerViewSettings(settings);
    const calls: Record<string, unknown[][]> = {};
    const target = new Proxy({} as ViewTarget, {
      get: (_, name: string) => (...args: unknown[]) => (calls[name] ??= []).push(args),
    });
    const shared = new Map<string, unknown>();
    const environment = new ViewEnvironment({ settings, target, paintTexture: () => undefined, shared, log: () => undefined });
    return { environment, calls, shared };
  }

  it("publishes the light state and the location, and shows the sky only in 3-D", () => {
    const { environment, calls, shared } = setup();
    const properties = new Properties();
    const sky = newMap();
    sky.silentSet("backdrop", "s", "gradient");
    properties.set("envCfg", "map", { sky });
    environment.readPlan(properties);
    expect(shared.get("northAngle")).toBe(0);
    environment.apply({ kind: "3d_quarn", eye: { x: 0, y: -100, z: 50 }, forward: { x: 0, y: 1, z: 0 } });
    expect(shared.get("light")).toMatchObject({ phase: "day" });
    expect((calls["setBackdrops"]!.at(-1)![0] as unknown[]).length).toBe(1);
    expect(calls["setShadowDistance"]!.at(-1)).toEqual([0]);
    environment.apply({ kind: "3d_camera", eye: { x: 0, y: 0, z: 0 }, forward: { x: 0, y: 1, z: 0 } });
    expect(calls["setShadowDistance"]!.at(-1)).toEqual([150_000]);
    environment.apply({ kind: "2d", eye: { x: 0, y: 0, z: 1000 }, forward: { x: 0, y: 0, z: -1 } });
    expect(calls["setBackdrops"]!.at(-1)).toEqual([undefined]);
    expect(calls["setToneMapping"]!.at(-1)).toEqual(["clip", 1]);
  });
});
