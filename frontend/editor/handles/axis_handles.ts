// Axis handle pairs for resizing along several axes: per axis two square
// handles at centre ± half size along the axis, facing the view, the second
// turned by π, in the three axis colour schemes in turn; a drag reports the
// axis index and the change along the axis.
import { Plane3 } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import { AXIS_SCHEMES, Handle, type HandlePointer } from "./handle";
import { BASE_SIZE, type HandleShape, squareShape } from "./handle_shapes";
import { intersectPlane } from "./point_handle";

const SIDE = 24;

export class AxisHandle extends Handle {
  private grab: Vec3 | undefined;

  constructor(
    private center: Vec3,
    readonly axis: Vec3,
    readonly axisIndex: number,
    private halfSize: number,
    /** +1 on the positive side, −1 on the negative one (the shape turned by π). */
    readonly side: 1 | -1,
    private readonly onChange: (axisIndex: number, change: number) => void,
  ) {
    super();
    this.colors = AXIS_SCHEMES[axisIndex % AXIS_SCHEMES.length]!;
  }

  position(): Vec3 {
    return this.center.add(this.axis.scale(this.side * this.halfSize));
  }

  shape(): HandleShape {
    return squareShape((SIDE / 20) * BASE_SIZE);
  }

  override screenAngle(toScreen: (p: Vec3) => Vec2): number {
    const a = toScreen(this.center);
    const b = toScreen(this.center.add(this.axis));
    return Math.atan2(b.y - a.y, b.x - a.x) + (this.side < 0 ? Math.PI : 0);
  }

  /** New centre and half size after the element changed. */
  update(center: Vec3, halfSize: number): void {
    this.center = center;
    this.halfSize = halfSize;
    this.dirty = true;
  }

  private pointOnAxis(pointer: HandlePointer): Vec3 | undefined {
    const normal = this.axis.cross(pointer.ray.direction).cross(this.axis);
    if (normal.lengthSquared() < 1e-12) return undefined;
    return intersectPlane(pointer.ray, Plane3.fromPointNormal(this.position(), normal.normalize()));
  }

  override pointerDown(pointer: HandlePointer): void {
    this.grab = this.pointOnAxis(pointer);
  }

  override pointerMove(pointer: HandlePointer): void {
    const point = this.pointOnAxis(pointer);
    if (point === undefined || this.grab === undefined) return;
    const change = point.sub(this.grab).dot(this.axis) * this.side;
    this.grab = point;
    if (change !== 0) this.onChange(this.axisIndex, change);
  }

  override pointerUp(): void {
    this.grab = undefined;
  }
}

/** Two handles per axis around the centre. */
export function axisHandlePairs(center: Vec3, axes: readonly Vec3[], halfSizes: readonly number[], onChange: (axisIndex: number, change: number) => void): AxisHandle[] {
  return axes.flatMap((axis, i) => [
    new AxisHandle(center, axis.normalize(), i, halfSizes[i] ?? 0, 1, onChange),
    new AxisHandle(center, axis.normalize(), i, halfSizes[i] ?? 0, -1, onChange),
  ]);
}
