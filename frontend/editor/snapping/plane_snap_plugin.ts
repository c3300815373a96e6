// `PlaneSnapPlugin` ("plane-snap-plugin", developer features): aligns the
// moving group's edges and centre to those of partner elements standing on
// the same plane, and (with equal distances on) places it at a gap size the
// partners already show. Shifts are compared in screen pixels; centre to
// centre gets a 0.1 pixel bonus, equal gaps a 0.05 pixel bonus.
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import { screenDistance, type SnapEnvironment } from "./snap_environment";
import type { DragRecord, ProposalRequest, SnapPlugin, SnapProposal } from "./snap_plugins";

export const PLANE_SNAP_PLUGIN = "plane-snap-plugin";
const PARALLEL = 0.95;
const ON_PLANE = 0.1;
const SURFACE_REACH = 50;
const SURFACE_DISTANCE = 100;
const SAME_NORMAL = 0.99;
const CENTRE_BONUS = 0.1;
const GAP_BONUS = 0.05;
const GUIDE_OVERHANG_PIXELS = 6;

interface Frame {
  origin: Vec3;
  x: Vec3;
  y: Vec3;
  up: Vec3;
  toLocal: Mat4;
  surfaceId: string | undefined;
}

/** Lower, centre and upper edge of an interval. */
type Edges = [number, number, number];

interface AxisCandidate {
  shift: number;
  score: number;
  guide: [Vec3, Vec3][];
}

function frameOf(origin: Vec3, x: Vec3, up: Vec3, surfaceId?: string): Frame {
  const y = up.cross(x).normalize();
  const world = Mat4.fromRows([
    [x.x, y.x, up.x, origin.x],
    [x.y, y.y, up.y, origin.y],
    [x.z, y.z, up.z, origin.z],
    [0, 0, 0, 1],
  ]);
  return { origin, x, y, up, toLocal: world.inverse() ?? Mat4.identity(), surfaceId };
}

function localBox(frame: Frame, box: Box3): Box3 {
  const out = new Box3();
  if (box.isEmpty()) return out;
  for (let k = 0; k < 8; k++) {
    out.addPoint(frame.toLocal.applyToPoint(new Vec3(k & 1 ? box.upper.x : box.lower.x, k & 2 ? box.upper.y : box.lower.y, k & 4 ? box.upper.z : box.lower.z)));
  }
  return out;
}

function edges(box: Box3, axis: "x" | "y"): Edges {
  return [box.lower[axis], (box.lower[axis] + box.upper[axis]) / 2, box.upper[axis]];
}

export class PlaneSnapPlugin implements SnapPlugin {
  readonly id = PLANE_SNAP_PLUGIN;
  private record: DragRecord | undefined;
  private frame: Frame | undefined;
  private partners: { element: PositionedElement; box: Box3 }[] = [];
  /** The moving group's box relative to the moving point, in the frame. */
  private movingBox: Box3 | undefined;

  beginDrag(record: DragRecord): void {
    this.record = record;
    this.frame = undefined;
    this.partners = [];
    this.movingBox = undefined;
  }

  endDrag(): void {
    this.record = undefined;
    this.frame = undefined;
    this.partners = [];
  }

  private buildFrame(request: ProposalRequest): Frame | undefined {
    const record = this.record!;
    const first = record.moved[0];
    if (first === undefined) return undefined;
    const candidate = request.candidate;
    const linkable = record.moved.some((e) => record.env.kinds.of(e).isLinkable(e));
    if (linkable && candidate?.kind === "surface" && candidate.sourceElement !== undefined) {
      const normal = (candidate.up ?? candidate.direction)?.normalize();
      if (normal === undefined) return undefined;
      const old = this.frame;
      if (old?.surfaceId === candidate.sourceElement.id && old.up.dot(normal) >= SAME_NORMAL) return old;
      const helper = Math.abs(normal.z) < 0.9 ? new Vec3(0, 0, 1) : new Vec3(1, 0, 0);
      return this.partnersOnSurface(frameOf(candidate.position, helper.cross(normal).normalize(), normal, candidate.sourceElement.id), candidate);
    }
    if (this.frame !== undefined && this.frame.surfaceId === undefined) return this.frame;
    const world = first.worldTransform(true);
    const origin = world.applyToPoint(new Vec3());
    const frame = frameOf(origin, world.applyToDirection(new Vec3(1, 0, 0)).normalize(), world.applyToDirection(new Vec3(0, 0, 1)).normalize());
    this.partners = record.candidates.flatMap((element) => {
      const m = element.worldTransform(true);
      const up = m.applyToDirection(new Vec3(0, 0, 1)).normalize();
      const at = m.applyToPoint(new Vec3());
      if (Math.abs(up.dot(frame.up)) < PARALLEL || Math.abs(at.sub(frame.origin).dot(frame.up)) > ON_PLANE) return [];
      return [{ element, box: localBox(frame, record.env.kinds.bounds(element)) }];
    });
    return frame;
  }

  private partnersOnSurface(frame: Frame, candidate: LinkAnchor): Frame {
    const record = this.record!;
    const surface = candidate.sourceElement as PositionedElement;
    const surfaceBox = record.env.kinds.bounds(surface).grow(SURFACE_REACH);
    this.partners = record.candidates.flatMap((element) => {
      if (element === surface) return [];
      const box = record.env.kinds.bounds(element);
      if (!box.intersects(surfaceBox)) return [];
      const m = element.worldTransform(true);
      const parallel = [new Vec3(1, 0, 0), new Vec3(0, 1, 0), new Vec3(0, 0, 1)].some((a) => Math.abs(m.applyToDirection(a).normalize().dot(frame.up)) >= PARALLEL);
      if (!parallel || Math.abs(m.applyToPoint(new Vec3()).sub(frame.origin).dot(frame.up)) > SURFACE_DISTANCE) return [];
      return [{ element, box: localBox(frame, box) }];
    });
    return frame;
  }

  propose(request: ProposalRequest): SnapProposal | undefined {
    const record = this.record;
    if (record === undefined) return undefined;
    const frame = this.buildFrame(request);
    this.frame = frame;
    if (frame === undefined || this.partners.length === 0) return undefined;
    const env = request.env;
    const point = frame.toLocal.applyToPoint(request.point);
    if (this.movingBox === undefined) {
      const group = new Box3();
      for (const element of record.moved) group.addBox(localBox(frame, env.kinds.bounds(element)));
      this.movingBox = new Box3();
      this.movingBox.addPoint(group.lower.sub(point)).addPoint(group.upper.sub(point));
    }
    const moving = new Box3();
    moving.addPoint(point.add(this.movingBox.lower)).addPoint(point.add(this.movingBox.upper));
    const toWorld = (x: number, y: number, z = point.z) => frame.origin.add(frame.x.scale(x)).add(frame.y.scale(y)).add(frame.up.scale(z));
    const pixelsOf = (axis: "x" | "y", shift: number) => {
      const a = toWorld(point.x, point.y);
      const b = axis === "x" ? toWorld(point.x + shift, point.y) : toWorld(point.x, point.y + shift);
      return screenDistance(env, a, b);
    };
    const best = (axis: "x" | "y"): AxisCandidate | undefined => {
      let winner: AxisCandidate | undefined;
      const consider = (candidate: AxisCandidate) => {
        if (candidate.score < record.snapDistance && (winner === undefined || candidate.score < winner.score)) winner = candidate;
      };
      const mine = edges(moving, axis);
      for (const partner of this.partners) {
        const theirs = edges(partner.box, axis);
        for (let i = 0; i < 3; i++) {
          for (let j = 0; j < 3; j++) {
            const shift = theirs[j]! - mine[i]!;
            const score = pixelsOf(axis, shift) - (i === 1 && j === 1 ? CENTRE_BONUS : 0);
            consider({ shift, score, guide: [alignmentGuide(axis, theirs[j]!, moving, partner.box, toWorld, env)] });
          }
        }
      }
      if (env.settings.equalDistance) for (const candidate of this.gapCandidates(axis, moving, pixelsOf, toWorld)) consider(candidate);
      return winner;
    };
    const x = best("x");
    const y = best("y");
    if (x === undefined && y === undefined) return undefined;
    const shifted = toWorld(point.x + (x?.shift ?? 0), point.y + (y?.shift ?? 0));
    return { position: shifted, guides: [...(x?.guide ?? []), ...(y?.guide ?? [])], xShift: x?.shift, yShift: y?.shift, priority: 0 };
  }

  /** Placing the moving box one existing gap after a partner's upper edge or before its lower edge. */
  private gapCandidates(axis: "x" | "y", moving: Box3, pixelsOf: (axis: "x" | "y", shift: number) => number, toWorld: (x: number, y: number) => Vec3): AxisCandidate[] {
    const boxes = this.partners.map((p) => p.box);
    const gaps: { size: number; from: number; to: number }[] = [];
    for (let i = 0; i < boxes.length; i++) {
      for (let j = 0; j < boxes.length; j++) {
        const a = boxes[i]!;
        const b = boxes[j]!;
        if (i !== j && a.upper[axis] < b.lower[axis]) gaps.push({ size: b.lower[axis] - a.upper[axis], from: a.upper[axis], to: b.lower[axis] });
      }
    }
    const out: AxisCandidate[] = [];
    const width = moving.upper[axis] - moving.lower[axis];
    for (const gap of gaps) {
      const same = gaps.filter((g) => Math.abs(g.size - gap.size) <= Math.max(0.01 * gap.size, 0.001));
      const markers = same.map((g): [Vec3, Vec3] => (axis === "x" ? [toWorld(g.from, 0), toWorld(g.to, 0)] : [toWorld(0, g.from), toWorld(0, g.to)]));
      for (const box of boxes) {
        for (const lower of [box.upper[axis] + gap.size, box.lower[axis] - gap.size - width]) {
          const shift = lower - moving.lower[axis];
          out.push({ shift, score: pixelsOf(axis, shift) - GAP_BONUS, guide: markers });
        }
      }
    }
    return out;
  }
}

function alignmentGuide(
  axis: "x" | "y",
  at: number,
  moving: Box3,
  partner: Box3,
  toWorld: (x: number, y: number) => Vec3,
  env: SnapEnvironment,
): [Vec3, Vec3] {
  const other = axis === "x" ? "y" : "x";
  const low = Math.min(moving.lower[other], partner.lower[other]);
  const high = Math.max(moving.upper[other], partner.upper[other]);
  const overhang = GUIDE_OVERHANG_PIXELS * (env.unitsPerPixel ?? 1);
  return axis === "x" ? [toWorld(at, low - overhang), toWorld(at, high + overhang)] : [toWorld(low - overhang, at), toWorld(high + overhang, at)];
}
