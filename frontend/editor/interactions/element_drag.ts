// Dragging elements, in one plan-model transaction: the snapshot of every
// element's world placement at the start, the translation with the pointer on
// the drag plane and the snapping on each move, and at the end either the
// commit (positions, stale links removed, new joins made) or the roll-back
// that restores every position and link exactly.
import type { Box3 } from "../../platform/core/box";
import { Plane3, Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import type { Pose } from "../../platform/core/pose";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { poseFromMatrix } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import { detach, followMovedElements } from "../../document/links/element_links";
import type { LinkAnchor, LinkPair } from "../../document/links/link_types";
import type { PlanModel } from "../../document/plan/plan_model";
import { typesOfElements } from "../../document/plan/change_record";
import type { ElementKinds } from "../core/element_kinds";
import type { PointerModifiers } from "../input/modifiers";
import { chooseDragSource, commonAttachKind, nextLinkSource, type DragSource } from "../snapping/drag_source";
import type { GroundHeights } from "../snapping/ground_follow";
import { snapDraggedGroup } from "../snapping/group_snap";
import { withDescendants, type KindFilter } from "../snapping/snap_candidates";
import type { SnapEnvironment } from "../snapping/snap_environment";
import type { SnapPluginRegistry } from "../snapping/snap_plugins";
import { addInContainer } from "../../document/plan/model_helpers";

export const MIN_MAX_DISTANCE = 3000;
/** In 3-D a ray this close to parallel to the drag plane meets it nowhere. */
const PARALLEL_LIMIT = 0.05;

export interface DragCallbacks {
  dragStarted?: (elements: readonly PlanElement[]) => void;
  /** Answers true when it took over the snapping. */
  dragMoved?: (elements: readonly PlanElement[]) => boolean;
  dragEnded?: (elements: readonly PlanElement[], model: PlanModel, drop: DragDrop) => void;
}

/** Where a drag ended: the snap target of the last move and the pointer's point (on a connector target's plane, else on the drag plane before snapping). */
export interface DragDrop {
  target: LinkAnchor | undefined;
  point: Vec3 | undefined;
}

/** What a drag needs of its editor. */
export interface DragHost {
  readonly model: PlanModel;
  readonly kinds: ElementKinds;
  readonly plugins: SnapPluginRegistry;
  readonly callbacks: DragCallbacks;
  is3d(): boolean;
  workPlane(): Plane3;
  sceneExtent(): Box3;
  /** The camera's eye, for the distance rule of 3-D drags. */
  eye(): Vec3;
  editContainer(): PlanElement | undefined;
  snapEnvironment(ray: Ray, screen: Vec2): SnapEnvironment;
  worldToScreen(point: Point3Like): Vec2;
  relatedSet(elements: readonly PlanElement[]): Set<string>;
  select(elements: readonly PlanElement[], replace: boolean, silent: boolean): void;
  clearSelection(): void;
  selectIds(ids: readonly string[]): void;
  /** The ground of the plan without these elements (ids), built once per drag. */
  ground(excluded: ReadonlySet<string>): GroundHeights;
  /** Shows the snap guides (none clears them). */
  showGuides(guides: readonly [Vec3, Vec3][]): void;
  redrawSelection(): void;
  markContainerEdited(edited: boolean): void;
}

/** The element's world placement. */
export function worldOf(element: PositionedElement): Mat4 {
  return element.worldTransform(true);
}

/** Puts the element at a world placement, through its parent frame. */
export function placeAt(element: PositionedElement, world: Mat4): Pose {
  const base = element.worldTransform(false);
  const local = (base.inverse() ?? Mat4.identity()).multiply(world);
  const pose = poseFromMatrix(local);
  element.setPose(pose);
  return pose;
}

export class ElementDrag {
  readonly elements: PositionedElement[];
  private readonly startWorld = new Map<string, Mat4>();
  readonly plane: Plane3;
  readonly anchor: Vec3;
  private readonly maxDistance: number;
  private readonly startEyeDistance: number;
  source: DragSource | undefined;
  readonly connectorSnapping: boolean;
  private readonly filter: KindFilter;
  private readonly baseExcluded: Set<string>;
  private readonly ground: GroundHeights | undefined;
  lastTarget: LinkAnchor | undefined;
  /** The pointer's point at the last move: on the connector target's plane, else on the drag plane before snapping. */
  lastPoint: Vec3 | undefined;

  private constructor(
    private readonly host: DragHost,
    elements: PositionedElement[],
    readonly isNew: boolean,
    anchor: Vec3,
    planeNormal: Vec3 | undefined,
  ) {
    this.elements = elements;
    this.anchor = anchor;
    this.plane = Plane3.fromPointNormal(anchor, planeNormal ?? host.workPlane().normal);
    const extent = host.sceneExtent();
    const size = extent.isEmpty() ? new Vec3() : extent.size();
    this.maxDistance = Math.max(MIN_MAX_DISTANCE, 2 * Math.max(size.x, size.y, size.z));
    this.startEyeDistance = anchor.distance(host.eye());
    for (const element of elements) {
      this.startWorld.set(element.id, worldOf(element));
    }
    this.source = chooseDragSource(elements, isNew, anchor, this.plane, host.kinds);
    this.connectorSnapping = this.source !== undefined && elements.some((e) => host.kinds.of(e).isLinkable(e));
    this.filter = commonAttachKind(elements, host.kinds);
    this.baseExcluded = withDescendants([...elements, ...[...host.relatedSet(elements)].flatMap((id) => host.model.find(id) ?? [])]);
    const dragged = withDescendants(elements);
    this.ground = host.ground(dragged);
  }

  /**
   * Starts a drag of existing or new elements inside a transaction; a failure
   * rolls the transaction back, clears the selection and is rethrown.
   */
  static start(host: DragHost, elements: readonly PlanElement[], existing: boolean, anchorPoint: Vec3 | undefined, planeNormal?: Vec3): ElementDrag {
    const model = host.model;
    const positioned = elements.filter((e): e is PositionedElement => e instanceof PositionedElement);
    host.clearSelection();
    model.beginChangeGroup();
    try {
      if (existing) {
        detach(positioned, true, (pairs) => model.unlink(pairs));
      } else {
        model.renumber(positioned);
      }
      const anchor = anchorPoint ?? firstAnchor(positioned, host);
      if (!existing) addNewElements(host, positioned);
      const drag = new ElementDrag(host, positioned, !existing, anchor, planeNormal);
      host.select(positioned, true, true);
      host.markContainerEdited(true);
      const env = host.snapEnvironment(new Ray(anchor.add(drag.plane.normal), drag.plane.normal.negate()), host.worldToScreen(anchor));
      host.plugins.beginDrag({
        moved: positioned,
        candidates: host.model.elements.filter((e): e is PositionedElement => e instanceof PositionedElement && !drag.baseExcluded.has(e.id)),
        env,
        snapDistance: env.maxPixels,
      });
      host.callbacks.dragStarted?.(positioned);
      return drag;
    } catch (error) {
      model.discardChangeGroup();
      host.clearSelection();
      throw error;
    }
  }

  /** The pointer's point on the drag plane; none when it misses (or, in 3-D, runs nearly parallel). */
  planePoint(ray: Ray): Vec3 | undefined {
    if (this.host.is3d() && Math.abs(ray.direction.dot(this.plane.normal)) < PARALLEL_LIMIT) return undefined;
    const t = this.plane.intersectRay(ray);
    if (t === null) return undefined;
    const point = ray.at(t);
    if (this.host.is3d() && point.distance(this.anchor) > this.maxDistance && point.distance(this.host.eye()) > this.startEyeDistance) return undefined;
    return point;
  }

  /** The ids snapping leaves out: the dragged elements, their related set and descendants, less what the source is linked to. */
  excluded(): Set<string> {
    const ids = new Set(this.baseExcluded);
    const source = this.source;
    if (source?.element === undefined || source.anchor.linkId === undefined) return ids;
    const descriptor = source.element.linkDescriptor(source.anchor.linkId);
    const partner = descriptor?.target === undefined ? undefined : this.host.model.find(descriptor.target.eid);
    if (partner !== undefined && !this.elements.includes(partner as PositionedElement)) for (const e of partner.walk()) ids.delete(e.id);
    return ids;
  }

  move(ray: Ray, screen: Vec2, modifiers: PointerModifiers): void {
    const point = this.planePoint(ray);
    if (point === undefined) return;
    this.lastPoint = point;
    const d = point.sub(this.anchor);
    const delta = Mat4.translation(d.x, d.y, d.z);
    for (const element of this.elements) placeAt(element, delta.multiply(this.startWorld.get(element.id)!));
    const host = this.host;
    let guides: [Vec3, Vec3][] = [];
    this.lastTarget = undefined;
    const takenOver = host.callbacks.dragMoved?.(this.elements) === true;
    if (!takenOver) {
      const result = snapDraggedGroup({
        env: host.snapEnvironment(ray, screen),
        kinds: host.kinds,
        elements: this.elements,
        transformBy: (m) => {
          for (const element of this.elements) placeAt(element, m.multiply(worldOf(element)));
        },
        source: this.source,
        dragDelta: delta,
        connectorSnapping: this.connectorSnapping,
        excluded: this.excluded(),
        filter: this.filter,
        modifiers,
        plugins: host.plugins,
        dragPoint: point,
        plane: this.plane,
        ground: this.ground,
      });
      guides = result.guides;
      this.lastTarget = result.target;
      if (result.pointer !== undefined) this.lastPoint = result.pointer;
    }
    followMovedElements(host.model.allElements(), new Set(this.elements.map((e) => e.id)));
    host.showGuides(guides);
    this.notifyModel();
    host.redrawSelection();
  }

  /** Tells the model's listeners of the new poses without recording them. */
  private notifyModel(): void {
    const model = this.host.model;
    const poses = new Map(this.elements.map((e) => [e.id, e.pose]));
    model.beginSilentUpdate();
    try {
      model.applyRecord({ t: "repose", poses, types: typesOfElements(this.elements) });
    } finally {
      model.endSilentUpdate();
    }
  }

  /** The next link point of the source element becomes the docking one. */
  switchSource(): void {
    if (this.source !== undefined) this.source = nextLinkSource(this.source, this.host.kinds);
  }

  /** Commits the positions, removes stale links, joins what now touches, and closes the transaction. */
  finish(): void {
    const host = this.host;
    const model = host.model;
    try {
      const poses = new Map(this.elements.map((e) => [e.id, e.pose]));
      model.applyRecord({ t: "repose", poses, types: typesOfElements(this.elements) });
      const find = (id: string) => model.find(id);
      const stale: LinkPair[] = this.elements.flatMap((e) => host.kinds.of(e).staleLinks(e, find));
      if (stale.length > 0) model.unlink(stale);
      const pairs = host.kinds.autoConnectors.flatMap((connect) => connect(model, this.elements));
      if (pairs.length > 0) model.link(pairs);
      followMovedElements(model.allElements(), new Set(this.elements.map((e) => e.id)));
      host.callbacks.dragEnded?.(this.elements, model, { target: this.lastTarget, point: this.lastPoint });
    } finally {
      model.endChangeGroup();
      this.cleanUp();
    }
    host.select(this.elements.filter((e) => model.find(e.id) === e), true, false);
  }

  /** Rolls the transaction back: every position and link is as before; the surviving ids are selected again. */
  cancel(): void {
    const model = this.host.model;
    const ids = this.elements.map((e) => e.id);
    model.discardChangeGroup();
    this.cleanUp();
    this.host.selectIds(this.isNew ? [] : ids);
  }

  private cleanUp(): void {
    this.host.plugins.endDrag();
    this.host.showGuides([]);
    this.host.markContainerEdited(false);
  }
}

function firstAnchor(elements: readonly PositionedElement[], host: DragHost): Vec3 {
  const first = elements[0];
  if (first === undefined) return new Vec3();
  const position = worldOf(first).applyToPoint(new Vec3());
  if (Number.isFinite(position.x)) return position;
  const box = host.kinds.bounds(first);
  return box.isEmpty() ? new Vec3() : box.lower;
}

/** New elements enter the model, or the edit container after being brought into its frame. */
function addNewElements(host: DragHost, elements: readonly PositionedElement[]): void {
  addInContainer(host.model, host.editContainer(), elements);
}
