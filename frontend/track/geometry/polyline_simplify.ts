// The polyline simplifier: a radial pass that drops points closer than the
// first tolerance to the last kept point, then Douglas–Peucker with the second
// tolerance as the greatest allowed deviation. The end points always stay.

/** What the simplifier needs of a 2-D or 3-D point. */
export interface ChordPoint<P> {
  sub(other: P): P;
  dot(other: P): number;
  addScaled(other: P, s: number): P;
  distance(other: P): number;
  lengthSquared(): number;
}

function distanceToChord<P extends ChordPoint<P>>(p: P, a: P, b: P): number {
  const ab = b.sub(a);
  const lengthSquared = ab.lengthSquared();
  if (lengthSquared === 0) return p.distance(a);
  const t = Math.min(1, Math.max(0, p.sub(a).dot(ab) / lengthSquared));
  return p.distance(a.addScaled(ab, t));
}

/** Simplifies with a radial tolerance and a deviation tolerance (the same when only one is given). */
export function simplifyPolyline<P extends ChordPoint<P>>(points: readonly P[], radial: number, deviation = radial): P[] {
  if (points.length <= 2) return [...points];
  const near: P[] = [points[0]!];
  for (let i = 1; i + 1 < points.length; i++) {
    if (points[i]!.distance(near[near.length - 1]!) > radial) near.push(points[i]!);
  }
  near.push(points[points.length - 1]!);
  if (near.length <= 2) return near;
  const keep = new Uint8Array(near.length);
  keep[0] = 1;
  keep[near.length - 1] = 1;
  const stack: [number, number][] = [[0, near.length - 1]];
  while (stack.length > 0) {
    const [first, last] = stack.pop()!;
    let worst = -1;
    let worstDistance = deviation;
    for (let i = first + 1; i < last; i++) {
      const distance = distanceToChord(near[i]!, near[first]!, near[last]!);
      if (distance > worstDistance) {
        worst = i;
        worstDistance = distance;
      }
    }
    if (worst >= 0) {
      keep[worst] = 1;
      stack.push([first, worst], [worst, last]);
    }
  }
  return near.filter((_, i) => keep[i] === 1);
}
