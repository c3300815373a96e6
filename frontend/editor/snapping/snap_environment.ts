// What snapping works with: the snap settings of the moment, the plan's
// elements at the edit level, guidelines, the grid, the pointer ray and the
// conversion to screen pixels. Distances on screen are device pixels.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { Point3Like } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { ElementKinds } from "../core/element_kinds";

export interface SnapSettings {
  /** Setting pixels; see `SnapEnvironment.maxPixels` for device pixels. */
  snapDistance: number;
  grid: boolean;
  guideline: boolean;
  poi: boolean;
  ground: boolean;
  direction: boolean;
  /** Developer features with "snapObjectAlignment". */
  objectAlignment: boolean;
  /** Developer features with "snapEqualDistance" too. */
  equalDistance: boolean;
  highlight: boolean;
}

export const DEFAULT_SNAP_SETTINGS: SnapSettings = {
  snapDistance: 100,
  grid: true,
  guideline: true,
  poi: true,
  ground: true,
  direction: true,
  objectAlignment: false,
  equalDistance: false,
  highlight: true,
};

function readBoolean(settings: SettingsRegistry, key: string, fallback: boolean): boolean {
  return settings.isRegisteredAs(key, "BOOLEAN") ? settings.getBoolean(key) : fallback;
}

export function readSnapSettings(settings: SettingsRegistry): SnapSettings {
  const devel = readBoolean(settings, "devel", false);
  const alignment = devel && readBoolean(settings, "snapObjectAlignment", false);
  return {
    snapDistance: settings.isRegisteredAs("snapDistance", "INTEGER") ? Math.max(1, settings.getInteger("snapDistance")) : 100,
    grid: readBoolean(settings, "snapGrid", true),
    guideline: readBoolean(settings, "snapGuideline", true),
    poi: readBoolean(settings, "snapPoi", true),
    ground: readBoolean(settings, "snapGround", true),
    direction: readBoolean(settings, "snapDirection", true),
    objectAlignment: alignment,
    equalDistance: alignment && readBoolean(settings, "snapEqualDistance", false),
    highlight: readBoolean(settings, "highlightSnapPoints", true),
  };
}

export interface GuidelineLine {
  /** Runs along x at y = offset when horizontal, else along y at x = offset. */
  horizontal: boolean;
  offset: number;
}

export interface SnapEnvironment {
  settings: SnapSettings;
  kinds: ElementKinds;
  /** The elements snapping looks at: the top level, or the edit container's children. */
  levelElements(): readonly PlanElement[];
  /** Visible on its layers (hidden ones are never snapped to). */
  isVisible(element: PlanElement): boolean;
  guidelines: readonly GuidelineLine[];
  gridSpacing: Vec2;
  /** The current pointer ray and screen point. */
  ray: Ray;
  screenPoint: Vec2;
  worldToScreen(p: Point3Like): Vec2;
  /** The snap distance in device pixels. */
  maxPixels: number;
  /** Model units per device pixel where the view has one scale (2-D); none in perspective views. */
  unitsPerPixel: number | undefined;
}

export function screenDistance(env: SnapEnvironment, a: Point3Like, b: Point3Like): number {
  return env.worldToScreen(a).distance(env.worldToScreen(b));
}
