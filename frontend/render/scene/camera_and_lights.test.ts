import { describe, expect, it, vi } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import { cameraState, projectPoint, screenRay, shadowFadeRange } from "./camera";
import { AMBIENT, LightSet, makeSpotLight, packSpotLights, SpotLightSelector, type SpotLightRequest } from "./lights";
import { coneShadowOwner, DEFAULT_FEATURES, effectiveFeatures, toneMappingName, toneMappingOperator } from "./render_features";
import { Renderer } from "./renderer";

const pose = (eye: Vec3, target = new Vec3()) => ({ position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) });
const settings = { width: 400, height: 300, orthographic: false, zoom: 1, fieldOfView: 45 };

describe("camera mathematics", () => {
  it("an empty scene renders with near 1 model unit and far 10", () => {
    const state = cameraState(pose(new Vec3(0, -100, 50)), settings, new Box3());
    expect([state.near, state.far, state.sceneScale]).toEqual([1, 10, 1]);
  });

  it("scales the scene by 1 / (10 m) and reaches past the farthest corner", () => {
    const extent = Box3.of([new Vec3(-50, -20, 0), new Vec3(30, 20, 10)]);
    const state = cameraState(pose(new Vec3(0, -200, 0)), settings, extent);
    expect(state.sceneScale).toBe(1 / 500);
    expect(state.far).toBeCloseTo(220 + 40, 6);
  });

  it("projects the looked-at point to the canvas centre and casts the ray back through it", () => {
    const extent = Box3.of([new Vec3(-10, -10, -10), new Vec3(10, 10, 10)]);
    const state = cameraState(pose(new Vec3(120, -80, 60), new Vec3(5, 5, 0)), settings, extent);
    const centre = projectPoint(state, new Vec3(5, 5, 0));
    expect([centre.x, centre.y]).toEqual([expect.closeTo(200, 6), expect.closeTo(150, 6)]);
    const ray = screenRay(state, 200, 150);
    expect(ray.direction.dot(new Vec3(5, 5, 0).sub(new Vec3(120, -80, 60)).normalize())).toBeCloseTo(1, 9);
    const p = new Vec3(3, -4, 2);
    const at = projectPoint(state, p);
    const through = screenRay(state, at.x, at.y);
    expect(p.sub(through.origin).cross(through.direction).length()).toBeLessThan(1e-6);
  });

  it("orthographic views map zoom pixels per model unit and cast rays straight down from high above", () => {
    const state = cameraState({ position: new Vec3(0, 0, 100), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) }, { ...settings, orthographic: true, zoom: 2 }, new Box3());
    expect(projectPoint(state, new Vec3(10, 5, 0))).toEqual(expect.objectContaining({ x: expect.closeTo(220, 9), y: expect.closeTo(160, 9) }));
    const ray = screenRay(state, 220, 160);
    expect([ray.origin.x, ray.origin.y, ray.origin.z >= 10100, ray.direction.z]).toEqual([expect.closeTo(10, 9), expect.closeTo(5, 9), true, -1]);
  });

  it("fades sun shadows only for a finite distance in perspective views", () => {
    expect([shadowFadeRange(1000, false), shadowFadeRange(0, false), shadowFadeRange(1000, true)]).toEqual([[700, 1000], [0, 0], [0, 0]]);
  });
});

describe("lights", () => {
  it("has defaults for the ambient light, the point light colour and the sun", () => {
    const set = new LightSet();
    expect([set.ambient().intensity, set.pointLight(), set.pointLightOrDefault().position, set.sun().direction!.x]).toEqual([
      0.5, undefined, new Vec3(100, 100, 1000), expect.closeTo(-1 / Math.sqrt(3), 9),
    ]);
    const spot = makeSpotLight(new Vec3(), new Vec3(0, 0, -2), 100);
    const replaced = new LightSet([{ type: AMBIENT, intensity: 1, color: { r: 1, g: 1, b: 1, a: 1 } }, spot]).withSpotLights([]);
    expect([replaced.lights.length, spot.innerAngle, spot.outerAngle, spot.direction!.z]).toEqual([1, 12, 25, -1]);
  });

  const request = (x: number, priority: SpotLightRequest["priority"] = "normal", mayCastShadow = true): SpotLightRequest => ({
    light: makeSpotLight(new Vec3(x, 0, 0), new Vec3(0, 0, -1), 10),
    priority,
    mayCastShadow,
  });

  it("chooses the nearest spot lights, behind the camera counting up to four times farther", () => {
    const selector = new SpotLightSelector();
    const ahead = request(100);
    const behind = request(-60);
    const near = request(20);
    const chosen = selector.select([ahead, behind, near], 2, new Vec3(), new Vec3(1, 0, 0), false);
    expect(chosen).toEqual([near.light, ahead.light]);
    expect(selector.select([ahead, behind], 0, new Vec3(), new Vec3(1, 0, 0), false)).toEqual([]);
  });

  it("puts priority first, keeps last frame's choice by a 10 % margin and moves a shadow caster to the front", () => {
    const selector = new SpotLightSelector();
    const a = request(100);
    const b = request(104);
    expect(selector.select([a, b], 1, new Vec3(), new Vec3(1, 0, 0), false)).toEqual([a.light]);
    a.light.position = new Vec3(107, 0, 0);
    expect(selector.select([a, b], 1, new Vec3(), new Vec3(1, 0, 0), false)).toEqual([a.light]);
    const high = request(900, "high", false);
    const caster = { ...request(200), shadowIntensity: 3 };
    const chosen = selector.select([request(50, "low"), caster, high], 3, new Vec3(), new Vec3(1, 0, 0), true);
    expect([chosen[0]!.intensity, chosen[1], chosen.length]).toEqual([3, high.light, 3]);
  });

  it("packs three vec4 per light with the colour transform and the cone width", () => {
    const out = new Float32Array(24);
    const spot = { ...makeSpotLight(new Vec3(1, 2, 3), new Vec3(0, 0, -1), 50, 2, { r: 0.5, g: 1, b: 0, a: 1 }), innerAngle: 0, outerAngle: 60 };
    expect(packSpotLights([spot, spot, spot], 2, out, (c) => c * c)).toBe(2);
    expect(Array.from(out.subarray(0, 12))).toEqual([1, 2, 3, 50, 0.5, 2, 0, expect.closeTo(2, 5), 0, 0, -1, expect.closeTo(0.5, 6)]);
  });
});

describe("features", () => {
  it("clamps dynamicLights to the back end and switches off unsupported features, logging each", () => {
    const warn = vi.fn();
    const features = effectiveFeatures(DEFAULT_FEATURES, { dynamicLights: 8, fog: true, spotShadow: true }, { maxDynamicLights: 2, spotShadow: false }, "WebGlRenderer", warn);
    expect([features.dynamicLights, features.fog, features.spotShadow, features.directionalLight]).toEqual([2, true, false, true]);
    expect(warn.mock.calls.map((c) => c[0])).toEqual([
      "[WebGlRenderer] capability 'spotShadow' requested but not supported by this backend; disabled.",
      "[WebGlRenderer] capability 'dynamicLights' requested 8 but this backend can do 2.",
    ]);
  });

  it("gives the cone shadow map to the first spot light, else the point light", () => {
    const spots = new LightSet([makeSpotLight(new Vec3(), new Vec3(0, 0, -1), 10)]);
    const on = { ...DEFAULT_FEATURES, spotShadow: true, dynamicLights: 2, pointLight: true, pointLightShadow: true };
    expect([coneShadowOwner(on, spots), coneShadowOwner(on, new LightSet()), coneShadowOwner(DEFAULT_FEATURES, spots)]).toEqual(["spot", "point", "none"]);
  });

  it("reads unknown tone mapping names as pbr-neutral", () => {
    expect(["clip", "reinhard", "aces", ""].map((n) => [toneMappingName(n), toneMappingOperator(n)])).toEqual([
      ["clip", 0], ["reinhard", 2], ["pbr-neutral", 1], ["pbr-neutral", 1],
    ]);
  });

  it("the null renderer refuses shadow map sizes that are not powers of two from 256 to 16384", () => {
    const renderer = new Renderer();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    renderer.setDirectionalShadowMapSize(3000, true);
    renderer.setConeShadowMapSize(1024, false);
    expect(renderer.shadowMapSizes).toEqual({ directional: { main: 2048, other: 2048 }, cone: { main: 512, other: 1024 } });
    expect(warn).toHaveBeenCalledWith("Unsupported shadow map size:", 3000);
    warn.mockRestore();
    renderer.setFog({ r: 1, g: 1, b: 1, a: 1 }, 50, 20);
    expect([renderer.fog.end, renderer.rendererName, renderer.dynamicLightCount]).toEqual([51, "null-renderer", 0]);
  });
});
