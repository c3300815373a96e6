// The signature of a route, by which two identical `Path`s of one piece are
// recognised: its connectors and every track segment's type, length, end
// points and end directions, with six decimals.
import type { Vec3 } from "../../platform/core/vec3";
import type { RoutePath } from "./route_path";

const vector = (v: Vec3) => [v.x, v.y, v.z].map((c) => c.toFixed(6)).join(",");

export function routeSignature(path: RoutePath): string {
  const segments = path.segments().map((segment) => {
    const ends = segment.ends();
    return [segment.type, segment.length().toFixed(6), vector(ends.start), vector(ends.end), vector(ends.startOut), vector(ends.endOut)].join(";");
  });
  return [path.from, path.to, ...segments].join("|");
}

/** The paths with later duplicates dropped. */
export function withoutDuplicateRoutes(paths: readonly RoutePath[]): RoutePath[] {
  const seen = new Set<string>();
  return paths.filter((path) => {
    const signature = routeSignature(path);
    if (seen.has(signature)) return false;
    seen.add(signature);
    return true;
  });
}
