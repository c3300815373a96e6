// `PointHash`: a hash grid of points for "is there an item within r" lookups.
import { Vec3, type Point3Like } from "../../platform/core/vec3";

function cellKey(i: number, j: number, k: number): number {
  return (Math.imul(i, 2376512323) ^ Math.imul(j, 3625334849) ^ Math.imul(k, 3407524639)) & 0x7fffffff;
}

export class PointHash<T> {
  private readonly cells = new Map<number, T[]>();
  private readonly size: number;

  constructor(
    readonly radius: number,
    private readonly positionOf: (item: T) => Point3Like,
  ) {
    this.size = 2 * radius;
  }

  private index(v: number): number {
    return Math.floor(v / this.size);
  }

  add(item: T): void {
    const p = this.positionOf(item);
    const key = cellKey(this.index(p.x), this.index(p.y), this.index(p.z));
    let cell = this.cells.get(key);
    if (cell === undefined) this.cells.set(key, (cell = []));
    cell.push(item);
  }

  /** The first item closer than r, looking in the 2 × 2 × 2 cells on the point's side. */
  lookup(point: Point3Like): T | undefined {
    const p = Vec3.from(point);
    const axes = [p.x, p.y, p.z].map((v) => {
      const i = this.index(v);
      return [i, v - i * this.size < this.radius ? i - 1 : i + 1];
    });
    for (const i of axes[0]!) for (const j of axes[1]!) for (const k of axes[2]!) {
      for (const item of this.cells.get(cellKey(i, j, k)) ?? []) {
        if (p.distance(this.positionOf(item)) < this.radius) return item;
      }
    }
    return undefined;
  }

  /** Every item within the distance; scans all items when the covered cells outnumber the stored ones. */
  within(point: Point3Like, distance: number): T[] {
    const p = Vec3.from(point);
    const lo = [p.x, p.y, p.z].map((v) => this.index(v - distance));
    const hi = [p.x, p.y, p.z].map((v) => this.index(v + distance));
    const covered = (hi[0]! - lo[0]! + 1) * (hi[1]! - lo[1]! + 1) * (hi[2]! - lo[2]! + 1);
    const out: T[] = [];
    const check = (item: T) => {
      if (p.distance(this.positionOf(item)) <= distance) out.push(item);
    };
    if (covered > this.cells.size) {
      for (const cell of this.cells.values()) cell.forEach(check);
      return out;
    }
    const seen = new Set<number>();
    for (let i = lo[0]!; i <= hi[0]!; i++) for (let j = lo[1]!; j <= hi[1]!; j++) for (let k = lo[2]!; k <= hi[2]!; k++) {
      const key = cellKey(i, j, k);
      if (seen.has(key)) continue;
      seen.add(key);
      this.cells.get(key)?.forEach(check);
    }
    return out;
  }
}
