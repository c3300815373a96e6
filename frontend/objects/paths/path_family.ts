// What the path-following types share: the `paths` and `lineStyle2d`
// declarations appended to each member's own list, reading and writing the
// paths, lengths in plan units (prototype millimetres over the plan scale),
// the sweep settings, the mirror (y -> -y, refused for unreadable paths
// text) and the plan strips (the outer strip in the line style, an inner one
// dashed when it is narrower).
import { Mat4 } from "../../platform/core/mat4";
import type { Vec2 } from "../../platform/core/vec2";
import { defaultLineStyle, type LineStyle } from "../../document/properties/line_style";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import type { Polyline3d } from "../../track/geometry/polyline3d";
import type { ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { PlanShape } from "../framework/parametric_type";
import type { SweepOptions } from "../builders/sweep/sweep";
import { stripOutline } from "./path_geometry";
import { decodePaths, encodePaths, mirroredPaths } from "./paths_codec";

export const PATHS = "paths";
export const LINE_STYLE = "lineStyle2d";

export const PATH_FAMILY_DECLARATIONS: readonly ParameterDeclaration[] = [
  { name: PATHS, type: "s", label: "Paths", defaultValue: "" },
  { name: LINE_STYLE, type: "linestyle", label: "Line style", defaultValue: defaultLineStyle() },
];

/** Distances along a path shorter than this (plan units) count as none. */
export const PATH_TOLERANCE = 0.01;

const PLAN_LINE: Rgba = { r: 0.25, g: 0.25, b: 0.25, a: 1 };

/** A member's declarations followed by the shared ones. */
export function withPathFamily(own: readonly ParameterDeclaration[]): ParameterDeclaration[] {
  return [...own, ...PATH_FAMILY_DECLARATIONS];
}

/** The stored paths (none for an unreadable text). */
export function readPaths(view: ParameterView): Polyline3d[] {
  return decodePaths(view.string(PATHS)).paths;
}

/** Stores the paths; the element rebuilds from them. */
export function writePaths(view: ParameterView, paths: readonly Polyline3d[]): void {
  view.setString(PATHS, encodePaths(paths));
}

/** The paths text is never shown in the editor. */
export function isPathFamilyParameterShown(name: string): boolean {
  return name !== PATHS;
}

/** A length parameter in plan units. */
export function planLength(view: ParameterView, name: string, scale = 1): number {
  return view.boundedFloat(name) / scale;
}

/**
 * The sweep settings every member uses: its material, closed ends, the
 * subdivisions and the texture scale. Track bends are far wider than these
 * cross-sections, so the sweep's offset limits (a large share of its time on
 * long paths) are left out.
 */
export function familySweep(material: Material, scale: number, samples?: number): SweepOptions {
  return { material, caps: true, segments: samples === undefined ? undefined : Math.min(5000, Math.max(2, Math.round(samples))), textureScale: 0.001 * scale, allowSelfIntersection: true, noOffsetLimits: true };
}

/** Reflects the paths y -> -y (and whatever else the member flips); none when the paths text cannot be read. */
export function pathMirrorFix(view: ParameterView, alsoFlip?: (view: ParameterView) => void): Mat4 | undefined {
  const decoded = decodePaths(view.string(PATHS));
  if (!decoded.readable) return undefined;
  writePaths(view, mirroredPaths(decoded.paths));
  alsoFlip?.(view);
  return Mat4.fromRows([
    [1, 0, 0, 0],
    [0, -1, 0, 0],
    [0, 0, 1, 0],
    [0, 0, 0, 1],
  ]);
}

export function lineStyleOf(view: ParameterView): LineStyle {
  return view.parameters.get(LINE_STYLE, "linestyle") ?? defaultLineStyle();
}

function outlines(paths: readonly Polyline3d[], halfWidth: number | ((path: Polyline3d) => (s: number) => number)): Vec2[][] {
  return paths.flatMap((path) => stripOutline(path, typeof halfWidth === "number" ? halfWidth : halfWidth(path)));
}

/** The outer strip in the line style and, when narrower, the inner strip dashed [0.5 w, 0.35 w] (w the outer half-width) unless the style has its own dash. */
export function planStrips(view: ParameterView, paths: readonly Polyline3d[], outerHalf: number, innerHalf: number): PlanShape[] {
  const style = lineStyleOf(view);
  const color = style.styleLineColor ?? PLAN_LINE;
  const shapes: PlanShape[] = outlines(paths, outerHalf).map((points) => ({ points, color, ...(style.dash ? { dash: style.dash } : {}) }));
  if (innerHalf < outerHalf) {
    const dash = style.dash ?? [0.5 * outerHalf, 0.35 * outerHalf];
    shapes.push(...outlines(paths, innerHalf).map((points) => ({ points, color, dash })));
  }
  return shapes;
}

/** Strips of a half-width that varies along each path. */
export function varyingStrips(view: ParameterView, paths: readonly Polyline3d[], halfWidth: (path: Polyline3d) => (s: number) => number): PlanShape[] {
  const style = lineStyleOf(view);
  const color = style.styleLineColor ?? PLAN_LINE;
  return outlines(paths, halfWidth).map((points) => ({ points, color, ...(style.dash ? { dash: style.dash } : {}) }));
}
