// Helpers shared by the region tests: random polygons, paths of point loops
// and even-odd areas measured by the outside clipping library.
import polygonClipping, { type MultiPolygon, type Ring } from "polygon-clipping";
import { Vec2 } from "../../platform/core/vec2";
import { Path2d } from "../geometry/path2d";

/** A star-shaped simple polygon of n corners around (cx, cy) with radii in [r/2, r]. */
export function randomStar(random: () => number, n: number, cx: number, cy: number, r: number): Vec2[] {
  const points: Vec2[] = [];
  for (let i = 0; i < n; i++) {
    const angle = (2 * Math.PI * (i + 0.1 + 0.8 * random())) / n;
    const radius = r * (0.5 + 0.5 * random());
    points.push(new Vec2(cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)));
  }
  return points;
}

export function pathOfLoops(loops: readonly (readonly Vec2[])[]): Path2d {
  const path = new Path2d();
  for (const loop of loops) {
    path.moveTo(loop[0]!);
    path.lineTos(loop.slice(1));
    path.close();
  }
  return path;
}

export function ringOf(loop: readonly { x: number; y: number }[]): Ring {
  return loop.map((p) => [p.x, p.y]);
}

function ringArea(ring: Ring): number {
  let sum = 0;
  for (let i = 0; i < ring.length; i++) {
    const [x1, y1] = ring[i]!;
    const [x2, y2] = ring[(i + 1) % ring.length]!;
    sum += x1 * y2 - x2 * y1;
  }
  return Math.abs(sum) / 2;
}

export function multiPolygonArea(shape: MultiPolygon): number {
  let area = 0;
  for (const polygon of shape) polygon.forEach((ring, i) => (area += i === 0 ? ringArea(ring) : -ringArea(ring)));
  return area;
}

/** The even-odd area of point loops: the exclusive or of all of them. */
export function evenOddArea(loops: readonly (readonly { x: number; y: number }[])[]): number {
  const usable = loops.filter((l) => l.length >= 3);
  if (usable.length === 0) return 0;
  const [first, ...rest] = usable.map((l) => [ringOf(l)]);
  return multiPolygonArea(polygonClipping.xor(first!, ...rest));
}

/** The even-odd area of a path of line segments (curves sampled). */
export function pathArea(path: Path2d): number {
  return evenOddArea(path.subPaths.map((sub) => sub.samplePoints()));
}
