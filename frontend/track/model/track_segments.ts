// The track segments of a piece, `LSeg`, `CSeg` and `BezSeg`: document
// elements with a pose in their parent's frame whose geometry is a straight,
// a left-turning circular arc or a Bezier curve in their own frame. Inside a
// route they are running track; elsewhere they are drawing lines.
import { toDegrees, toRadians, normalizeAngle } from "../../platform/core/angles";
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement, WriteOptions } from "../../document/elements/plan_element";
import { linearDeterminant, poseMatrix } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import { attributeText, type DocumentNode } from "../../document/syntax/document_node";
import { formatNumber, formatVec3, parseNumberOrZero, parseVec3 } from "../../document/syntax/attribute_texts";
import { deCasteljau } from "../geometry/bezier";
import { Polyline3d, type RayNearest } from "../geometry/polyline3d";
import { failed, OK, type Status } from "./status";

/** End points and outward end directions. */
export interface SegmentEnds {
  start: Vec3;
  end: Vec3;
  startOut: Vec3;
  endOut: Vec3;
}

export type SegmentSnapKind =
  | "line_start"
  | "line_end"
  | "circle_center"
  | "circle_segment_start"
  | "circle_segment_end"
  | "bezier_start"
  | "bezier_end";

export interface SegmentSnapPoint {
  kind: SegmentSnapKind;
  position: Vec3;
  direction: Vec3 | undefined;
}

/** Steps of the route polyline through a circular segment: 1/60 rad each. */
export const ARC_STEP = 1 / 60;
/** Parameters of a Bezier segment along a route: 0 to 1 in steps of 1/128. */
export const BEZIER_ROUTE_STEPS = 128;
/** Steps of the polyline that measures and draws a Bezier segment. */
export const BEZIER_STEPS = 64;

const SIMILARITY_TOLERANCE = 1e-9;

/** The uniform scale of a rotation, mirror or uniform scale (with any translation); none for shear or stretch. */
export function similarityScale(m: Mat4): number | undefined {
  const columns = [0, 1, 2].map((c) => new Vec3(m.m[c * 4]!, m.m[c * 4 + 1]!, m.m[c * 4 + 2]!));
  const lengths = columns.map((c) => c.length());
  const scale = lengths[0]!;
  if (!(scale > 0)) return undefined;
  const tolerance = SIMILARITY_TOLERANCE * Math.max(1, scale * scale);
  for (let i = 0; i < 3; i++) {
    if (Math.abs(lengths[i]! - scale) > SIMILARITY_TOLERANCE * Math.max(1, scale)) return undefined;
    for (let j = i + 1; j < 3; j++) if (Math.abs(columns[i]!.dot(columns[j]!)) > tolerance) return undefined;
  }
  return scale;
}

/** A pose mapped by a transform: position, direction and up (both normalised). */
export function transformPose(pose: Pose, m: Mat4): Pose {
  return new Pose(
    m.applyToPoint(pose.position),
    m.applyToDirection(pose.direction).normalize(),
    m.applyToDirection(pose.up).normalize(),
  );
}

export abstract class TrackSegment extends PositionedElement {
  /** Running track (inside a route) rather than a drawing line. */
  declare isTrack: boolean;

  protected override resetState(): void {
    super.resetState();
    this.isTrack = false;
  }

  /** The geometry in the segment's own frame. */
  abstract localEnds(): SegmentEnds;
  /** Points through the segment in its own frame, from start to end. */
  protected abstract localPoints(): Vec3[];
  abstract length(): number;
  protected abstract scaleGeometry(factor: number): void;
  /** The segment's own kind of snap points, in order: start, end (a circle also its centre first). */
  protected abstract snapKinds(): [SegmentSnapKind, SegmentSnapKind];

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "track") {
      this.isTrack = text === "true";
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "track") return this.isTrack ? "true" : undefined;
    return super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.isTrack) node["track"] = "true";
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.isTrack = (source as TrackSegment).isTrack;
  }

  /** The frame of the segment in its parent's frame. */
  poseFrame(): Mat4 {
    return poseMatrix(this.pose);
  }

  /** End points and outward directions in the parent's frame. */
  ends(): SegmentEnds {
    const local = this.localEnds();
    const m = this.poseFrame();
    return {
      start: m.applyToPoint(local.start),
      end: m.applyToPoint(local.end),
      startOut: m.applyToDirection(local.startOut).normalize(),
      endOut: m.applyToDirection(local.endOut).normalize(),
    };
  }

  /** The segment as a polyline in the parent's frame. */
  polyline(): Polyline3d {
    const m = this.poseFrame();
    const polyline = Polyline3d.of(this.localPoints().map((p) => m.applyToPoint(p)));
    polyline.defaultUp = this.pose.up;
    return polyline;
  }

  snapPoints(): SegmentSnapPoint[] {
    const ends = this.ends();
    const [start, end] = this.snapKinds();
    return [
      { kind: start, position: ends.start, direction: ends.startOut },
      { kind: end, position: ends.end, direction: ends.endOut },
    ];
  }

  /** The segment's point nearest to a ray given in the parent's frame. */
  nearestToRay(ray: Ray): RayNearest | undefined {
    return this.polyline().nearestToRay(ray);
  }

  /** Maps the segment by a rotation, mirror or uniform scale of the parent's frame. */
  transformBy(m: Mat4): Status {
    const scale = similarityScale(m);
    if (scale === undefined) return failed(`${this.type} only supports rotation, mirroring and uniform scaling (no shear/non-uniform)`);
    this.mapPose(m, linearDeterminant(m) < 0);
    if (scale !== 1) this.scaleGeometry(scale);
    this.markModified(true);
    return OK;
  }

  /** Takes the mapped pose; types whose geometry is not symmetric about their x axis correct a mirror here. */
  protected mapPose(m: Mat4, _mirrors: boolean): void {
    this.setPoseParts(transformPose(this.pose, m));
  }

  /** A transformed copy keeps the geometry by applying the remaining local transform in the segment's own frame. */
  protected override applyLocalTransform(local: Mat4): boolean {
    const frame = this.pose;
    this.setPoseParts(new Pose());
    if (!this.transformBy(local).ok) return false;
    const m = poseMatrix(frame);
    this.setPoseParts(transformPose(this.pose, m));
    return true;
  }
}

export class LSeg extends TrackSegment {
  override type = "LSeg";
  declare len: number;

  protected override resetState(): void {
    super.resetState();
    this.len = 0;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "len") {
      this.len = parseNumberOrZero(text);
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    return name === "len" ? formatNumber(this.len) : super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["len"] = formatNumber(this.len);
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.len = (source as LSeg).len;
  }

  localEnds(): SegmentEnds {
    return { start: new Vec3(), end: new Vec3(this.len, 0, 0), startOut: new Vec3(-1, 0, 0), endOut: new Vec3(1, 0, 0) };
  }

  protected localPoints(): Vec3[] {
    return [new Vec3(), new Vec3(this.len, 0, 0)];
  }

  length(): number {
    return this.len;
  }

  protected scaleGeometry(factor: number): void {
    this.len *= factor;
  }

  protected snapKinds(): [SegmentSnapKind, SegmentSnapKind] {
    return ["line_start", "line_end"];
  }
}

export class CSeg extends TrackSegment {
  override type = "CSeg";
  declare rad: number;
  /** Radians; the document holds degrees. */
  declare arc: number;

  protected override resetState(): void {
    super.resetState();
    this.rad = 0;
    this.arc = 0;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "rad") {
      this.rad = parseNumberOrZero(text);
      return true;
    }
    if (name === "arc") {
      this.arc = toRadians(parseNumberOrZero(text));
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "rad") return formatNumber(this.rad);
    if (name === "arc") return formatNumber(toDegrees(this.arc));
    return super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["rad"] = formatNumber(this.rad);
    node["arc"] = formatNumber(toDegrees(this.arc));
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.rad = (source as CSeg).rad;
    this.arc = (source as CSeg).arc;
  }

  /** The turned angle as walked: a negative angle counts as its complement in [0, 2π). */
  walkedAngle(): number {
    return this.arc < 0 ? normalizeAngle(this.arc) : this.arc;
  }

  /** The point at angle b on the circle about (0, r): b runs from −π/2 to arc − π/2. */
  localPointAt(b: number): Vec3 {
    return new Vec3(this.rad * Math.cos(b), this.rad + this.rad * Math.sin(b), 0);
  }

  localEnds(): SegmentEnds {
    const r = this.rad;
    const a = this.arc;
    return {
      start: new Vec3(),
      end: new Vec3(r * Math.sin(a), r - r * Math.cos(a), 0),
      startOut: new Vec3(-1, 0, 0),
      endOut: new Vec3(Math.cos(a), Math.sin(a), 0),
    };
  }

  /** n + 1 points, n = ceil(angle / (1/60 rad)); none for a zero radius or angle. */
  protected localPoints(): Vec3[] {
    const angle = this.walkedAngle();
    if (this.rad === 0 || angle === 0) return [];
    const n = Math.ceil(angle / ARC_STEP);
    const points: Vec3[] = [];
    for (let i = 0; i <= n; i++) points.push(i === 0 ? new Vec3() : i === n ? this.localEnds().end : this.localPointAt(-Math.PI / 2 + (angle * i) / n));
    return points;
  }

  /** The circle's centre in the parent's frame. */
  centre(): Vec3 {
    return this.poseFrame().applyToPoint(new Vec3(0, this.rad, 0));
  }

  length(): number {
    return this.rad * this.walkedAngle();
  }

  protected scaleGeometry(factor: number): void {
    this.rad *= factor;
  }

  protected snapKinds(): [SegmentSnapKind, SegmentSnapKind] {
    return ["circle_segment_start", "circle_segment_end"];
  }

  override snapPoints(): SegmentSnapPoint[] {
    return [{ kind: "circle_center", position: this.centre(), direction: undefined }, ...super.snapPoints()];
  }

  /** A mirrored arc still turns left: it is described from its other end, with the old end direction reversed. */
  protected override mapPose(m: Mat4, mirrors: boolean): void {
    if (!mirrors) {
      super.mapPose(m, mirrors);
      return;
    }
    const ends = this.ends();
    this.setPoseParts(
      new Pose(m.applyToPoint(ends.end), m.applyToDirection(ends.endOut).normalize().negate(), m.applyToDirection(this.pose.up).normalize()),
    );
  }
}

export class BezSeg extends TrackSegment {
  override type = "BezSeg";
  /** Control points in the segment's own frame. */
  declare controls: Vec3[];

  protected override resetState(): void {
    super.resetState();
    this.controls = [];
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean, _registry: ElementRegistry): boolean {
    if (node._type !== "P") return false;
    this.controls.push(parseVec3(attributeText(node, "pos") ?? "", legacy));
    return true;
  }

  protected override childNodes(legacy: boolean, options: WriteOptions): DocumentNode[] {
    return [...this.controls.map((p): DocumentNode => ({ _type: "P", pos: formatVec3(p, legacy) })), ...super.childNodes(legacy, options)];
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    if (node._items === undefined && this.controls.length > 0) node._items = this.childNodes(legacy, options);
    return node;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.controls = [...(source as BezSeg).controls];
  }

  localEnds(): SegmentEnds {
    const p = this.controls;
    const n = p.length - 1;
    if (n < 1) {
      const only = p[0] ?? new Vec3();
      return { start: only, end: only, startOut: new Vec3(-1, 0, 0), endOut: new Vec3(1, 0, 0) };
    }
    return { start: p[0]!, end: p[n]!, startOut: p[0]!.sub(p[1]!).normalize(), endOut: p[n]!.sub(p[n - 1]!).normalize() };
  }

  /** The curve at the given number of equal parameter steps. */
  sampleLocal(steps: number): Vec3[] {
    if (this.controls.length === 0) return [];
    const points: Vec3[] = [];
    for (let i = 0; i <= steps; i++) points.push(deCasteljau(this.controls, i / steps));
    return points;
  }

  protected localPoints(): Vec3[] {
    return this.sampleLocal(BEZIER_STEPS);
  }

  /** The length of the 64-step polyline. */
  length(): number {
    const points = this.sampleLocal(BEZIER_STEPS);
    let total = 0;
    for (let i = 1; i < points.length; i++) total += points[i]!.distance(points[i - 1]!);
    return total;
  }

  protected scaleGeometry(factor: number): void {
    this.controls = this.controls.map((p) => p.scale(factor));
  }

  protected snapKinds(): [SegmentSnapKind, SegmentSnapKind] {
    return ["bezier_start", "bezier_end"];
  }

  /** Under a mirror the mapped frame's y axis is reversed, so the control points take y negated. */
  protected override mapPose(m: Mat4, mirrors: boolean): void {
    super.mapPose(m, mirrors);
    if (mirrors) this.controls = this.controls.map((p) => new Vec3(p.x, -p.y, p.z));
  }
}
