// The drag source: the snap point of the dragged elements that is pulled onto
// targets. A single new element drags from its own source anchor; otherwise
// the snap point nearest to the drag plane through the grab point (nearest to
// the grab point among equals); a linkable group drops a source farther than
// 100 units. Also the kind filter and the current source during the drag.
import type { Plane3 } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { AttachKind, ElementKinds } from "../core/element_kinds";
import { sourcePoints } from "./snap_candidates";

export const MAX_SOURCE_DISTANCE = 100;
const SAME_PLANE_DISTANCE = 1e-6;

export interface DragSource {
  /** The element the source belongs to. */
  element: PositionedElement | undefined;
  /** The source anchor where it was at the start of the drag. */
  anchor: LinkAnchor;
  /** Where it lies relative to the grab point. */
  offset: Vec3;
}

export function chooseDragSource(
  elements: readonly PositionedElement[],
  newElement: boolean,
  grab: Vec3,
  plane: Plane3,
  kinds: ElementKinds,
): DragSource | undefined {
  if (newElement && elements.length === 1) {
    const element = elements[0]!;
    const own = element.anchors().find((a) => a.sourceMarker === "source" && (a.usage === "both" || a.usage === "source"));
    if (own !== undefined) return { element, anchor: own, offset: own.position.sub(grab) };
  }
  let best: { element: PositionedElement; anchor: LinkAnchor; off: number; distance: number } | undefined;
  for (const element of elements) {
    for (const anchor of sourcePoints(element, kinds.of(element))) {
      const off = Math.abs(plane.signedDistance(anchor.position) - plane.signedDistance(grab));
      const distance = anchor.position.distance(grab);
      const closer = best === undefined || off < best.off - SAME_PLANE_DISTANCE || (Math.abs(off - best.off) <= SAME_PLANE_DISTANCE && distance < best.distance);
      if (closer) best = { element, anchor, off, distance };
    }
  }
  if (best === undefined) return undefined;
  const linkable = elements.some((e) => kinds.of(e).isLinkable(e));
  if (linkable && best.distance > MAX_SOURCE_DISTANCE) return undefined;
  return { element: best.element, anchor: best.anchor, offset: best.anchor.position.sub(grab) };
}

/** The common attach kind of the dragged elements; mixed kinds give "any". */
export function commonAttachKind(elements: readonly PositionedElement[], kinds: ElementKinds): AttachKind {
  const found = new Set(elements.map((e) => kinds.of(e).attachKind(e)));
  return found.size === 1 ? [...found][0]! : "any";
}

/**
 * The source where it is now: the source element's snap point with the same
 * link id, else with the same hint, else its nearest one to the recorded
 * source moved with the drag; a source without element moves with the drag.
 */
export function currentSource(source: DragSource, moved: Mat4, kinds: ElementKinds): LinkAnchor {
  const recorded = source.anchor.transformed(moved);
  const element = source.element;
  if (element === undefined) return recorded;
  const points = sourcePoints(element, kinds.of(element));
  const byLink = source.anchor.linkId === undefined ? undefined : points.find((p) => p.linkId === source.anchor.linkId);
  if (byLink !== undefined) return byLink;
  const sameHint = points.filter((p) => p.hint === source.anchor.hint);
  const pool = sameHint.length > 0 ? sameHint : points;
  let best: LinkAnchor | undefined;
  for (const p of pool) if (best === undefined || p.position.distance(recorded.position) < best.position.distance(recorded.position)) best = p;
  return best ?? recorded;
}

/** The next snap point of the source element with a link id (the docking connector while dragging track). */
export function nextLinkSource(source: DragSource, kinds: ElementKinds): DragSource {
  const element = source.element;
  if (element === undefined) return source;
  const points = sourcePoints(element, kinds.of(element)).filter((p) => p.linkId !== undefined);
  if (points.length === 0) return source;
  const at = points.findIndex((p) => p.linkId === source.anchor.linkId);
  const next = points[(at + 1) % points.length]!;
  return { element, anchor: next, offset: source.offset.add(next.position.sub(source.anchor.position)) };
}
