// `TrackRoute`: one open passage through a piece, computed from a `Path` — its
// connectors, its 3-D polyline and 2-D curve in the piece's frame, the segment
// runs, and the gauge and bedding width it is laid with.
import type { Polyline3d } from "../geometry/polyline3d";
import type { SubPath } from "../geometry/sub_path";
import type { RoutePath } from "./route_path";
import type { SegmentRun } from "./route_walk";

export interface TrackRoute {
  /** Connector names. */
  from: string;
  to: string;
  polyline: Polyline3d;
  curve: SubPath;
  runs: SegmentRun[];
  gauge: number;
  bedding: number;
  path: RoutePath;
}

/** The key of a route in cant profiles: from, ">" and to. */
export function routeKey(route: { from: string; to: string }): string {
  return `${route.from}>${route.to}`;
}

/** The segment run holding a distance along the route (the last one past the end). */
export function runAt(route: TrackRoute, distance: number): SegmentRun | undefined {
  return route.runs.find((run) => distance <= run.end) ?? route.runs[route.runs.length - 1];
}
