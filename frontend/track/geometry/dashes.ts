// Dash splitting of a polyline by a dash array and offset.

interface DashPoint<P> {
  distance(other: P): number;
  lerp(other: P, t: number): P;
}

/** The dash array as used: negatives as 0, an odd count doubled; none when it draws solid (empty or all zero). */
export function normalizeDashes(dashes: readonly number[] | undefined): number[] | undefined {
  if (dashes === undefined || dashes.length === 0) return undefined;
  const cleaned = dashes.map((d) => (d > 0 && Number.isFinite(d) ? d : 0));
  const pattern = cleaned.length % 2 === 1 ? [...cleaned, ...cleaned] : cleaned;
  return pattern.some((d) => d > 0) ? pattern : undefined;
}

/** The dash pieces of a polyline; a dash of zero length gives a single-point piece (a dot). */
export function splitDashes<P extends DashPoint<P>>(points: readonly P[], dashes: readonly number[] | undefined, offset = 0): P[][] {
  const pattern = normalizeDashes(dashes);
  if (pattern === undefined || points.length < 2) return points.length > 0 ? [[...points]] : [];
  const period = pattern.reduce((sum, d) => sum + d, 0);
  let index = 0;
  let remaining = pattern[0]!;
  let phase = ((offset % period) + period) % period;
  while (phase > 0) {
    if (phase < remaining) {
      remaining -= phase;
      break;
    }
    phase -= remaining;
    index = (index + 1) % pattern.length;
    remaining = pattern[index]!;
  }
  const pieces: P[][] = [];
  let piece: P[] | undefined = index % 2 === 0 ? [points[0]!] : undefined;
  const advance = (at: P) => {
    index = (index + 1) % pattern.length;
    remaining = pattern[index]!;
    if (index % 2 === 0) piece = [at];
    else if (piece !== undefined) {
      pieces.push(piece);
      piece = undefined;
    }
  };
  // A dash of zero length at the start is a dot.
  while (remaining === 0) advance(points[0]!);
  for (let i = 0; i + 1 < points.length; i++) {
    const a = points[i]!;
    const b = points[i + 1]!;
    const edge = a.distance(b);
    let used = 0;
    while (edge - used > remaining) {
      used += remaining;
      const at = a.lerp(b, used / edge);
      piece?.push(at);
      advance(at);
      while (remaining === 0) advance(at);
    }
    remaining -= edge - used;
    piece?.push(b);
  }
  if (piece !== undefined) pieces.push(piece);
  return pieces;
}
