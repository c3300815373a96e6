// The 2-D grid and guidelines as overlay drawings: grid lines in light grey at
// the grid spacing times the smallest power of ten that keeps both steps at
// least 10 pixels apart on screen, and each guideline across the visible area
// in its colour.
import type { Box3 } from "../../platform/core/box";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import type { RenderGroup } from "../../render/scene/render_object";
import { linePath, overlayGroup } from "../core/drawing_helpers";
import type { GuidelineLine } from "../snapping/snap_environment";

export const GRID_COLOR: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
export const MIN_STEP_PIXELS = 10;
const MIN_CANVAS = 10;
const MAX_LINES = 2000;

/** The spacing × 10^k with the smallest k ≥ 0 whose on-screen steps are both at least 10 pixels. */
export function visibleGridStep(spacing: Vec2, pixelsPerUnit: number): Vec2 {
  let k = 0;
  while (k < 30 && Math.min(spacing.x, spacing.y) * Math.pow(10, k) * pixelsPerUnit < MIN_STEP_PIXELS) k++;
  return spacing.scale(Math.pow(10, k));
}

/** Grid lines over the visible box; none for a canvas of 10 × 10 pixels or less. */
export function gridDrawing(visible: Box3, spacing: Vec2, pixelsPerUnit: number, canvasWidth: number, canvasHeight: number): RenderGroup | undefined {
  if (canvasWidth <= MIN_CANVAS || canvasHeight <= MIN_CANVAS || spacing.x <= 0 || spacing.y <= 0 || visible.isEmpty()) return undefined;
  const step = visibleGridStep(spacing, pixelsPerUnit);
  const mesh = new RenderMesh(LINES);
  const { lower, upper } = visible;
  const first = (v: number, s: number) => Math.ceil(v / s) * s;
  let count = 0;
  for (let x = first(lower.x, step.x); x <= upper.x && count < MAX_LINES; x += step.x, count++) linePath([new Vec3(x, lower.y, 0), new Vec3(x, upper.y, 0)], GRID_COLOR, false, mesh);
  for (let y = first(lower.y, step.y); y <= upper.y && count < MAX_LINES; y += step.y, count++) linePath([new Vec3(lower.x, y, 0), new Vec3(upper.x, y, 0)], GRID_COLOR, false, mesh);
  return overlayGroup(mesh);
}

/** Each guideline across the visible box in its colour. */
export function guidelineDrawing(visible: Box3, guidelines: readonly GuidelineLine[], colors: readonly Rgba[]): RenderGroup | undefined {
  if (guidelines.length === 0 || visible.isEmpty()) return undefined;
  const mesh = new RenderMesh(LINES);
  guidelines.forEach((line, i) => {
    const color = colors[i] ?? { r: 1, g: 0, b: 0, a: 1 };
    const points = line.horizontal
      ? [new Vec3(visible.lower.x, line.offset, 0), new Vec3(visible.upper.x, line.offset, 0)]
      : [new Vec3(line.offset, visible.lower.y, 0), new Vec3(line.offset, visible.upper.y, 0)];
    linePath(points, color, false, mesh);
  });
  return overlayGroup(mesh);
}
