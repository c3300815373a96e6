// Ray casting against a set of triangles through a `BoxTree` of their boxes.
import type { Ray, Triangle3 } from "../../platform/core/geometry3";
import { BoxTree } from "../../platform/core/box_tree";

export interface TriangleHit {
  index: number;
  t: number;
}

const DEGENERATE = 1e-12;

export class TriangleRayCaster {
  private readonly tree: BoxTree<number>;

  constructor(private readonly triangles: readonly Triangle3[]) {
    this.tree = new BoxTree((i: number) => triangles[i]!.box(), triangles.map((_, i) => i));
  }

  /** Möller–Trumbore with degenerate triangles skipped; only hits with t > 0. */
  private hit(index: number, ray: Ray): number | undefined {
    const triangle = this.triangles[index]!;
    const e1 = triangle.b.sub(triangle.a);
    const e2 = triangle.c.sub(triangle.a);
    const p = ray.direction.cross(e2);
    const det = e1.dot(p);
    const area = e1.cross(e2).length() / 2;
    if (area === 0 || Math.abs(det) / (2 * area) < DEGENERATE) return undefined;
    const s = ray.origin.sub(triangle.a);
    const u = s.dot(p) / det;
    if (u < 0 || u > 1) return undefined;
    const q = s.cross(e1);
    const v = ray.direction.dot(q) / det;
    if (v < 0 || u + v > 1) return undefined;
    const t = e2.dot(q) / det;
    return t > 0 ? t : undefined;
  }

  /** Calls back with each hit in node order; the callback returns true to stop. */
  cast(ray: Ray, onHit: (hit: TriangleHit) => boolean, maxDistance = Infinity): void {
    for (const visit of this.tree.rayWalk(ray, maxDistance)) {
      for (const index of visit.items) {
        const t = this.hit(index, ray);
        if (t !== undefined && t <= maxDistance && onHit({ index, t })) return;
      }
    }
  }

  /** The nearest hit. */
  nearest(ray: Ray, maxDistance = Infinity): TriangleHit | undefined {
    let best: TriangleHit | undefined;
    for (const visit of this.tree.rayWalk(ray, maxDistance)) {
      if (best !== undefined && visit.entry > best.t) break;
      for (const index of visit.items) {
        const t = this.hit(index, ray);
        if (t !== undefined && t <= maxDistance && (best === undefined || t < best.t)) best = { index, t };
      }
    }
    return best;
  }
}
