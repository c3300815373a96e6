// A route followed more loosely, for drawings seen small: its points
// simplified to within a tolerance (the ends always kept), each kept point
// with its own up direction, so that a canted route keeps its cant.
import { Polyline3d } from "../geometry/polyline3d";
import { simplifyPolyline } from "../geometry/polyline_simplify";

export function coarseRoute(line: Polyline3d, tolerance: number): Polyline3d {
  const kept = simplifyPolyline(line.points, tolerance, tolerance);
  const ups = line.ups;
  let upsKept: typeof ups;
  if (ups !== undefined) {
    const index = new Map(line.points.map((point, i) => [point, i]));
    upsKept = kept.map((point) => ups[index.get(point)!]!);
  }
  const route = Polyline3d.of(kept, upsKept);
  route.defaultUp = line.defaultUp;
  return route;
}
