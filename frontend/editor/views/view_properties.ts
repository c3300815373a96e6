// The plan's view, grid and location records: "viewCfg" (kind, orthographic
// zoom, camera, orbit framing, ridden object, follow style), "gridCfg" and
// "locationCfg", read when a plan is loaded and written before it is saved.
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Properties } from "../../document/plan/properties";
import { booleanField, editableMap, mapField, newMap, numberField, vec2Field, vec3Field } from "./property_fields";
import { readFollowStyle, readViewKind, type FollowStyle, type ViewKind } from "./view_kinds";

export interface OrbitFraming {
  target: Vec3;
  height: number;
  radius: number;
  angle: number;
}

export interface ViewSettings {
  mode: ViewKind;
  ortho: { enabled: boolean; scale: number };
  camera: Pose | undefined;
  lookAt: OrbitFraming | undefined;
  ride: string | undefined;
  followStyle: FollowStyle;
}

export interface GridSettings {
  dx: number;
  dy: number;
  locked: boolean;
}

export interface LocationSettings {
  /** Latitude and longitude in degrees. */
  latLon: Vec2;
  northAngle: number;
  /** Metres above sea level. */
  heightAsl: number;
}

export type Logger = (message: string, error?: unknown) => void;
const warnToConsole: Logger = (message, error) => (error === undefined ? console.warn(message) : console.warn(message, error));

export function defaultViewSettings(): ViewSettings {
  return { mode: "2d", ortho: { enabled: true, scale: 1 }, camera: undefined, lookAt: undefined, ride: undefined, followStyle: "chase" };
}

/** The "viewCfg" record; the camera also from the older "camera"."pose". */
export function readViewSettings(properties: Properties): ViewSettings {
  const map = properties.valueOrDefault("viewCfg", "map");
  const defaults = defaultViewSettings();
  const ortho = mapField(map, "ortho");
  const lookAt = mapField(map, "lookAt");
  const camera = map?.get("camera", "pose") ?? mapField(map, "camera")?.get("pose", "pose");
  const ride = map?.get("ride", "s");
  return {
    mode: readViewKind(map?.get("mode", "s")),
    ortho: { enabled: booleanField(ortho, "enabled", defaults.ortho.enabled), scale: numberField(ortho, "scale", defaults.ortho.scale) },
    camera,
    lookAt: lookAt
      ? {
          target: vec3Field(lookAt, "target") ?? new Vec3(),
          height: numberField(lookAt, "height", 0),
          radius: numberField(lookAt, "radius", 0),
          angle: numberField(lookAt, "angle", 0),
        }
      : undefined,
    ride: ride === "" ? undefined : ride,
    followStyle: readFollowStyle(map?.get("followStyle", "s")),
  };
}

export function writeViewSettings(properties: Properties, view: ViewSettings, log: Logger = warnToConsole): void {
  try {
    const map = editableMap(properties.get("viewCfg", "map"));
    map.silentSet("mode", "s", view.mode);
    const ortho = newMap();
    ortho.silentSet("enabled", "b", view.ortho.enabled);
    ortho.silentSet("scale", "f", view.ortho.scale);
    map.silentSet("ortho", "map", ortho);
    if (view.camera) map.silentSet("camera", "pose", view.camera);
    if (view.lookAt) {
      const lookAt = newMap();
      lookAt.silentSet("target", "v3", view.lookAt.target);
      lookAt.silentSet("height", "f", view.lookAt.height);
      lookAt.silentSet("radius", "f", view.lookAt.radius);
      lookAt.silentSet("angle", "f", view.lookAt.angle);
      map.silentSet("lookAt", "map", lookAt);
    }
    if (view.ride !== undefined) map.silentSet("ride", "s", view.ride);
    else map.delete("ride");
    map.silentSet("followStyle", "s", view.followStyle);
    properties.set("viewCfg", "map", map);
  } catch (error) {
    log("viewSettingsToProperties failed", error);
  }
}

export function readGridSettings(properties: Properties, log: Logger = warnToConsole): GridSettings | undefined {
  try {
    const map = properties.valueOrDefault("gridCfg", "map");
    return { dx: numberField(map, "dx", 100), dy: numberField(map, "dy", 100), locked: booleanField(map, "locked", false) };
  } catch (error) {
    log("gridSettingsFromProperties failed", error);
    return undefined;
  }
}

export function writeGridSettings(properties: Properties, grid: GridSettings, log: Logger = warnToConsole): void {
  try {
    const map = editableMap(properties.get("gridCfg", "map"));
    map.silentSet("dx", "f", grid.dx);
    map.silentSet("dy", "f", grid.dy);
    map.silentSet("locked", "b", grid.locked);
    properties.set("gridCfg", "map", map);
  } catch (error) {
    log("gridSettingsToProperties failed", error);
  }
}

export function readLocationSettings(properties: Properties): LocationSettings {
  const map = properties.valueOrDefault("locationCfg", "map");
  return {
    latLon: vec2Field(map, "latLon") ?? new Vec2(46.94769, 7.449972),
    northAngle: numberField(map, "northAngle", 0),
    heightAsl: numberField(map, "heightAsl", 0),
  };
}

export function writeLocationSettings(properties: Properties, location: LocationSettings): void {
  const map = editableMap(properties.get("locationCfg", "map"));
  map.silentSet("latLon", "v2", location.latLon);
  map.silentSet("northAngle", "f", location.northAngle);
  map.silentSet("heightAsl", "f", location.heightAsl);
  properties.set("locationCfg", "map", map);
}

/** The location as the element context's values "position", "northAngle" and "heightAsl". */
export function locationContextValues(location: LocationSettings): [string, unknown][] {
  return [
    ["position", location.latLon],
    ["northAngle", location.northAngle],
    ["heightAsl", location.heightAsl],
  ];
}
