// The drawing target that elements draw themselves into for copied pictures
// and SVG drawings: polylines, polygons, paths with hatching, arcs, texts and
// pictures, in plan coordinates (y up).
import type { Vec2 } from "../../platform/core/vec2";
import type { Rgba } from "../../document/syntax/attribute_texts";

export interface StrokeLook {
  color?: Rgba;
  /** Model units; 0 or none is a hairline. */
  width?: number;
}

export interface HatchLook {
  /** Line segments in plan coordinates. */
  lines: readonly (readonly [Vec2, Vec2])[];
  color: Rgba;
  width?: number;
}

export interface DrawingTarget {
  polyline(points: readonly Vec2[], stroke?: StrokeLook): void;
  /** Filled with `fill` (grey 0.8 when none is given) when `filled`, then stroked (black when none is given). */
  polygon(points: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void;
  /** Filled even-odd, then its hatch lines, then stroked; each only when that colour's alpha is above 0. */
  path(loops: readonly (readonly Vec2[])[], fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void;
  /** An arc of `radius` sweeping `angle` (radians) from the bottom of a circle centred `radius` above `origin`, turned by `rotation`. */
  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void;
  /** Upright text with its baseline starting at the position. */
  text(text: string, position: Vec2, height: number, color?: Rgba): void;
  /** An upright picture filling the box from `lower` to `upper`. */
  picture(source: CanvasImageSource | string, lower: Vec2, upper: Vec2): void;
}

export const DEFAULT_FILL: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
export const DEFAULT_STROKE: Rgba = { r: 0, g: 0, b: 0, a: 1 };

export function cssColor(color: Rgba): string {
  const c = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgba(${c(color.r)}, ${c(color.g)}, ${c(color.b)}, ${Math.min(1, Math.max(0, color.a))})`;
}
