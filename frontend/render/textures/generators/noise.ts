// The seeded noise every texture generator draws from: value-noise grids that
// repeat over the unit square, fractal sums of such grids that repeat over
// 1000 units, and the smoothstep ramp, all from the Mulberry32 generator.
import { mulberry32, type Random } from "../../../platform/core/mulberry32";

/** The seed of one noise layer: the generator's seed XOR the layer's constant. */
export function layerSeed(seed: number, constant: number): number {
  return (seed ^ constant) >>> 0;
}

function clamp01(x: number): number {
  return x < 0 ? 0 : x > 1 ? 1 : x;
}

/** s(a, b, x) = t²(3 - 2t) with t = clamp((x - a)/(b - a)). */
export function smoothstep(a: number, b: number, x: number): number {
  const t = clamp01((x - a) / (b - a));
  return t * t * (3 - 2 * t);
}

/** g(n): n x n random values drawn row by row, sampled with wrap-around and smoothstep weights. */
export class ValueGrid {
  private readonly values: Float64Array;

  constructor(readonly n: number, random: Random) {
    this.values = new Float64Array(n * n);
    for (let i = 0; i < n * n; i++) this.values[i] = random();
  }

  static seeded(n: number, seed: number): ValueGrid {
    return new ValueGrid(n, mulberry32(seed));
  }

  /** The value at (x n, y n); periodic over the unit square, in 0..1. */
  sample(x: number, y: number): number {
    const n = this.n;
    const fx = x * n;
    const fy = y * n;
    const ix = Math.floor(fx);
    const iy = Math.floor(fy);
    let tx = fx - ix;
    let ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const x0 = ((ix % n) + n) % n;
    const y0 = ((iy % n) + n) % n;
    const x1 = x0 + 1 === n ? 0 : x0 + 1;
    const y1 = y0 + 1 === n ? 0 : y0 + 1;
    const v = this.values;
    const top = v[y0 * n + x0]! + (v[y0 * n + x1]! - v[y0 * n + x0]!) * tx;
    const bottom = v[y1 * n + x0]! + (v[y1 * n + x1]! - v[y1 * n + x0]!) * tx;
    return top + (bottom - top) * ty;
  }
}

/** F(periods; weights): the sum of (g(max(2, round(1000/p)))(x/1000, y/1000) - 0.5) x 2 x w, periodic over 1000 units. */
export class FractalNoise {
  private readonly grids: ValueGrid[];

  constructor(periods: readonly number[], private readonly weights: readonly number[], seed: number) {
    const random = mulberry32(seed);
    this.grids = periods.map((p) => new ValueGrid(Math.max(2, Math.round(1000 / p)), random));
  }

  /** Roughly -1..1 at (x, y) in units. */
  sample(x: number, y: number): number {
    let sum = 0;
    for (let i = 0; i < this.grids.length; i++) sum += (this.grids[i]!.sample(x / 1000, y / 1000) - 0.5) * 2 * this.weights[i]!;
    return sum;
  }
}
