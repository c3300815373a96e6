// Hatch lines of a set of closed loops: parallel lines at a spacing, cut by the
// loops under the even-odd rule.
import { Vec2 } from "../../platform/core/vec2";

const MAX_LINES = 10_000;
const MIN_PIECE = 1e-9;

function linesAt(loops: readonly (readonly Vec2[])[], angle: number, spacing: number): [Vec2, Vec2][] | undefined {
  const direction = new Vec2(Math.cos(angle), Math.sin(angle));
  const normal = new Vec2(-direction.y, direction.x);
  let lo = Infinity;
  let hi = -Infinity;
  for (const loop of loops) for (const p of loop) {
    const offset = normal.dot(p);
    lo = Math.min(lo, offset);
    hi = Math.max(hi, offset);
  }
  if (!(hi >= lo)) return [];
  // Only lines through the inside: one at the outermost offset would just trace the outline.
  const first = Math.floor(lo / spacing) + 1;
  const last = Math.ceil(hi / spacing) - 1;
  if (last - first + 1 > MAX_LINES) return undefined;
  const pieces: [Vec2, Vec2][] = [];
  for (let k = first; k <= last; k++) {
    const offset = k * spacing;
    const crossings: number[] = [];
    for (const loop of loops) {
      for (let i = 0; i < loop.length; i++) {
        const a = loop[i]!;
        const b = loop[(i + 1) % loop.length]!;
        const da = normal.dot(a) - offset;
        const db = normal.dot(b) - offset;
        // Half-open, so that a vertex on the line is counted once.
        if (da > 0 !== db > 0) {
          const f = da / (da - db);
          crossings.push(direction.dot(a.lerp(b, f)));
        }
      }
    }
    crossings.sort((x, y) => x - y);
    for (let i = 0; i + 1 < crossings.length; i += 2) {
      if (crossings[i + 1]! - crossings[i]! < MIN_PIECE) continue;
      const base = normal.scale(offset);
      pieces.push([base.addScaled(direction, crossings[i]!), base.addScaled(direction, crossings[i + 1]!)]);
    }
  }
  return pieces;
}

/** The hatch pieces at the angle (and at the angle + 90° with the cross flag); more than 10 000 lines give none. */
export function hatchLines(loops: readonly (readonly Vec2[])[], angle: number, spacing: number, cross = false): [Vec2, Vec2][] {
  if (!(spacing > 0)) return [];
  const angles = cross ? [angle, angle + Math.PI / 2] : [angle];
  const all: [Vec2, Vec2][] = [];
  for (const a of angles) {
    const lines = linesAt(loops, a, spacing);
    if (lines === undefined) return [];
    all.push(...lines);
  }
  return all;
}
