import { describe, expect, it, vi } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { Properties } from "../../document/plan/properties";
import { BackgroundFilter, backgroundColor } from "./background";
import { editorDefaults, fogState, readEnvironment, toneState, writeEnvironment } from "./environment_properties";
import { GraphicsQualityRule, QUALITY_PRESETS, QUALITY_SETTING, registerViewSettings } from "./graphics_quality";
import { dayPhase, LightStateTracker } from "./light_state";
import { newMap } from "./property_fields";
import { dayFactor, lightDirection, sunLighting, type SunAstronomy } from "./simulated_sun";
import { clockDisplayText, readClockRecord, SimulationClock, writeClockRecord } from "./simulation_clock";
import { fitView2d, FramingMemory, orbitFrame, trackballFrame } from "./view_framing";
import { headlight } from "./view_lights";
import { drawDistance, modeKind, readFollowStyle, readViewKind, rendererKind, rendererSetting } from "./view_kinds";
import { readViewSettings, writeViewSettings } from "./view_properties";

const WHITE = { r: 1, g: 1, b: 1, a: 1 };
const quiet = () => undefined;

function registry(): SettingsRegistry {
  const r = new SettingsRegistry();
  registerApplicationSettings(r, { platform: "linux" });
  registerViewSettings(r);
  return r;
}

describe("view kinds", () => {
  it("reads unknown kinds as 2d and unknown follow styles as chase", () => {
    expect([readViewKind("3d_follow"), readViewKind("3d_flying"), readViewKind(undefined)]).toEqual(["3d_follow", "2d", "2d"]);
    expect([readFollowStyle("orbit"), readFollowStyle("tandem")]).toEqual(["orbit", "chase"]);
    expect([modeKind("2d"), modeKind("3d_trackball")]).toEqual(["2d", "3d"]);
  });

  it("limits the draw distance of the riding views only", () => {
    expect(drawDistance("3d_camera", 87)).toEqual({ distance: 150_000 / 87, fadeStart: (0.7 * 150_000) / 87 });
    expect(drawDistance("3d_follow", 0)!.distance).toBe(150_000);
    expect(drawDistance("3d_quarn", 87)).toBeUndefined();
  });

  it("picks the renderer by the setting of the view's kind, automatic for values it does not list", () => {
    expect([rendererSetting("2d"), rendererSetting("3d_follow")]).toEqual(["renderer2dKind", "renderer3dKind"]);
    expect([rendererKind("2d", "canvas-wireframe"), rendererKind("3d_quarn", "canvas-wireframe"), rendererKind("3d_camera", "webgl")]).toEqual([
      "canvas-wireframe",
      "auto-3d",
      "webgl",
    ]);
  });
});

describe("light states", () => {
  it.each([
    [10, "day"],
    [9.99, "twilight"],
    [-6, "twilight"],
    [-6.01, "night"],
    [45, "day"],
  ] as const)("the sun at %d° is %s", (elevation, phase) => expect(dayPhase(elevation)).toBe(phase));

  it("tells dawn from dusk once the elevation moved by at least 1e-4", () => {
    const tracker = new LightStateTracker();
    expect(tracker.update(-3)).toMatchObject({ twilight: true, dawn: false, dusk: false });
    expect(tracker.update(-3 + 5e-5)).toMatchObject({ dawn: false, dusk: false });
    expect(tracker.update(-2.9)).toMatchObject({ dawn: true, dusk: false });
    expect(tracker.update(-2.9 - 5e-5)).toMatchObject({ dawn: true });
    expect(tracker.update(-4)).toMatchObject({ dawn: false, dusk: true });
    expect(tracker.update(12)).toMatchObject({ day: true, dawn: false, dusk: false });
  });
});

describe("fog and tone", () => {
  it.each([
    ["on when its end is after its start", true, 20, 200, true],
    ["off when its end equals its start", true, 50, 50, false],
    ["off when its end is before its start", true, 80, 50, false],
    ["off when not enabled", false, 20, 200, false],
  ])("fog is %s", (_, enabled, start, end, active) => {
    expect(fogState({ enabled, color: undefined, start, end }, WHITE, 87).active).toBe(active);
  });

  it("turns real-world metres into model millimetres and takes the background without its own colour", () => {
    const fog = fogState({ enabled: true, color: undefined, start: 87, end: 174 }, { r: 0.1, g: 0.2, b: 0.3, a: 1 }, 87);
    expect(fog.start).toBeCloseTo(1000, 9);
    expect(fog.end).toBeCloseTo(2000, 9);
    expect(fog.color.b).toBe(0.3);
  });

  it("tone maps 2-D views with clip at exposure 1 and 3-D views by the plan", () => {
    const properties = new Properties();
    properties.set("toneCfg", "map", { operator: "reinhard", exposure: 0 });
    expect(toneState("2d", properties)).toEqual({ operator: "clip", exposure: 1 });
    expect(toneState("3d", properties)).toEqual({ operator: "reinhard", exposure: undefined });
    properties.set("toneCfg", "map", { operator: "filmic", exposure: 1.4 });
    expect(toneState("3d", properties)).toEqual({ operator: "pbr-neutral", exposure: 1.4 });
  });
});

describe("environment record", () => {
  it("shows the declared defaults for a plan without envCfg", () => {
    const env = readEnvironment(new Properties(), editorDefaults(), quiet);
    expect([env.ambient3d.intensity, env.sun.intensity, env.sun.azimuthDeg, env.fog.end, env.sky.backdrop, env.sky.starLimit]).toEqual([0.5, 0.8, 180, 200, "none", 4.5]);
  });

  it("takes the other sub-records from the defaults when the plan has only sky, and reads the older lightCfg", () => {
    const properties = new Properties();
    const sky = newMap();
    sky.silentSet("backdrop", "s", "gradient");
    sky.silentSet("cloudCoverage", "f", 0.4);
    properties.set("lightCfg", "map", { sky });
    const env = readEnvironment(properties, editorDefaults(), quiet);
    expect([env.sky.backdrop, env.sky.cloudCoverage, env.sky.cloudSeed, env.sun.intensity, env.ambient2d.intensity]).toEqual(["gradient", 0.4, 1, 0.8, 1]);
  });

  it("warns and keeps the current settings when no envCfg is declared", () => {
    class Undeclared extends Properties {
      override defaultOf() {
        return undefined;
      }
    }
    const log = vi.fn();
    const current = editorDefaults();
    expect(readEnvironment(new Undeclared(), current, log)).toBe(current);
    expect(log).toHaveBeenCalledWith("environmentSettingsFromProperties: no 'envCfg' field declared in Properties; environment settings cannot be restored");
  });

  it("writes the sun's angles only in manual mode and deletes unset colours", () => {
    const properties = new Properties();
    const env = editorDefaults();
    env.background3d = { r: 0.2, g: 0.3, b: 0.4, a: 1 };
    env.sun.azimuthDeg = 95;
    writeEnvironment(properties, env, quiet);
    expect(properties.get("envCfg", "map")!.get("sun", "map")!.get("azimuthDeg", "f")).toBe(95);
    const simulated = editorDefaults();
    simulated.sun.posMode = "simulation";
    simulated.sun.azimuthDeg = 12;
    writeEnvironment(properties, simulated, quiet);
    const stored = properties.get("envCfg", "map")!;
    expect([stored.has("background3d"), stored.get("sun", "map")!.get("azimuthDeg", "f"), stored.get("sun", "map")!.get("posMode", "s")]).toEqual([false, 95, "simulation"]);
    const read = readEnvironment(properties, editorDefaults(), quiet);
    expect([read.sun.posMode, read.sun.azimuthDeg]).toEqual(["simulation", 180]);
  });
});

describe("view record", () => {
  it("reads the camera from the older camera.pose and writes the record back", () => {
    const properties = new Properties();
    const camera = newMap();
    const pose = new Pose(new Vec3(1, 2, 3), new Vec3(0, 1, 0), new Vec3(0, 0, 1));
    camera.silentSet("pose", "pose", pose);
    properties.set("viewCfg", "map", { mode: "3d_orbitless", camera });
    const view = readViewSettings(properties);
    expect([view.mode, view.camera?.position.y, view.followStyle]).toEqual(["2d", 2, "chase"]);
    writeViewSettings(properties, { ...view, mode: "3d_follow", followStyle: "trackside", ride: "train-7" });
    expect(readViewSettings(properties)).toMatchObject({ mode: "3d_follow", followStyle: "trackside", ride: "train-7" });
    expect(readViewSettings(properties).camera?.position.z).toBe(3);
  });
});

describe("graphics quality", () => {
  it("writes a newly chosen preset and stores the settings", () => {
    const settings = registry();
    const store = vi.fn();
    const rule = new GraphicsQualityRule(settings, store);
    settings.setSingleSelect(QUALITY_SETTING, "low");
    rule.settingsChanged();
    expect([settings.getBoolean("render3dDirectionalShadow"), settings.getSingleSelect("render3dDynamicLights"), settings.getSingleSelect("quarn.vehicleDetail")]).toEqual([
      false,
      "1",
      "simple",
    ]);
    expect(store).toHaveBeenCalledTimes(1);
  });

  it.each(Object.keys(QUALITY_PRESETS.high))("switches to custom when %s is changed while high is chosen", (key) => {
    const settings = registry();
    const rule = new GraphicsQualityRule(settings, quiet);
    settings.setSingleSelect(QUALITY_SETTING, "medium");
    rule.settingsChanged();
    settings.setSingleSelect(QUALITY_SETTING, "high");
    rule.settingsChanged();
    const value = QUALITY_PRESETS.high[key as keyof typeof QUALITY_PRESETS.high];
    if (typeof value === "boolean") settings.setBoolean(key, !value);
    else settings.setSingleSelect(key, key === "quarn.vehicleDetail" ? "detailed" : key === "render3dDynamicLights" ? "8" : "4096");
    rule.settingsChanged();
    expect(settings.getSingleSelect(QUALITY_SETTING)).toBe("custom");
    rule.settingsChanged();
    expect(settings.getSingleSelect(QUALITY_SETTING)).toBe("custom");
  });
});

describe("framing", () => {
  it("looks at the centre from twice the largest extent, 30° up", () => {
    const frame = orbitFrame(Box3.of([new Vec3(0, 0, 0), new Vec3(2000, 1000, 100)]));
    expect([frame.target, frame.radius, frame.height]).toEqual([new Vec3(1000, 500, 50), 4000, 4000 * Math.tan(Math.PI / 6)]);
  });

  it("keeps the trackball's height and fits the page in 2-D when the plan is empty, keeping the overlay strip free", () => {
    const bounds = Box3.of([new Vec3(0, 0, 0), new Vec3(100, 100, 0)]);
    expect(trackballFrame(bounds, 77).height).toBe(77);
    const page = Box3.of([new Vec3(0, 0, 0), new Vec3(420, 297, 0)]);
    const fit = fitView2d(new Box3(), page, 900, 600, 500);
    expect(fit.zoom).toBeCloseTo(Math.min((900 - 10) / 420, (600 - 10 - 300) / 297), 9);
    expect(fit.pose.position.x).toBe(210);
  });

  it("frames 3d_quarn once per plan unless asked", () => {
    const memory = new FramingMemory();
    expect([memory.shouldFrame("3d_quarn"), memory.shouldFrame("3d_quarn"), memory.shouldFrame("3d_quarn", true), memory.shouldFrame("2d")]).toEqual([true, false, true, false]);
    memory.reset();
    expect(memory.shouldFrame("3d_quarn")).toBe(true);
  });
});

describe("simulated sun", () => {
  const astronomy = (altitude: number, eclipse = 0, moonAltitude = 30): SunAstronomy => ({
    sun: () => ({ azimuthDeg: 200, altitudeDeg: altitude }),
    solarEclipse: () => eclipse,
    moon: () => ({ azimuthDeg: 90, altitudeDeg: moonAltitude, illuminatedFraction: 0.5, distanceKm: 384_400 }),
  });
  const inputs = (altitude: number, mode: "manual" | "simulation" = "simulation", eclipse = 0) => {
    const env = editorDefaults();
    env.sun.posMode = mode;
    env.sun.moonEnabled = true;
    return { sun: env.sun, ambient: { intensity: 0.4, color: WHITE }, northAngleDeg: 0, timeMs: 0, location: { latitude: 47, longitude: 7 }, astronomy: astronomy(altitude, eclipse) };
  };

  it("keeps the stored values in manual mode", () => {
    const sun = sunLighting(inputs(-30, "manual"));
    expect([sun.elevationDeg, sun.intensity, sun.ambient.intensity, sun.darkening, sun.moonlight]).toEqual([60, 0.5, 0.4, 1, false]);
  });

  it("dims, warms and follows with the ambient light as the sun sinks", () => {
    const noon = sunLighting(inputs(40));
    const low = sunLighting(inputs(2));
    expect([noon.intensity, noon.daylight, noon.ambient.intensity]).toEqual([0.5, 1, 0.4]);
    expect(low.intensity).toBeCloseTo(0.5 * dayFactor(2), 9);
    expect(low.color.b).toBeLessThan(noon.color.b);
    expect(low.ambient.intensity).toBeLessThan(0.4);
  });

  it("turns into moonlight at night and darkens in a deep eclipse", () => {
    const night = sunLighting(inputs(-20));
    expect([night.moonlight, night.intensity]).toEqual([true, 0.5 * 0.3 * 0.5 * 1 * 1]);
    expect(night.direction.x).toBeLessThan(0);
    const eclipse = sunLighting(inputs(40, "simulation", 1));
    expect(eclipse.intensity).toBe(0);
    expect(eclipse.darkening).toBeCloseTo(0, 12);
    expect(eclipse.daylight).toBeCloseTo(0, 12);
  });

  it("shines from the azimuth turned by the north angle, never from below the horizon", () => {
    const south = lightDirection(180, 30, 0);
    expect(south.y).toBeGreaterThan(0);
    expect(lightDirection(180, 30, 90).x).toBeCloseTo(Math.cos(Math.PI / 6), 9);
    expect(lightDirection(0, -20, 0).z).toBeCloseTo(0, 12);
  });
});

describe("headlights", () => {
  it("reach 60,000 / plan scale with intensity 4, the ridden train's first", () => {
    const ridden = headlight({ x: 0, y: 0, z: 5 }, { x: 1, y: 0, z: 0 }, 87, true);
    expect([ridden.light.range, ridden.light.intensity, ridden.priority, headlight({ x: 0, y: 0, z: 5 }, { x: 1, y: 0, z: 0 }, 87, false).priority]).toEqual([
      60_000 / 87,
      4,
      "high",
      "normal",
    ]);
  });
});

describe("background", () => {
  const base = { planBackground: { r: 0.9, g: 0.9, b: 0.9, a: 1 }, background3d: undefined, skyShown: false, followsSun: false, daylight: 1, sunElevationDeg: 40 };

  it.each([
    ["2-D: the plan's background", { ...base, kind: "2d" as const, background3d: { r: 0, g: 0, b: 0, a: 1 } }, 0.9],
    ["3-D: the 3-D background", { ...base, kind: "3d" as const, background3d: { r: 0.5, g: 0.5, b: 0.5, a: 1 } }, 0.5],
    ["3-D with a sky: sky blue", { ...base, kind: "3d" as const, skyShown: true }, 0x9c / 255],
    ["3-D without a sky: the plan's background", { ...base, kind: "3d" as const }, 0.9],
  ])("%s", (_, inputs, red) => expect(backgroundColor(inputs).r).toBeCloseTo(red, 9));

  it("follows the sun to the night sky and passes on only changes at 8 levels per channel", () => {
    const night = backgroundColor({ ...base, kind: "3d", skyShown: true, followsSun: true, daylight: 0, sunElevationDeg: -30 });
    expect(night.b).toBeCloseTo(0x26 / 255, 9);
    const filter = new BackgroundFilter();
    expect(filter.change(night)).toBeDefined();
    expect(filter.change({ ...night, b: night.b + 0.01 })).toBeUndefined();
    expect(filter.change({ ...night, b: 0.9 })!.ambientTint).toBeGreaterThan(0);
  });
});

describe("simulation clock", () => {
  it("runs from the current time, capping frame intervals at 200 ms, and stops", () => {
    let now = 1_000_000;
    const clock = new SimulationClock(() => now);
    expect(clock.time()).toBe(now);
    clock.start();
    clock.speed = 60;
    clock.advance(1000);
    expect(clock.time()).toBe(1_000_000 + 200 * 60);
    clock.stop();
    clock.advance(100);
    now += 5000;
    expect(clock.time()).toBe(1_000_000 + 200 * 60);
    clock.setMode("realtime");
    expect([clock.time(), clock.record().timeMs]).toEqual([now, undefined]);
  });

  it("is stored in the plan and restored from it, with lenient reading", () => {
    const properties = new Properties();
    expect(readClockRecord(properties)).toEqual({ mode: "realtime", speed: 1, timeMs: undefined, running: false });
    writeClockRecord(properties, { mode: "running", speed: 30, timeMs: 1_700_000_000_000, running: true });
    const clock = new SimulationClock(() => 5);
    clock.restore(readClockRecord(properties));
    expect(clock.record()).toEqual({ mode: "running", speed: 30, timeMs: 1_700_000_000_000, running: true });
    writeClockRecord(properties, { mode: "realtime", speed: 2, timeMs: 99, running: false });
    expect(properties.get("animationCfg", "map")!.get("timeMs", "f")).toBeUndefined();
    const odd = newMap();
    odd.silentSet("clockMode", "s", "sometimes");
    odd.silentSet("speed", "f", -3);
    odd.silentSet("running", "s", "true");
    properties.set("animationCfg", "map", odd);
    expect(readClockRecord(properties)).toEqual({ mode: "realtime", speed: 1, timeMs: undefined, running: false });
  });

  it("shows the time, the date on its own line when not today, and the speed", () => {
    const day = new Date(2024, 5, 1, 12, 30, 5).getTime();
    const running = { mode: "running" as const, speed: 10, timeMs: day, running: true };
    expect(clockDisplayText(running, day, day, "en-GB")).toBe("12:30:05 ×10");
    expect(clockDisplayText({ ...running, speed: 1 }, day + 86_400_000, day, "en-GB")).toBe("02/06/2024\n12:30:05");
    expect(clockDisplayText({ ...running, running: false }, day, day, "en-GB")).toBe("");
  });
});

describe("view record round trip of the location", () => {
  it("keeps latitude, longitude and north angle", async () => {
    const { readLocationSettings, writeLocationSettings } = await import("./view_properties");
    const properties = new Properties();
    writeLocationSettings(properties, { latLon: new Vec2(60.1, 24.9), northAngle: 12, heightAsl: 20 });
    expect(readLocationSettings(properties)).toEqual({ latLon: new Vec2(60.1, 24.9), northAngle: 12, heightAsl: 20 });
  });
});
