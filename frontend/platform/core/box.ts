// Axis-aligned boxes in 2-D and 3-D: lower and upper corners, empty until a point is added.
// One base holds what the two share; each subclass spells out its per-axis tests,
// which stay written out because boxes are tested in the tight loops of the spatial indexes.
import { Vec2, type Point2Like } from "./vec2";
import { Vec3, type Point3Like } from "./vec3";

/** What a box needs of its corner vectors (`Vec2` and `Vec3` both have it). */
interface CornerVector<V, P> {
  add(v: P): V;
  sub(v: P): V;
  min(v: P): V;
  max(v: P): V;
  lerp(v: P, t: number): V;
  distance(v: P): number;
}

abstract class AxisBox<V extends CornerVector<V, P> & P, P, B extends AxisBox<V, P, B>> {
  abstract lower: V;
  abstract upper: V;
  /** A vector with every component equal to `value`. */
  protected abstract filled(value: number): V;
  /** A new empty box of the same kind. */
  protected abstract empty(): B;

  static of<V extends CornerVector<V, P> & P, P, B extends AxisBox<V, P, B>>(
    this: new () => B,
    points: Iterable<P>,
  ): B {
    const box = new this();
    for (const p of points) box.addPoint(p);
    return box;
  }

  abstract isEmpty(): boolean;

  abstract containsPoint(p: P): boolean;

  /** Closed boxes overlap (touching counts). */
  abstract intersects(box: B): boolean;

  addPoint(p: P): this {
    this.lower = this.lower.min(p);
    this.upper = this.upper.max(p);
    return this;
  }

  addBox(box: AxisBox<V, P, B>): this {
    if (!box.isEmpty()) this.addPoint(box.lower).addPoint(box.upper);
    return this;
  }

  /** Grown by `margin` on every side; an empty box stays empty. */
  grow(margin: number): B {
    const out = this.empty();
    if (!this.isEmpty()) {
      const by = this.filled(margin);
      out.lower = this.lower.sub(by);
      out.upper = this.upper.add(by);
    }
    return out;
  }

  size(): V {
    return this.isEmpty() ? this.filled(0) : this.upper.sub(this.lower);
  }

  center(): V {
    return this.lower.lerp(this.upper, 0.5);
  }

  diagonal(): number {
    return this.isEmpty() ? 0 : this.upper.distance(this.lower);
  }

  clone(): B {
    return this.empty().addBox(this);
  }
}

export class Box2 extends AxisBox<Vec2, Point2Like, Box2> {
  lower = new Vec2(Infinity, Infinity);
  upper = new Vec2(-Infinity, -Infinity);

  isEmpty(): boolean {
    return !(this.lower.x <= this.upper.x && this.lower.y <= this.upper.y);
  }

  containsPoint(p: Point2Like): boolean {
    return p.x >= this.lower.x && p.x <= this.upper.x && p.y >= this.lower.y && p.y <= this.upper.y;
  }

  intersects(box: Box2): boolean {
    return !this.isEmpty() && !box.isEmpty() && this.lower.x <= box.upper.x && box.lower.x <= this.upper.x && this.lower.y <= box.upper.y && box.lower.y <= this.upper.y;
  }

  protected filled(value: number): Vec2 {
    return new Vec2(value, value);
  }

  protected empty(): Box2 {
    return new Box2();
  }
}

export class Box3 extends AxisBox<Vec3, Point3Like, Box3> {
  lower = new Vec3(Infinity, Infinity, Infinity);
  upper = new Vec3(-Infinity, -Infinity, -Infinity);

  isEmpty(): boolean {
    return !(this.lower.x <= this.upper.x && this.lower.y <= this.upper.y && this.lower.z <= this.upper.z);
  }

  containsPoint(p: Point3Like): boolean {
    const { lower, upper } = this;
    return p.x >= lower.x && p.x <= upper.x && p.y >= lower.y && p.y <= upper.y && p.z >= lower.z && p.z <= upper.z;
  }

  intersects(box: Box3): boolean {
    const { lower, upper } = this;
    return !this.isEmpty() && !box.isEmpty() && lower.x <= box.upper.x && box.lower.x <= upper.x && lower.y <= box.upper.y && box.lower.y <= upper.y && lower.z <= box.upper.z && box.lower.z <= upper.z;
  }

  protected filled(value: number): Vec3 {
    return new Vec3(value, value, value);
  }

  protected empty(): Box3 {
    return new Box3();
  }
}
