// Moving a dragged group onto targets, once the group was translated with the
// pointer: the connector snap of linkable elements (translation, or
// translation and turn so that the source faces the target), else the point
// snap axis by axis (guidelines, grid, connector candidate, plugin), and
// ground following when nothing snapped. A single element snapped onto a
// connector target is told the target and the pointer's point on its plane.
import { Box3 } from "../../platform/core/box";
import { Ray, type Plane3 } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { ElementKinds } from "../core/element_kinds";
import type { PointerModifiers } from "../input/modifiers";
import { connectorCandidate } from "./connector_choice";
import { currentSource, type DragSource } from "./drag_source";
import { groundLift, type GroundHeights } from "./ground_follow";
import { gridPoint, nearestGuideline, snapCandidateSearch } from "./point_snap";
import type { KindFilter } from "./snap_candidates";
import { screenDistance, type SnapEnvironment } from "./snap_environment";
import type { SnapPluginRegistry } from "./snap_plugins";

const PLUGIN_REACH = 3;
const PLUGIN_MIN_PIXELS = 0.5;
const EDGE_ON = 0.05;
const RAY_BACK = 1e5;

export interface GroupSnapRequest {
  env: SnapEnvironment;
  kinds: ElementKinds;
  elements: readonly PositionedElement[];
  /** Applies a world transform on top of the elements' current placement. */
  transformBy(m: Mat4): void;
  source: DragSource | undefined;
  /** The translation of this move from the recorded poses. */
  dragDelta: Mat4;
  connectorSnapping: boolean;
  excluded: ReadonlySet<string>;
  filter: KindFilter;
  modifiers: PointerModifiers;
  plugins: SnapPluginRegistry;
  /** The pointer's point on the drag plane. */
  dragPoint: Vec3;
  plane: Plane3;
  ground: GroundHeights | undefined;
}

export interface GroupSnapResult {
  snapped: boolean;
  target: LinkAnchor | undefined;
  guides: [Vec3, Vec3][];
  /** The pointer's point on the connector target's plane; none for other snaps. */
  pointer?: Vec3;
}

function frameColumns(direction: Vec3, up: Vec3): [Vec3, Vec3, Vec3] {
  const x = direction.normalize();
  let z = up.sub(x.scale(up.dot(x)));
  if (z.lengthSquared() < 1e-18) z = Math.abs(x.z) < 0.9 ? new Vec3(0, 0, 1).sub(x.scale(x.z)) : new Vec3(1, 0, 0).sub(x.scale(x.x));
  z = z.normalize();
  return [x, z.cross(x), z];
}

function basis(columns: [Vec3, Vec3, Vec3]): Mat4 {
  const [x, y, z] = columns;
  return new Mat4([x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1]);
}

/**
 * The transform that puts S on T: with directions, S's direction opposite to
 * T's and S's up on T's up (S's up flipped first when the ups point apart);
 * otherwise a translation.
 */
export function alignTransform(source: LinkAnchor, target: LinkAnchor, turn: boolean): Mat4 {
  const toTarget = Mat4.translation(target.position.x, target.position.y, target.position.z);
  if (!turn || source.direction === undefined || target.direction === undefined) {
    const d = target.position.sub(source.position);
    return Mat4.translation(d.x, d.y, d.z);
  }
  let sourceUp = source.up ?? new Vec3(0, 0, 1);
  const targetUp = target.up ?? new Vec3(0, 0, 1);
  if (sourceUp.dot(targetUp) < 0) sourceUp = sourceUp.negate();
  const from = basis(frameColumns(source.direction, sourceUp));
  const to = basis(frameColumns(target.direction.negate(), targetUp));
  const rotation = to.multiply(from.transpose());
  const p = source.position;
  return toTarget.multiply(rotation).multiply(Mat4.translation(-p.x, -p.y, -p.z));
}

function groupBounds(request: GroupSnapRequest): Box3 {
  const box = new Box3();
  for (const element of request.elements) box.addBox(request.kinds.bounds(element));
  return box;
}

/**
 * The height the group rests at: the lowest of its elements' resting points
 * (origin less the resting offset, or the lowest point of an element that
 * reports none).
 */
function restingBase(elements: readonly PositionedElement[], kinds: ElementKinds): number {
  let base = Infinity;
  for (const element of elements) {
    const offset = kinds.of(element).restingOffset(element);
    const z = offset === undefined ? kinds.bounds(element).lower.z : element.worldTransform(true).applyToPoint(new Vec3()).z - offset;
    if (Number.isFinite(z)) base = Math.min(base, z);
  }
  return base;
}

/** The pointer ray's point on the plane through the target across its up (or the vertical); none when the ray runs along it. */
function pointerOnTargetPlane(env: SnapEnvironment, target: LinkAnchor): Vec3 | undefined {
  const up = target.up ?? new Vec3(0, 0, 1);
  const along = env.ray.direction.dot(up);
  if (Math.abs(along) < 1e-12) return undefined;
  return env.ray.at(target.position.sub(env.ray.origin).dot(up) / along);
}

function turns(request: GroupSnapRequest, sourceElement: PositionedElement | undefined): boolean {
  const mounted = sourceElement !== undefined && request.kinds.of(sourceElement).isMounted(sourceElement);
  return request.env.settings.direction && !request.modifiers.exact && !mounted;
}

function connectorSnap(request: GroupSnapRequest, source: DragSource): GroupSnapResult | undefined {
  const env = request.env;
  const now = currentSource(source, request.dragDelta, request.kinds);
  const hints = source.element === undefined ? undefined : request.kinds.of(source.element).partnerHints(source.element);
  let target = connectorCandidate(env, env.ray, { anchor: now, partnerHints: hints }, request.excluded, env.maxPixels, request.filter, rayThrough(now.position, env));
  const guides: [Vec3, Vec3][] = [];
  if (env.settings.objectAlignment && hints === undefined) {
    const proposal = request.plugins.propose({ env, point: now.position, candidate: target });
    if (proposal !== undefined && screenDistance(env, proposal.position, env.ray.at(env.ray.closestParameter(proposal.position))) <= PLUGIN_REACH * env.maxPixels) {
      const taken = target?.copy() ?? now.copy();
      taken.position = proposal.position;
      target = taken;
      guides.push(...proposal.guides);
    }
  }
  if (target === undefined) return undefined;
  const placed = target.copy();
  const normal = target.up ?? target.direction;
  const edgeOn = target.kind === "surface" && normal !== undefined && Math.abs(normal.normalize().dot(env.ray.direction)) < EDGE_ON;
  if (edgeOn) {
    const along = now.position.sub(placed.position).dot(env.ray.direction);
    placed.position = placed.position.add(env.ray.direction.scale(along));
  }
  request.transformBy(alignTransform(now, placed, turns(request, source.element)));
  if (edgeOn) {
    const lowest = groupBounds(request).lower.z;
    const lift = placed.position.z - lowest;
    if (Number.isFinite(lift) && lift !== 0) request.transformBy(Mat4.translation(0, 0, lift));
  }
  const pointer = pointerOnTargetPlane(env, placed);
  const single = request.elements.length === 1 ? request.elements[0]! : undefined;
  if (single !== undefined) request.kinds.of(single).snappedOnto(single, placed, pointer);
  return { snapped: true, target: placed, guides, pointer };
}

interface AxisPick {
  value: number;
  from: "guideline" | "grid" | "connector" | "plugin";
}

function axisSnap(request: GroupSnapRequest, source: DragSource): GroupSnapResult {
  const env = request.env;
  const now = currentSource(source, request.dragDelta, request.kinds);
  const point = request.plane.projectPoint(now.position);
  const hints = source.element === undefined ? undefined : request.kinds.of(source.element).partnerHints(source.element);
  const candidate = connectorCandidate(env, env.ray, { anchor: now, partnerHints: hints }, request.excluded, env.maxPixels, request.filter, rayThrough(now.position, env));
  const proposal = env.settings.objectAlignment ? request.plugins.propose({ env, point, candidate }) : undefined;
  const grid = gridPoint(point, env.gridSpacing);
  const pixelsAlong = (axis: "x" | "y", value: number) =>
    screenDistance(env, point, axis === "x" ? new Vec3(value, point.y, point.z) : new Vec3(point.x, value, point.z));
  const pick = (axis: "x" | "y"): AxisPick | undefined => {
    const options: AxisPick[] = [];
    if (env.settings.guideline) {
      const line = nearestGuideline(env.guidelines, axis === "y", point);
      if (line !== undefined) options.push({ value: line.offset, from: "guideline" });
    }
    if (env.settings.grid) options.push({ value: grid[axis], from: "grid" });
    if (candidate !== undefined) options.push({ value: candidate.position[axis], from: "connector" });
    let best: { pick: AxisPick; pixels: number } | undefined;
    for (const option of options) {
      const pixels = pixelsAlong(axis, option.value);
      if (pixels <= env.maxPixels && (best === undefined || pixels < best.pixels)) best = { pick: option, pixels };
    }
    const shift = axis === "x" ? proposal?.xShift : proposal?.yShift;
    if (proposal !== undefined && shift !== undefined) {
      const value = proposal.position[axis];
      const pixels = pixelsAlong(axis, value);
      if (pixels > PLUGIN_MIN_PIXELS && pixels <= env.maxPixels && (best === undefined || pixels <= best.pixels)) best = { pick: { value, from: "plugin" }, pixels };
    }
    return best?.pick;
  };
  const x = pick("x");
  const y = pick("y");
  if (x === undefined && y === undefined) return { snapped: false, target: undefined, guides: [] };
  const snappedPoint = new Vec3(x?.value ?? point.x, y?.value ?? point.y, point.z);
  const moved = now.copy();
  moved.position = point;
  const target = candidate !== undefined && x?.from === "connector" && y?.from === "connector" ? candidate.copy() : now.copy();
  target.position = snappedPoint;
  const keepsDirection = x !== undefined && y !== undefined && x.from === y.from && x.from === "connector";
  if (!keepsDirection) target.direction = undefined;
  request.transformBy(alignTransform(moved, target, keepsDirection && turns(request, source.element)));
  const mountedSnap = request.elements.length === 1 && keepsDirection && request.kinds.of(request.elements[0]!).isMounted(request.elements[0]!);
  return { snapped: mountedSnap, target, guides: proposal?.guides ?? [] };
}

/** The ray through a point along the pointer ray's direction (what candidates near the source are found with). */
function rayThrough(point: Vec3, env: SnapEnvironment): Ray {
  return new Ray(point.sub(env.ray.direction.scale(RAY_BACK)), env.ray.direction);
}

/** Snaps the translated group; answers whether it snapped and onto what. */
export function snapDraggedGroup(request: GroupSnapRequest): GroupSnapResult {
  if (request.modifiers.noSnapping) return { snapped: false, target: undefined, guides: [] };
  const source = request.source;
  let result: GroupSnapResult | undefined;
  if (source !== undefined && request.connectorSnapping) result = connectorSnap(request, source);
  if (result === undefined && source !== undefined) result = axisSnap(request, source);
  if (result === undefined) {
    const target = snapCandidateSearch(request.env, request.dragPoint, request.excluded);
    if (target !== undefined) {
      const d = target.position.sub(request.dragPoint);
      request.transformBy(Mat4.translation(d.x, d.y, d.z));
      const single = request.elements.length === 1 ? request.elements[0]! : undefined;
      const mounted = single !== undefined && request.kinds.of(single).isMounted(single) && target.sourceElement !== undefined;
      result = { snapped: mounted, target, guides: [] };
    } else {
      result = { snapped: false, target: undefined, guides: [] };
    }
  }
  if (!result.snapped && request.env.settings.ground && request.ground !== undefined && isHorizontal(request.plane)) {
    const lift = groundLift(request.ground, groupBounds(request), restingBase(request.elements, request.kinds));
    if (lift !== 0) request.transformBy(Mat4.translation(0, 0, lift));
  }
  return result;
}

export function isHorizontal(plane: Plane3): boolean {
  return Math.abs(Math.abs(plane.normal.z) - 1) < 1e-9;
}
