// Regions of a shared plane as paths for the track tools' path booleans:
// loops in the plane's frame (within -1..1) scaled up so that the path
// booleans' fixed tolerances (made for millimetres) are a few parts in a
// million of the frame and less; results come back as loops, refused when a
// sub-path stayed open.
import { Vec2 } from "../../../platform/core/vec2";
import { Path2d } from "../../../track/geometry/path2d";
import { pathBoolean } from "../../../track/geometry/path_boolean";
import { pointInPath } from "../../../track/geometry/point_in_path";

/** Frame units to path units. */
const PATH_SCALE = 1e5;

/** A region under the even-odd rule: its loops in frame coordinates. */
export type Region2 = Vec2[][];

export function regionPath(region: Region2): Path2d {
  const path = new Path2d();
  for (const loop of region) {
    if (loop.length < 3) continue;
    path.moveTo(loop[0]!.scale(PATH_SCALE)).lineTos(loop.slice(1).map((p) => p.scale(PATH_SCALE))).close();
  }
  return path;
}

/** The loops of a path's result; undefined when a sub-path is open (the region's boundary is not closed). */
function pathRegion(path: Path2d): Region2 | undefined {
  const region: Region2 = [];
  for (const sub of path.subPaths) {
    if (sub.segments.length === 0) continue;
    if (!sub.closed) return undefined;
    const loop = sub.segments.filter((s) => s.a.distance(s.b) > 0).map((s) => s.a.scale(1 / PATH_SCALE));
    if (loop.length >= 3) region.push(loop);
  }
  return region;
}

/** A op B of two regions; undefined when the path boolean fails or leaves a boundary open. */
export function regionBoolean(a: Region2, b: Region2, operation: "difference" | "intersection" | "union"): Region2 | undefined {
  if (a.length === 0) return operation === "union" ? b : [];
  if (b.length === 0) return operation === "intersection" ? [] : a;
  const result = pathBoolean(regionPath(a), regionPath(b), operation);
  return result.ok ? pathRegion(result.path) : undefined;
}

/** The inside test of a region (even-odd over its loops). */
export function regionInsideTest(region: Region2): (p: Vec2) => boolean {
  const path = regionPath(region);
  return (p) => pointInPath(path, p.scale(PATH_SCALE)).inside;
}
