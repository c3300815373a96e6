// Axis-aligned boxes in 2-D and 3-D: lower and upper corners, empty until a point is added.
import { Vec2, type Point2Like } from "./vec2";
import { Vec3, type Point3Like } from "./vec3";

export class Box2 {
  lower = new Vec2(Infinity, Infinity);
  upper = new Vec2(-Infinity, -Infinity);

  static of(points: Iterable<Point2Like>): Box2 {
    const box = new Box2();
    for (const p of points) box.addPoint(p);
    return box;
  }

  isEmpty(): boolean {
    return !(this.lower.x <= this.upper.x && this.lower.y <= this.upper.y);
  }

  addPoint(p: Point2Like): this {
    this.lower = this.lower.min(p);
    this.upper = this.upper.max(p);
    return this;
  }

  addBox(box: Box2): this {
    if (!box.isEmpty()) this.addPoint(box.lower).addPoint(box.upper);
    return this;
  }

  /** Grown by `margin` on every side; an empty box stays empty. */
  grow(margin: number): Box2 {
    const out = new Box2();
    if (!this.isEmpty()) {
      out.lower = new Vec2(this.lower.x - margin, this.lower.y - margin);
      out.upper = new Vec2(this.upper.x + margin, this.upper.y + margin);
    }
    return out;
  }

  size(): Vec2 {
    return this.isEmpty() ? new Vec2() : this.upper.sub(this.lower);
  }

  center(): Vec2 {
    return this.lower.lerp(this.upper, 0.5);
  }

  diagonal(): number {
    return this.isEmpty() ? 0 : this.upper.distance(this.lower);
  }

  containsPoint(p: Point2Like): boolean {
    return p.x >= this.lower.x && p.x <= this.upper.x && p.y >= this.lower.y && p.y <= this.upper.y;
  }

  /** Closed boxes overlap (touching counts). */
  intersects(box: Box2): boolean {
    return (
      !this.isEmpty() &&
      !box.isEmpty() &&
      this.lower.x <= box.upper.x &&
      box.lower.x <= this.upper.x &&
      this.lower.y <= box.upper.y &&
      box.lower.y <= this.upper.y
    );
  }

  clone(): Box2 {
    return new Box2().addBox(this);
  }
}

export class Box3 {
  lower = new Vec3(Infinity, Infinity, Infinity);
  upper = new Vec3(-Infinity, -Infinity, -Infinity);

  static of(points: Iterable<Point3Like>): Box3 {
    const box = new Box3();
    for (const p of points) box.addPoint(p);
    return box;
  }

  isEmpty(): boolean {
    return !(this.lower.x <= this.upper.x && this.lower.y <= this.upper.y && this.lower.z <= this.upper.z);
  }

  addPoint(p: Point3Like): this {
    this.lower = this.lower.min(p);
    this.upper = this.upper.max(p);
    return this;
  }

  addBox(box: Box3): this {
    if (!box.isEmpty()) this.addPoint(box.lower).addPoint(box.upper);
    return this;
  }

  grow(margin: number): Box3 {
    const out = new Box3();
    if (!this.isEmpty()) {
      out.lower = this.lower.sub(new Vec3(margin, margin, margin));
      out.upper = this.upper.add(new Vec3(margin, margin, margin));
    }
    return out;
  }

  size(): Vec3 {
    return this.isEmpty() ? new Vec3() : this.upper.sub(this.lower);
  }

  center(): Vec3 {
    return this.lower.lerp(this.upper, 0.5);
  }

  diagonal(): number {
    return this.isEmpty() ? 0 : this.upper.distance(this.lower);
  }

  containsPoint(p: Point3Like): boolean {
    return (
      p.x >= this.lower.x &&
      p.x <= this.upper.x &&
      p.y >= this.lower.y &&
      p.y <= this.upper.y &&
      p.z >= this.lower.z &&
      p.z <= this.upper.z
    );
  }

  intersects(box: Box3): boolean {
    return (
      !this.isEmpty() &&
      !box.isEmpty() &&
      this.lower.x <= box.upper.x &&
      box.lower.x <= this.upper.x &&
      this.lower.y <= box.upper.y &&
      box.lower.y <= this.upper.y &&
      this.lower.z <= box.upper.z &&
      box.lower.z <= this.upper.z
    );
  }

  clone(): Box3 {
    return new Box3().addBox(this);
  }
}
