// Per-kind behaviour of plan elements as the editor needs it: bounds, the
// point nearest to a pointer ray, drawings and markers, snap points and open
// link points, how a kind attaches and links, and what it draws into a copied
// picture. One `ElementKind` per kind, with default hooks, so that hit tests,
// snapping, the scene and the copy payload never switch on type names.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor, LinkPair } from "../../document/links/link_types";
import type { PlanModel } from "../../document/plan/plan_model";
import type { LayerDisplay } from "../../document/plan/layers";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../document/syntax/document_node";
import type { RenderMesh } from "../../render/scene/render_mesh";
import { RenderGroup, type RenderObject } from "../../render/scene/render_object";
import type { DrawingTarget } from "../clipboard/drawing_target";

/** How a dragged element attaches to what it is dropped on. */
export type AttachKind = "surface" | "point" | "any";

/** Half size of the box of an element that offers no geometry of its own. */
const POINT_BOX = 1;

export interface UsedColours {
  stroke: Rgba[];
  fill: Rgba[];
}

/**
 * An element's drawing with a part shown only while the element is not
 * selected (a terrain block's outline). The scene draws that part in a layer
 * of its own, redrawn with the selection, so that a selection change leaves
 * the plan's drawings alone; the part follows the drawing's moves.
 */
export class DrawingWithUnselectedPart extends RenderGroup {
  readonly unselectedPart: RenderGroup;

  constructor(buffers: readonly RenderMesh[], unselected: readonly RenderMesh[]) {
    super(buffers);
    this.unselectedPart = new RenderGroup(unselected);
  }

  override transformBy(transform: Mat4): void {
    super.transformBy(transform);
    this.unselectedPart.transformBy(transform);
  }
}

/** Behaviour of one kind of element; the base serves every positioned element. */
export class ElementKind {
  /** Whether this kind serves the element. */
  accepts(element: PlanElement): boolean {
    return element instanceof PositionedElement;
  }

  /** The world bounds of the element with its children. */
  bounds(element: PositionedElement): Box3 {
    const box = new Box3();
    for (const child of element.children ?? []) {
      if (child instanceof PositionedElement) box.addBox(this.childBounds(child));
    }
    if (box.isEmpty()) {
      const p = element.worldTransform(true).applyToPoint(new Vec3());
      box.addPoint(p.sub(new Vec3(POINT_BOX, POINT_BOX, POINT_BOX))).addPoint(p.add(new Vec3(POINT_BOX, POINT_BOX, POINT_BOX)));
    }
    return box;
  }

  /** Children are measured by their own kinds; the registry installs the lookup. */
  childBounds: (child: PositionedElement) => Box3 = (child) => this.bounds(child);

  /** The element's point nearest to the ray in world space; the centre of its bounds by default. */
  nearestToRay(element: PositionedElement, _ray: Ray): Vec3 | undefined {
    return elementBounds(element, this).center();
  }

  /** The plan drawing in world space for a layer display style (a `DrawingWithUnselectedPart` for one with parts that hide while it is selected); none draws nothing. */
  drawing(_element: PositionedElement, _display: LayerDisplay): RenderObject | undefined {
    return undefined;
  }

  /** Its drawing includes its children, which are then not drawn apart. */
  drawsOwnChildren(_element: PositionedElement): boolean {
    return false;
  }

  /** What marks the element when it is the single selected one. */
  selectedMarker(_element: PositionedElement): RenderObject | undefined {
    return undefined;
  }

  /** What is always drawn over the element. */
  alwaysMarker(_element: PositionedElement): RenderObject | undefined {
    return undefined;
  }

  /** Drawn into the "animations" layer. */
  isAnimated(_element: PositionedElement): boolean {
    return false;
  }

  /** Drawn at the end of the "plan" layer in 2-D. */
  drawsLast(_element: PositionedElement): boolean {
    return false;
  }

  /**
   * Special points for a pointer ray (corners, ends, surfaces); its anchors by
   * default. `kinds` names the anchor kinds wanted, so that a kind may skip
   * computing others (the caller filters in any case).
   */
  specialPoints(element: PositionedElement, ray?: Ray, _kinds: "any" | "surface" | "point" = "any"): LinkAnchor[] {
    return element.anchors(ray === undefined ? undefined : { origin: ray.origin, direction: ray.direction });
  }

  /** The anchors of its open links (free connectors), directions as the element gives them. */
  openLinkPoints(element: PositionedElement): LinkAnchor[] {
    return element.linkDescriptors(true).flatMap((descriptor) => (descriptor.anchor === undefined ? [] : [descriptor.anchor]));
  }

  /** Takes part in connector snapping. */
  isLinkable(_element: PositionedElement): boolean {
    return false;
  }

  attachKind(_element: PositionedElement): AttachKind {
    return "any";
  }

  /** Sits on a position of another element (a vehicle, a signal, a track annotation). */
  isMounted(_element: PositionedElement): boolean {
    return false;
  }

  /** The hints of the only anchors it may snap to; none = any. */
  partnerHints(_element: PositionedElement): readonly string[] | undefined {
    return undefined;
  }

  /** How far above its origin it rests when placed on a surface; none: it rests on its lowest point. */
  restingOffset(_element: PositionedElement): number | undefined {
    return undefined;
  }

  /** Told, while it is dragged alone and snapped onto a target, the target and the pointer's point on the target's plane. */
  snappedOnto(_element: PositionedElement, _target: LinkAnchor, _pointer: Vec3 | undefined): void {}

  /** Ray casts on it win over proximity picks. */
  alwaysPickedByRay(_element: PositionedElement): boolean {
    return false;
  }

  /** Offers a frame that moves its children (a turntable bridge). */
  hasMovingPartFrame(_element: PositionedElement): boolean {
    return false;
  }

  /** Links of the element that no longer hold after it moved; they are removed when the drag ends. */
  staleLinks(_element: PositionedElement, _find: (id: string) => PlanElement | undefined): LinkPair[] {
    return [];
  }

  /** A link of the element with the partner's end filled in where the element records only the partner (so that both ends can be cut). */
  resolveLink(_element: PositionedElement, pair: LinkPair, _find: (id: string) => PlanElement | undefined): LinkPair {
    return pair;
  }

  /** A pickable surface that dragged elements may stand on. */
  groundObject(_element: PositionedElement): RenderObject | undefined {
    return undefined;
  }

  /** Draws the element into a copied picture or SVG, in world coordinates. */
  drawTo(_element: PositionedElement, _target: DrawingTarget): void {}

  /** The materials it uses, as document nodes for the copy payload. */
  materials(_element: PositionedElement): DocumentNode[] {
    return [];
  }

  /** The colours it uses, for the colour dialog's list of used colours. */
  usedColours(element: PositionedElement): UsedColours {
    return { stroke: element.lineColor ? [element.lineColor] : [], fill: element.fillColor ? [element.fillColor] : [] };
  }
}

/** Links the moved elements to what they now touch; answers the pairs to link. */
export type AutoConnector = (model: PlanModel, moved: readonly PositionedElement[]) => LinkPair[];

/** The kinds of one editor: later registrations are asked first, the base kind last. */
export class ElementKinds {
  private readonly kinds: ElementKind[] = [];
  readonly fallback = new ElementKind();
  readonly autoConnectors: AutoConnector[] = [];

  constructor() {
    this.install(this.fallback);
  }

  private install(kind: ElementKind): void {
    kind.childBounds = (child) => elementBounds(child, this.of(child));
  }

  register(kind: ElementKind): this {
    this.install(kind);
    this.kinds.unshift(kind);
    return this;
  }

  addAutoConnector(connector: AutoConnector): this {
    this.autoConnectors.push(connector);
    return this;
  }

  of(element: PlanElement): ElementKind {
    return this.kinds.find((kind) => kind.accepts(element)) ?? this.fallback;
  }

  bounds(element: PositionedElement): Box3 {
    return elementBounds(element, this.of(element));
  }
}

/** The bounds from the element's cache, computed by its kind when missing. */
export function elementBounds(element: PositionedElement, kind: ElementKind): Box3 {
  const cached = element.caches.boundingBox;
  if (cached !== undefined) return cached;
  const box = kind.bounds(element);
  element.caches.boundingBox = box;
  return box;
}

/** Whether the ray passes within the distance of the box (the slab test of the grown box, without building it). */
export function rayPassesWithin(ray: Ray, box: Box3, distance: number): boolean {
  if (box.isEmpty()) return false;
  const margin = Math.max(0, distance);
  const o = ray.origin;
  const d = ray.direction;
  let near = 0;
  let far = Infinity;
  for (let axis = 0; axis < 3; axis++) {
    const key = axis === 0 ? "x" : axis === 1 ? "y" : "z";
    const lo = box.lower[key] - margin;
    const hi = box.upper[key] + margin;
    const origin = o[key];
    const direction = d[key];
    if (Math.abs(direction) < 1e-12) {
      if (origin < lo || origin > hi) return false;
      continue;
    }
    let t0 = (lo - origin) / direction;
    let t1 = (hi - origin) / direction;
    if (t0 > t1) [t0, t1] = [t1, t0];
    if (t0 > near) near = t0;
    if (t1 < far) far = t1;
    if (near > far) return false;
  }
  return true;
}
