// `PointHandle`: a handle at a point that is dragged in its plane (optionally
// along an axis), snapping to targets that lie in its plane; and
// `RotationHandle`, a ring arc whose drag reports the change of the pointer's
// angle about its axis.
import { Plane3, type Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { ACCENT_SCHEME, Handle, NORMAL_SCHEME, type HandlePointer } from "./handle";
import { ARC_RING, CIRCLE, DIAMOND, DOUBLE_ARROW, type HandleShape, shapeFromMask } from "./handle_shapes";

const MIN_TRAVEL = 10_000;
const PLANE_TOLERANCE = 0.1;

export interface PointHandleOptions {
  plane: Plane3;
  position: Vec3;
  axis?: Vec3;
  /** 0 normal (circle or double arrow), 2 diamond; other kinds draw in the accent colours. */
  kind?: number;
  orientToView?: boolean;
  snapping?: boolean;
  onPress?: (position: Vec3) => void;
  /** May answer a corrected position. */
  onMove?: (position: Vec3) => Vec3 | void;
  onRelease?: (position: Vec3) => void;
}

export function intersectPlane(ray: Ray, plane: Plane3): Vec3 | undefined {
  const t = plane.intersectRay(ray);
  return t === null ? undefined : ray.at(t);
}

export class PointHandle extends Handle {
  plane: Plane3;
  point: Vec3;
  axis: Vec3 | undefined;
  readonly kind: number;
  orientToView: boolean;
  snapping: boolean;
  private grabOffset: Vec3 | undefined;
  private startPoint = new Vec3();
  private travel = MIN_TRAVEL;

  constructor(private readonly options: PointHandleOptions) {
    super();
    this.plane = options.plane;
    this.point = options.position;
    this.axis = options.axis?.normalize();
    this.kind = options.kind ?? 0;
    this.orientToView = options.orientToView ?? false;
    this.snapping = options.snapping ?? true;
    this.colors = this.kind === 0 ? NORMAL_SCHEME : ACCENT_SCHEME;
  }

  position(): Vec3 {
    return this.point;
  }

  shape(): HandleShape {
    if (this.kind === 2) return shapeFromMask(DIAMOND);
    return shapeFromMask(this.axis !== undefined ? DOUBLE_ARROW : CIRCLE);
  }

  override screenAngle(toScreen: (p: Vec3) => Vec2): number {
    if (this.axis === undefined) return 0;
    const a = toScreen(this.point);
    const b = toScreen(this.point.add(this.axis));
    return Math.atan2(b.y - a.y, b.x - a.x);
  }

  get isPressed(): boolean {
    return this.grabOffset !== undefined;
  }

  override pointerDown(pointer: HandlePointer): void {
    const hit = intersectPlane(pointer.ray, this.plane) ?? this.point;
    this.grabOffset = hit.sub(this.point);
    this.startPoint = this.point;
    this.travel = Math.max(MIN_TRAVEL, 3 * this.point.length());
    this.options.onPress?.(this.point);
  }

  override pointerMove(pointer: HandlePointer): void {
    if (this.grabOffset === undefined) return;
    const hit = intersectPlane(pointer.ray, this.plane);
    if (hit === undefined) return;
    let next: Vec3;
    const target = pointer.snapTarget;
    if (target !== undefined && this.snapping && !pointer.modifiers.noSnapping && Math.abs(this.plane.signedDistance(target.position)) <= PLANE_TOLERANCE) {
      next = target.position;
    } else {
      next = hit.sub(this.grabOffset);
    }
    const moved = next.sub(this.startPoint);
    if (moved.length() > this.travel) next = this.startPoint.add(moved.normalize().scale(this.travel));
    if (this.axis !== undefined) next = this.startPoint.add(this.axis.scale(next.sub(this.startPoint).dot(this.axis)));
    const corrected = this.options.onMove?.(next);
    this.point = corrected ?? next;
    this.dirty = true;
  }

  override pointerUp(_pointer: HandlePointer): void {
    this.grabOffset = undefined;
    this.options.onRelease?.(this.point);
  }
}

export interface RotationHandleOptions {
  center: Vec3;
  axis: Vec3;
  radius: number;
  angle?: number;
  /** Receives the change of the pointer's angle, in (−π, π]. */
  onAngleChange: (delta: number) => void;
}

/** An angle in (−π, π]. */
export function normaliseAngle(angle: number): number {
  let a = angle % (2 * Math.PI);
  if (a <= -Math.PI) a += 2 * Math.PI;
  if (a > Math.PI) a -= 2 * Math.PI;
  return a;
}

export class RotationHandle extends Handle {
  center: Vec3;
  axis: Vec3;
  radius: number;
  angle: number;
  private lastAngle: number | undefined;

  constructor(private readonly options: RotationHandleOptions) {
    super();
    this.center = options.center;
    this.axis = options.axis.normalize();
    this.radius = options.radius;
    this.angle = options.angle ?? 0;
    this.cursor = "grab";
  }

  /** The arc's radius: at least ten pixels. */
  arcRadius(unitsPerPixel: number): number {
    return Math.max(this.radius, 10 * unitsPerPixel);
  }

  position(): Vec3 {
    return this.center;
  }

  /** Grabbed anywhere on the ring. */
  shape(): HandleShape {
    return shapeFromMask(ARC_RING);
  }

  /** A 270° arc starting at the current angle. */
  override worldPath(unitsPerPixel: number): Vec3[] {
    const [u, v] = this.frame();
    const r = this.arcRadius(unitsPerPixel);
    const segments = 27;
    const sweep = 1.5 * Math.PI;
    return Array.from({ length: segments + 1 }, (_, i) => {
      const a = this.angle + (i / segments) * sweep;
      return this.center.add(u.scale(r * Math.cos(a))).add(v.scale(r * Math.sin(a)));
    });
  }

  private frame(): [Vec3, Vec3] {
    const a = this.axis;
    const helper = Math.abs(a.z) < 0.9 ? new Vec3(0, 0, 1) : new Vec3(1, 0, 0);
    const u = helper.cross(a).normalize();
    return [u, a.cross(u)];
  }

  private pointerAngle(ray: Ray): number | undefined {
    const hit = intersectPlane(ray, Plane3.fromPointNormal(this.center, this.axis));
    if (hit === undefined) return undefined;
    const [u, v] = this.frame();
    const d = hit.sub(this.center);
    return Math.atan2(d.dot(v), d.dot(u));
  }

  override pointerDown(pointer: HandlePointer): void {
    this.lastAngle = this.pointerAngle(pointer.ray);
  }

  override pointerMove(pointer: HandlePointer): void {
    const now = this.pointerAngle(pointer.ray);
    if (now === undefined || this.lastAngle === undefined) return;
    const delta = normaliseAngle(now - this.lastAngle);
    this.lastAngle = now;
    this.angle = normaliseAngle(this.angle + delta);
    this.dirty = true;
    this.options.onAngleChange(delta);
  }

  override pointerUp(_pointer: HandlePointer): void {
    this.lastAngle = undefined;
  }
}
