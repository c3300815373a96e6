// Real roots of a·x² + b·x + c = 0, in ascending order, computed without cancellation.
import { squaredTolerance } from "./tolerance";

export function solveQuadratic(a: number, b: number, c: number): number[] {
  if (!Number.isFinite(a) || !Number.isFinite(b) || !Number.isFinite(c)) return [];
  if (a === 0 && b === 0 && c === 0) return [];
  if (a === 0) return b === 0 ? [] : [-c / b];
  // Scaling by a power of two keeps the discriminant inside the range of doubles.
  const scale = 2 ** -Math.floor(Math.log2(Math.max(Math.abs(a), Math.abs(b), Math.abs(c))));
  a *= scale;
  b *= scale;
  c *= scale;
  const discriminant = b * b - 4 * a * c;
  if (discriminant <= 0) {
    if (-discriminant > squaredTolerance(b * b + Math.abs(4 * a * c))) return [];
    const root = -b / (2 * a);
    return [root === 0 ? 0 : root];
  }
  const q = -(b + (b >= 0 ? 1 : -1) * Math.sqrt(discriminant)) / 2;
  return [q / a, c / q].filter(Number.isFinite).sort((x, y) => x - y);
}
