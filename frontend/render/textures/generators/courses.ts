// The course layout shared by bricks, roof tiles and stone blocks: rows of units
// laid from a per-row pattern of lengths and an offset, each unit with its own
// shade, variant and noise offsets.
import type { Random } from "../../../platform/core/mulberry32";

export interface CoursePattern {
  lengths: readonly number[];
  offset: number;
}

export interface CourseUnit {
  x: number;
  y: number;
  row: number;
  length: number;
  /** -1..1. */
  shade: number;
  /** 0..1. */
  variant: number;
  /** Noise offsets, 0..1000. */
  u: number;
  v: number;
}

export interface CourseSpec {
  rows: number;
  rowHeight: number;
  joint: number;
  tileWidth: number;
  patterns: readonly CoursePattern[];
}

/**
 * Row r uses pattern r modulo the pattern count; x starts at the offset minus one
 * round of the pattern's lengths (with joints) and steps by length + joint while
 * x < tile width; each unit draws shade, variant, u and v in that order.
 */
export function courseLayout(spec: CourseSpec, random: Random): CourseUnit[] {
  const units: CourseUnit[] = [];
  for (let row = 0; row < spec.rows; row++) {
    const pattern = spec.patterns[row % spec.patterns.length]!;
    const round = pattern.lengths.reduce((sum, length) => sum + length + spec.joint, 0);
    let x = pattern.offset - round;
    for (let k = 0; x < spec.tileWidth; k++) {
      const length = pattern.lengths[k % pattern.lengths.length]!;
      const shade = (random() - 0.5) * 2;
      const variant = random();
      const u = random() * 1000;
      const v = random() * 1000;
      units.push({ x, y: row * spec.rowHeight, row, length, shade, variant, u, v });
      x += length + spec.joint;
    }
  }
  return units;
}
