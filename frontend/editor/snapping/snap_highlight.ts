// The snap point highlight: while elements are selected and nothing is
// dragged, the selected elements' snap point nearest to the pointer is marked
// by two red circles when it lies within the snap distance.
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import type { RenderGroup } from "../../render/scene/render_object";
import { circlePoints, linePath, overlayGroup } from "../core/drawing_helpers";
import type { ElementKinds } from "../core/element_kinds";
import { sourcePoints } from "./snap_candidates";
import type { SnapEnvironment } from "./snap_environment";

export const OUTER_COLOR = { r: 1, g: 0.2, b: 0.2, a: 0.6 };
export const INNER_COLOR = { r: 1, g: 0, b: 0, a: 0.4 };
/** Pixels. */
const RADIUS = 3;

export function highlightedSnapPoint(env: SnapEnvironment, selected: readonly PositionedElement[], kinds: ElementKinds): LinkAnchor | undefined {
  let best: { anchor: LinkAnchor; pixels: number } | undefined;
  for (const element of selected) {
    for (const anchor of sourcePoints(element, kinds.of(element))) {
      const pixels = env.worldToScreen(anchor.position).distance(env.screenPoint);
      if (pixels <= env.maxPixels && (best === undefined || pixels < best.pixels)) best = { anchor, pixels };
    }
  }
  return best?.anchor;
}

/** Two circles: 1.5 × 3 pixels and 3 pixels in radius; `unitsPerPixel` converts them to the view. */
export function highlightDrawing(point: Vec3, unitsPerPixel: number): RenderGroup {
  const mesh = new RenderMesh(LINES);
  linePath(circlePoints(point, 1.5 * RADIUS * unitsPerPixel), OUTER_COLOR, true, mesh);
  linePath(circlePoints(point, RADIUS * unitsPerPixel), INNER_COLOR, true, mesh);
  mesh.transparent = true;
  return overlayGroup(mesh);
}
