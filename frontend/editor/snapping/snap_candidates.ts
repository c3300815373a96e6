// Snap candidates: the special points of the elements at the edit level (and
// of the children of moving-part frames) for the pointer ray, and the free
// connectors of those elements with their directions reversed. Only elements
// whose bounds come within reach of a focus ray are asked, which in a view
// of one scale leaves out exactly those that could never be within the snap
// distance.
import type { Ray } from "../../platform/core/geometry3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import { rayPassesWithin, type ElementKind } from "../core/element_kinds";
import type { SnapEnvironment } from "./snap_environment";

export type KindFilter = "any" | "surface" | "point";

function passes(anchor: LinkAnchor, filter: KindFilter): boolean {
  if (filter === "any") return true;
  return filter === "surface" ? anchor.kind === "surface" : anchor.kind === "point";
}

/** The anchor with its direction (and up) reversed, as free connectors are offered. */
export function reversed(anchor: LinkAnchor): LinkAnchor {
  const copy = anchor.copy();
  copy.direction = anchor.direction?.negate();
  return copy;
}

/** The elements of the level and the children of moving-part frames, depth first. */
export function candidateElements(env: SnapEnvironment): PositionedElement[] {
  const out: PositionedElement[] = [];
  const visit = (element: PlanElement) => {
    if (!(element instanceof PositionedElement)) return;
    out.push(element);
    if (env.kinds.of(element).hasMovingPartFrame(element)) for (const child of element.children ?? []) visit(child);
  };
  for (const element of env.levelElements()) visit(element);
  return out;
}

/** The element's snap points as a drag source: special points and all its link points reversed. */
export function sourcePoints(element: PositionedElement, kind: ElementKind): LinkAnchor[] {
  const special = kind.specialPoints(element).filter((a) => a.usage !== "target");
  const links = element
    .linkDescriptors("any")
    .flatMap((descriptor) => (descriptor.anchor === undefined || descriptor.anchor.direction === undefined ? [] : [reversed(descriptor.anchor)]));
  return [...special, ...links].filter((a) => a.usage !== "target");
}

export function snapCandidates(env: SnapEnvironment, ray: Ray, excluded: ReadonlySet<string>, filter: KindFilter, focus: readonly Ray[] = [ray]): LinkAnchor[] {
  const reach = env.unitsPerPixel === undefined ? undefined : env.maxPixels * env.unitsPerPixel;
  const out: LinkAnchor[] = [];
  for (const element of candidateElements(env)) {
    if (excluded.has(element.id) || !env.isVisible(element)) continue;
    const kind = env.kinds.of(element);
    if (reach !== undefined) {
      const box = env.kinds.bounds(element);
      if (!focus.some((r) => rayPassesWithin(r, box, reach))) continue;
    }
    if (env.settings.poi) {
      for (const anchor of kind.specialPoints(element, ray, filter)) {
        if (anchor.usage === "source" || !passes(anchor, filter)) continue;
        if (anchor.sourceElement !== undefined && excluded.has(anchor.sourceElement.id)) continue;
        out.push(anchor);
      }
    }
    if (filter !== "surface") {
      for (const anchor of kind.openLinkPoints(element)) out.push(reversed(anchor));
    }
  }
  return out;
}

/** Everything of the ids with their descendants. */
export function withDescendants(elements: Iterable<PlanElement>): Set<string> {
  const ids = new Set<string>();
  for (const element of elements) for (const e of element.walk()) ids.add(e.id);
  return ids;
}
