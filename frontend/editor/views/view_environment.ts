// `ViewEnvironment`: what the plan's environment makes of a view. It reads the
// plan's view, location and environment records, follows the simulation
// clock, and hands the renderer of the view its sun and ambient light, lamps,
// light features, background, fog, tone mapping, shadow distance and sky
// backdrop; it publishes the light state each time the sun moves.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Properties } from "../../document/plan/properties";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { Point3Like } from "../../platform/core/vec3";
import { SpotLightSelector, type LightSet, type SpotLightRequest } from "../../render/scene/lights";
import type { RenderFeatures } from "../../render/scene/render_features";
import type { Backdrop } from "../../render/scene/renderer";
import { BackgroundFilter, backgroundColor } from "./background";
import { editorDefaults, fadedAtDrawDistance, fogState, readEnvironment, toneState, writeEnvironment, type EnvironmentSettings } from "./environment_properties";
import { LIGHT_STATE_KEY, LightStateTracker, type LightState } from "./light_state";
import { sunLighting, type SunAstronomy, type SunLighting } from "./simulated_sun";
import { readClockRecord, SimulationClock, writeClockRecord } from "./simulation_clock";
import { SkyBackdrop, type MoonView, type PlanetPosition, type StarPosition, type TexturePainter } from "./sky_dome";
import { drawDistance, modeKind, type ViewKind } from "./view_kinds";
import { viewLights } from "./view_lights";
import {
  locationContextValues,
  readLocationSettings,
  readViewSettings,
  writeLocationSettings,
  writeViewSettings,
  type LocationSettings,
  type Logger,
  type ViewSettings,
} from "./view_properties";

/** The renderer settings a view environment sets (a `SceneViewer` has them all). */
export interface ViewTarget {
  setClearColor(color: Rgba): void;
  setEnvironmentStrength(factor: number): void;
  setFog(color: Rgba, start: number, end: number): void;
  setToneMapping(operator: string, exposure: number): void;
  setLights(lights: LightSet): void;
  setFeatures(request: Partial<RenderFeatures>): void;
  setBackdrops(backdrops: Backdrop[] | undefined): void;
  setShadowDistance(distance: number): void;
}

/** Where the sky's stars, planets and moon stand at a time (the astronomy of the plan's place). */
export interface SkyBodies {
  catalogueStars: number;
  stars(timeMs: number, latitude: number, longitude: number): StarPosition[];
  planets(timeMs: number, latitude: number, longitude: number): PlanetPosition[];
  /** The moon as the sky shows it, with the way to the sun. */
  moonView(timeMs: number, latitude: number, longitude: number): MoonView;
}

export interface ViewEnvironmentOptions {
  settings: SettingsRegistry;
  target: ViewTarget;
  /** Gives the cloud textures their pixels. */
  paintTexture: TexturePainter;
  /** The shared values of the document's elements ("light", "position", "northAngle", "heightAsl"). */
  shared: Map<string, unknown>;
  astronomy?: SunAstronomy & Partial<SkyBodies>;
  /** The renderer's exposure when the plan names none. */
  defaultExposure?: number;
  largeTextures?: boolean;
  clock?: SimulationClock;
  log?: Logger;
}

export interface ViewFrame {
  kind: ViewKind;
  eye: Point3Like;
  forward: Point3Like;
  /** Lamps of elements and driven trains that want a dynamic-light slot. */
  lamps?: readonly SpotLightRequest[];
}

export class ViewEnvironment {
  env: EnvironmentSettings = editorDefaults();
  location: LocationSettings | undefined;
  planScale = 1;
  planBackground: Rgba = { r: 0.9, g: 0.9, b: 0.9, a: 1 };
  readonly clock: SimulationClock;
  private properties: Properties | undefined;
  private readonly sky: SkyBackdrop;
  private readonly background = new BackgroundFilter();
  private readonly lightState = new LightStateTracker();
  private readonly selector = new SpotLightSelector();
  private readonly log: Logger;
  private skyShown = false;

  constructor(private readonly options: ViewEnvironmentOptions) {
    this.clock = options.clock ?? new SimulationClock();
    this.sky = new SkyBackdrop(options.paintTexture);
    this.log = options.log ?? ((m, e) => console.warn(m, e ?? ""));
  }

  /** Reads the view, location and environment records of the plan (on load, after plan properties, on replace). */
  readPlan(properties: Properties): ViewSettings {
    this.properties = properties;
    this.planScale = properties.scale() > 0 ? properties.scale() : 1;
    this.planBackground = properties.backgroundColor();
    this.env = readEnvironment(properties, this.env, this.log);
    this.location = readLocationSettings(properties);
    for (const [key, value] of locationContextValues(this.location)) this.options.shared.set(key, value);
    this.background.reset();
    this.clock.restore(readClockRecord(properties));
    return readViewSettings(properties);
  }

  /** Takes the environment and location the environment window edited, with the plan's properties that now hold them. */
  adoptEdited(properties: Properties, env: EnvironmentSettings, location: LocationSettings): void {
    this.properties = properties;
    this.env = env;
    this.location = location;
    for (const [key, value] of locationContextValues(location)) this.options.shared.set(key, value);
    this.background.reset();
  }

  /** Writes the view, location and environment records (before save, publish and plan properties). */
  writePlan(properties: Properties, view: ViewSettings, annotationScale: number): void {
    writeViewSettings(properties, view, this.log);
    properties.set("scale", "f", this.planScale);
    properties.set("annotationScale", "f", annotationScale);
    if (this.location) writeLocationSettings(properties, this.location);
    writeEnvironment(properties, this.env, this.log);
    writeClockRecord(properties, this.clock.record());
  }

  /** The sun of the clock's time: simulated at the plan's place, else the stored angles. */
  sun(): SunLighting {
    const location = this.location ? { latitude: this.location.latLon.x, longitude: this.location.latLon.y } : undefined;
    return sunLighting({
      sun: this.env.sun,
      ambient: this.env.ambient3d,
      northAngleDeg: this.location?.northAngle ?? 0,
      timeMs: this.clock.time(),
      location,
      astronomy: this.options.astronomy,
    });
  }

  /** Applies everything to the target for the view of one frame; answers the light state published. */
  apply(frame: ViewFrame): LightState {
    const { target, settings } = this.options;
    const kind = modeKind(frame.kind);
    const sun = this.sun();
    const state = this.publishSun(sun);
    const simulated = this.env.sun.posMode === "simulation" && this.options.astronomy !== undefined && this.location !== undefined;
    const skyShown = this.env.sky.backdrop === "gradient";
    const background = backgroundColor({
      kind,
      planBackground: this.planBackground,
      background3d: this.env.background3d,
      skyShown,
      followsSun: simulated && this.env.sun.skyFollowsSun,
      daylight: sun.daylight,
      sunElevationDeg: sun.elevationDeg,
    });
    const changed = this.background.change(background);
    if (changed) {
      target.setClearColor(changed.color);
      target.setEnvironmentStrength(changed.ambientTint);
    }
    const limit = drawDistance(frame.kind, this.planScale);
    const fog = fadedAtDrawDistance(fogState(this.env.fog, background, this.planScale), limit);
    if (fog.active) target.setFog(fog.color, fog.start, fog.end);
    const tone = this.properties ? toneState(kind, this.properties, this.log) : { operator: kind === "2d" ? "clip" : "pbr-neutral", exposure: 1 };
    target.setToneMapping(tone.operator, tone.exposure ?? this.options.defaultExposure ?? 1);
    const lights = viewLights(settings, this.selector, { kind, sun, ambient2d: this.env.ambient2d, lamps: frame.lamps ?? [], eye: frame.eye, forward: frame.forward });
    target.setLights(lights.lights);
    target.setFeatures({ ...lights.features, fog: kind === "3d" && fog.active });
    target.setShadowDistance(limit?.distance ?? 0);
    this.applySky(kind === "3d", sun, background);
    return state;
  }

  private publishSun(sun: SunLighting): LightState {
    const state = this.lightState.update(sun.elevationDeg);
    this.options.shared.set(LIGHT_STATE_KEY, state);
    return state;
  }

  private applySky(threeD: boolean, sun: SunLighting, horizon: Rgba): void {
    const target = this.options.target;
    if (!threeD) {
      if (this.skyShown) target.setBackdrops(undefined);
      this.skyShown = false;
      return;
    }
    const backdrops = this.sky.update(this.skyInputs(sun, horizon));
    if (backdrops || !this.skyShown) {
      const shown = backdrops ?? this.sky.current();
      target.setBackdrops(shown.length > 0 ? shown : undefined);
      this.skyShown = true;
    } else this.sky.moveClouds(this.clock.time());
  }

  private skyInputs(sun: SunLighting, horizon: Rgba) {
    const astronomy = this.options.astronomy;
    const latitude = this.location?.latLon.x ?? 0;
    const longitude = this.location?.latLon.y ?? 0;
    const time = this.clock.time();
    const simulated = this.env.sun.posMode === "simulation" && astronomy !== undefined && this.location !== undefined;
    return {
      sky: this.env.sky,
      sunMode: simulated ? this.env.sun.posMode : "manual",
      horizon,
      sun: { azimuthDeg: sun.azimuthDeg, altitudeDeg: sun.elevationDeg },
      eclipse: 1 - sun.darkening,
      daylight: sun.daylight,
      northAngleDeg: this.location?.northAngle ?? 0,
      latitude,
      longitude,
      clockMs: time,
      catalogueStars: astronomy?.catalogueStars ?? 0,
      ...(simulated && astronomy?.stars ? { stars: astronomy.stars(time, latitude, longitude) } : {}),
      ...(simulated && astronomy?.planets ? { planets: astronomy.planets(time, latitude, longitude) } : {}),
      ...(simulated && astronomy?.moonView ? { moon: astronomy.moonView(time, latitude, longitude) } : {}),
      largeTextures: this.options.largeTextures ?? true,
    } as const;
  }
}
