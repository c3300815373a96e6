// Ray casting against a set of triangles held as nine coordinates each
// (corners a, b, c): a few are tested one by one, more through a `BoxTree` of
// their boxes, made on the first ray that needs it. Both faces count.
import type { RayLike } from "../../platform/core/box_tree";
import { BoxTree } from "../../platform/core/box_tree";
import { Vec3 } from "../../platform/core/vec3";

export interface TriangleHit {
  index: number;
  t: number;
}

/** Triangles a caster tests one by one; more get a hierarchy. */
const DIRECT_TRIANGLES = 64;
/** Below this the ray counts as parallel to the triangle's plane (degenerate triangles too). */
const PARALLEL = 1e-12;

export class TriangleRayCaster {
  readonly count: number;
  private tree: BoxTree<number> | undefined;

  /** `corners` holds nine coordinates per triangle; it is kept, not copied. */
  constructor(readonly corners: Float64Array) {
    this.count = Math.floor(corners.length / 9);
  }

  /** The ray parameter t >= 0 of the hit on triangle `index` (Möller–Trumbore), or Infinity. */
  hit(index: number, ox: number, oy: number, oz: number, dx: number, dy: number, dz: number): number {
    const c = this.corners;
    const i = 9 * index;
    const ax = c[i]!;
    const ay = c[i + 1]!;
    const az = c[i + 2]!;
    const e1x = c[i + 3]! - ax;
    const e1y = c[i + 4]! - ay;
    const e1z = c[i + 5]! - az;
    const e2x = c[i + 6]! - ax;
    const e2y = c[i + 7]! - ay;
    const e2z = c[i + 8]! - az;
    const px = dy * e2z - dz * e2y;
    const py = dz * e2x - dx * e2z;
    const pz = dx * e2y - dy * e2x;
    const det = e1x * px + e1y * py + e1z * pz;
    if (Math.abs(det) < PARALLEL) return Infinity;
    const inv = 1 / det;
    const sx = ox - ax;
    const sy = oy - ay;
    const sz = oz - az;
    const u = (sx * px + sy * py + sz * pz) * inv;
    if (u < 0 || u > 1) return Infinity;
    const qx = sy * e1z - sz * e1y;
    const qy = sz * e1x - sx * e1z;
    const qz = sx * e1y - sy * e1x;
    const v = (dx * qx + dy * qy + dz * qz) * inv;
    if (v < 0 || u + v > 1) return Infinity;
    const t = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return t >= 0 ? t : Infinity;
  }

  /** The nearest hit closer than `maxDistance`; none when the ray meets no triangle there. */
  nearest(ray: RayLike, maxDistance = Infinity): TriangleHit | undefined {
    const { x: ox, y: oy, z: oz } = ray.origin;
    const { x: dx, y: dy, z: dz } = ray.direction;
    let best = maxDistance;
    let index = -1;
    if (this.count <= DIRECT_TRIANGLES) {
      for (let k = 0; k < this.count; k++) {
        const t = this.hit(k, ox, oy, oz, dx, dy, dz);
        if (t < best) {
          best = t;
          index = k;
        }
      }
    } else {
      this.tree ??= BoxTree.overBoxes(this.boxes());
      for (const visit of this.tree.rayWalk(ray, maxDistance)) {
        if (visit.entry > best) break;
        for (const k of visit.items) {
          const t = this.hit(k, ox, oy, oz, dx, dy, dz);
          if (t < best) {
            best = t;
            index = k;
          }
        }
      }
    }
    return index < 0 ? undefined : { index, t: best };
  }

  /** The unit normal of triangle `index`, turned to face against `direction`. */
  normal(index: number, direction: Vec3): Vec3 {
    const c = this.corners;
    const i = 9 * index;
    const a = new Vec3(c[i]!, c[i + 1]!, c[i + 2]!);
    const n = new Vec3(c[i + 3]!, c[i + 4]!, c[i + 5]!).sub(a).cross(new Vec3(c[i + 6]!, c[i + 7]!, c[i + 8]!).sub(a)).normalize();
    return n.dot(direction) > 0 ? n.negate() : n;
  }

  /** The triangles' boxes, six numbers each (lower x y z, upper x y z). */
  private boxes(): Float64Array {
    const c = this.corners;
    const boxes = new Float64Array(6 * this.count);
    for (let t = 0; t < this.count; t++) {
      const i = 9 * t;
      for (let a = 0; a < 3; a++) {
        boxes[6 * t + a] = Math.min(c[i + a]!, c[i + 3 + a]!, c[i + 6 + a]!);
        boxes[6 * t + 3 + a] = Math.max(c[i + a]!, c[i + 3 + a]!, c[i + 6 + a]!);
      }
    }
    return boxes;
  }
}
