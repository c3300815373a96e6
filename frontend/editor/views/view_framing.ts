// Framing the plan: the orbit and trackball cameras of the 3-D views look at the
// centre of the plan's bounds from twice its largest extent, 30 degrees up, the
// first time (or when asked); the 2-D view fits the plan with a margin below the
// overlay controls.
import type { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import { fitToBox } from "../../render/viewer/camera_navigation";
import type { ViewKind } from "./view_kinds";

export interface OrbitFrame {
  target: Vec3;
  radius: number;
  height: number;
}

const TAN_30 = Math.tan(Math.PI / 6);

/** Target = centre of the bounds, radius = 2 x the largest extent, height = radius x tan 30°. */
export function orbitFrame(bounds: Box3): OrbitFrame {
  if (bounds.isEmpty()) return { target: new Vec3(), radius: 1000, height: 1000 * TAN_30 };
  const size = bounds.size();
  const radius = 2 * Math.max(size.x, size.y, size.z);
  return { target: bounds.center(), radius, height: radius * TAN_30 };
}

/** The trackball's frame: the same target, the current height when there is one, else radius x tan 30°. */
export function trackballFrame(bounds: Box3, currentHeight: number | undefined): OrbitFrame {
  const frame = orbitFrame(bounds);
  return currentHeight !== undefined ? { ...frame, height: currentHeight } : frame;
}

/** Remembers which orbiting views of the current plan were framed, so that framing happens once per plan unless asked. */
export class FramingMemory {
  private framed = new Set<ViewKind>();

  /** Whether to frame the view now: when asked, else only the first time. */
  shouldFrame(kind: ViewKind, asked = false): boolean {
    if (kind !== "3d_quarn" && kind !== "3d_trackball") return false;
    if (!asked && this.framed.has(kind)) return false;
    this.framed.add(kind);
    return true;
  }

  /** A new plan: frame again. */
  reset(): void {
    this.framed.clear();
  }
}

/** The 2-D fit: the plan's bounds (the page when empty) with a margin, the strip under the overlay controls (at most half the height) kept free. */
export function fitView2d(bounds: Box3, page: Box3, width: number, height: number, overlayTop: number, margin = 5): { pose: CameraPose; zoom: number } {
  return fitToBox(bounds.isEmpty() ? page : bounds, width, height, margin, Math.min(overlayTop, height / 2));
}
