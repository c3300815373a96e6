// The plan's environment record "envCfg" (read also from the older "lightCfg"):
// ambient light of the 2-D and 3-D views, the 3-D background, the sun, the sky
// and fog, with the editor's defaults; and the tone mapping record "toneCfg".
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Properties } from "../../document/plan/properties";
import type { ParameterSet } from "../../document/properties/parameter_set";
import { toneMappingName, type ToneMappingName } from "../../render/scene/render_features";
import { booleanField, colorField, editableMap, mapField, newMap, numberField, textField } from "./property_fields";
import type { Logger } from "./view_properties";
import type { DrawDistance, ModeKind } from "./view_kinds";

export interface AmbientSetting {
  intensity: number;
  color: Rgba;
}

export type SunMode = "manual" | "simulation";

export interface SunSetting {
  posMode: SunMode;
  azimuthDeg: number;
  elevationDeg: number;
  intensity: number;
  color: Rgba;
  moonEnabled: boolean;
  moonFollowsPhase: boolean;
  skyFollowsSun: boolean;
  ambientFollowsSun: boolean;
}

export interface SkySetting {
  backdrop: "none" | "gradient";
  ground: boolean;
  groundColor: Rgba | undefined;
  starLimit: number;
  smoothAstronomy: boolean;
  cloudCoverage: number;
  cloudSeed: number;
  /** Degrees. */
  cloudWindFrom: number;
  sun: boolean;
  moon: boolean;
  planets: boolean;
  stars: boolean;
}

export interface FogSetting {
  enabled: boolean;
  color: Rgba | undefined;
  /** Real-world metres. */
  start: number;
  end: number;
}

export interface EnvironmentSettings {
  ambient2d: AmbientSetting;
  ambient3d: AmbientSetting;
  background3d: Rgba | undefined;
  sun: SunSetting;
  sky: SkySetting;
  fog: FogSetting;
}

const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

/** The editor's environment before a plan is read. */
export function editorDefaults(): EnvironmentSettings {
  return {
    ambient2d: { intensity: 1, color: { ...WHITE } },
    ambient3d: { intensity: 0.4, color: { ...WHITE } },
    background3d: undefined,
    sun: {
      posMode: "manual",
      azimuthDeg: 180,
      elevationDeg: 60,
      intensity: 0.5,
      color: { ...WHITE },
      moonEnabled: false,
      moonFollowsPhase: true,
      skyFollowsSun: true,
      ambientFollowsSun: true,
    },
    sky: {
      backdrop: "none",
      ground: false,
      groundColor: undefined,
      starLimit: 4.5,
      smoothAstronomy: false,
      cloudCoverage: 0,
      cloudSeed: 1,
      cloudWindFrom: 270,
      sun: true,
      moon: true,
      planets: true,
      stars: true,
    },
    fog: { enabled: false, color: undefined, start: 20, end: 200 },
  };
}

const NO_DECLARATION = "environmentSettingsFromProperties: no 'envCfg' field declared in Properties; environment settings cannot be restored";

function ambientOf(map: ParameterSet | undefined, current: AmbientSetting): AmbientSetting {
  return { intensity: numberField(map, "intensity", current.intensity), color: colorField(map, "color") ?? { ...current.color } };
}

function sunOf(map: ParameterSet | undefined, current: SunSetting): SunSetting {
  const posMode = textField(map, "posMode", current.posMode) === "simulation" ? "simulation" : "manual";
  return {
    posMode,
    azimuthDeg: posMode === "manual" ? numberField(map, "azimuthDeg", current.azimuthDeg) : current.azimuthDeg,
    elevationDeg: posMode === "manual" ? numberField(map, "elevationDeg", current.elevationDeg) : current.elevationDeg,
    intensity: numberField(map, "intensity", current.intensity),
    color: colorField(map, "color") ?? { ...current.color },
    moonEnabled: booleanField(map, "moonEnabled", current.moonEnabled),
    moonFollowsPhase: booleanField(map, "moonFollowsPhase", current.moonFollowsPhase),
    skyFollowsSun: booleanField(map, "skyFollowsSun", current.skyFollowsSun),
    ambientFollowsSun: booleanField(map, "ambientFollowsSun", current.ambientFollowsSun),
  };
}

function skyOf(map: ParameterSet | undefined, d: SkySetting): SkySetting {
  return {
    backdrop: textField(map, "backdrop", d.backdrop) === "gradient" ? "gradient" : "none",
    ground: booleanField(map, "ground", d.ground),
    groundColor: colorField(map, "groundColor"),
    starLimit: numberField(map, "starLimit", d.starLimit),
    smoothAstronomy: booleanField(map, "smoothAstronomy", d.smoothAstronomy),
    cloudCoverage: numberField(map, "cloudCoverage", d.cloudCoverage),
    cloudSeed: numberField(map, "cloudSeed", d.cloudSeed),
    cloudWindFrom: numberField(map, "cloudWindFrom", d.cloudWindFrom),
    sun: booleanField(map, "sun", d.sun),
    moon: booleanField(map, "moon", d.moon),
    planets: booleanField(map, "planets", d.planets),
    stars: booleanField(map, "stars", d.stars),
  };
}

function fogOf(map: ParameterSet | undefined, d: FogSetting): FogSetting {
  return {
    enabled: booleanField(map, "enabled", d.enabled),
    color: colorField(map, "color"),
    start: numberField(map, "start", d.start),
    end: numberField(map, "end", d.end),
  };
}

/**
 * The plan's environment: "envCfg", else "lightCfg", else the declared default;
 * every sub-record the plan lacks comes from the declared default, every field from
 * the current settings. A failure keeps the current settings.
 */
export function readEnvironment(properties: Properties, current: EnvironmentSettings = editorDefaults(), log: Logger = (m, e) => console.warn(m, e ?? "")): EnvironmentSettings {
  try {
    const declared = properties.defaultOf("envCfg", "map");
    if (!declared) {
      log(NO_DECLARATION);
      return current;
    }
    const stored = properties.get("envCfg", "map") ?? properties.get("lightCfg", "map");
    const record = (key: string) => mapField(stored, key) ?? mapField(declared, key);
    return {
      ambient2d: ambientOf(record("ambient2d"), current.ambient2d),
      ambient3d: ambientOf(record("ambient3d"), current.ambient3d),
      background3d: colorField(stored ?? declared, "background3d"),
      sun: sunOf(record("sun"), current.sun),
      sky: skyOf(record("sky"), editorDefaults().sky),
      fog: fogOf(record("fog"), current.fog),
    };
  } catch (error) {
    log("environmentSettingsFromProperties failed", error);
    return current;
  }
}

function ambientMap(ambient: AmbientSetting): ParameterSet {
  const map = newMap();
  map.silentSet("intensity", "f", ambient.intensity);
  map.silentSet("color", "color", ambient.color);
  return map;
}

/** Writes "envCfg"; the sun's angles only in "manual"; an unset background or ground colour is deleted. */
export function writeEnvironment(properties: Properties, env: EnvironmentSettings, log: Logger = (m, e) => console.warn(m, e ?? "")): void {
  try {
    const map = editableMap(properties.get("envCfg", "map"));
    map.silentSet("ambient2d", "map", ambientMap(env.ambient2d));
    map.silentSet("ambient3d", "map", ambientMap(env.ambient3d));
    if (env.background3d) map.silentSet("background3d", "color", env.background3d);
    else map.delete("background3d");
    const sun = editableMap(mapField(map, "sun"));
    sun.silentSet("posMode", "s", env.sun.posMode);
    if (env.sun.posMode === "manual") {
      sun.silentSet("azimuthDeg", "f", env.sun.azimuthDeg);
      sun.silentSet("elevationDeg", "f", env.sun.elevationDeg);
    }
    sun.silentSet("intensity", "f", env.sun.intensity);
    sun.silentSet("color", "color", env.sun.color);
    for (const flag of ["moonEnabled", "moonFollowsPhase", "skyFollowsSun", "ambientFollowsSun"] as const) sun.silentSet(flag, "b", env.sun[flag]);
    map.silentSet("sun", "map", sun);
    const sky = newMap();
    const s = env.sky;
    sky.silentSet("backdrop", "s", s.backdrop);
    sky.silentSet("ground", "b", s.ground);
    if (s.groundColor) sky.silentSet("groundColor", "color", s.groundColor);
    for (const key of ["starLimit", "cloudCoverage", "cloudSeed", "cloudWindFrom"] as const) sky.silentSet(key, "f", s[key]);
    for (const key of ["smoothAstronomy", "sun", "moon", "planets", "stars"] as const) sky.silentSet(key, "b", s[key]);
    map.silentSet("sky", "map", sky);
    const fog = newMap();
    fog.silentSet("enabled", "b", env.fog.enabled);
    if (env.fog.color) fog.silentSet("color", "color", env.fog.color);
    fog.silentSet("start", "f", env.fog.start);
    fog.silentSet("end", "f", env.fog.end);
    map.silentSet("fog", "map", fog);
    properties.set("envCfg", "map", map);
  } catch (error) {
    log("environmentSettingsToProperties failed", error);
  }
}

export interface FogState {
  active: boolean;
  color: Rgba;
  /** Model millimetres. */
  start: number;
  end: number;
}

/**
 * The riding views' draw distance as fog: the scene fades into the fog colour (the
 * background without fog) from 70 % of the distance and is gone at the distance;
 * a nearer fog of the plan stays as it is. No draw distance: the fog unchanged.
 */
export function fadedAtDrawDistance(fog: FogState, limit: DrawDistance | undefined): FogState {
  if (limit === undefined || (fog.active && fog.end <= limit.distance)) return fog;
  return { active: true, color: fog.color, start: fog.active ? Math.min(fog.start, limit.fadeStart) : limit.fadeStart, end: limit.distance };
}

/** Fog is on when enabled and its end is after its start; metres become model millimetres (x 1000 / scale). */
export function fogState(fog: FogSetting, background: Rgba, planScale: number): FogState {
  const toModel = 1000 / (planScale > 0 ? planScale : 1);
  return { active: fog.enabled && fog.end > fog.start, color: fog.color ?? { ...background }, start: fog.start * toModel, end: fog.end * toModel };
}

export interface ToneState {
  operator: ToneMappingName;
  /** None: the renderer's default. */
  exposure: number | undefined;
}

/** "clip" with exposure 1 in 2-D; in 3-D the "toneCfg" operator by name and its exposure when above 0. */
export function toneState(kind: ModeKind, properties: Properties, log: Logger = (m, e) => console.warn(m, e ?? "")): ToneState {
  if (kind === "2d") return { operator: "clip", exposure: 1 };
  try {
    const map = properties.valueOrDefault("toneCfg", "map");
    const exposure = numberField(map, "exposure", 0);
    return { operator: toneMappingName(textField(map, "operator", "pbr-neutral")), exposure: exposure > 0 ? exposure : undefined };
  } catch (error) {
    log("toneMappingFromProperties failed", error);
    return { operator: "pbr-neutral", exposure: undefined };
  }
}
