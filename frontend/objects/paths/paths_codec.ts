// The `paths` parameter of path-following objects: the base64 text (standard
// alphabet) of a little-endian float32 array — the path count, then per path
// its point count, an up-vector flag, the common up vector, the start and end
// tangents (a zero vector is none), the points and, when flagged, one up
// vector per point. Reading never fails: it stops quietly at the end of the
// data, skips paths of fewer than 2 points or with a non-finite number, and
// checks every count against the bytes left before it allocates.
import { decodeBase64, encodeBase64 } from "../../platform/core/base64";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";

/** Floats of a path's head: point count, flag, up, start tangent, end tangent. */
const HEAD_FLOATS = 11;

export interface DecodedPaths {
  paths: Polyline3d[];
  /** False when the text is set but is not base64. */
  readable: boolean;
}

/** A path is closed when its first and last points coincide. */
export function isClosedPath(path: Polyline3d): boolean {
  const n = path.points.length;
  return n > 2 && path.points[0]!.distance(path.points[n - 1]!) <= 1e-6 * Math.max(1, path.length);
}

function isCount(value: number): boolean {
  return Number.isInteger(value) && value >= 0;
}

function finite(values: Float32Array, from: number, count: number): boolean {
  for (let i = from; i < from + count; i++) if (!Number.isFinite(values[i]!)) return false;
  return true;
}

function vectorAt(values: Float32Array, at: number): Vec3 {
  return new Vec3(values[at]!, values[at + 1]!, values[at + 2]!);
}

function tangentAt(values: Float32Array, at: number): Vec3 | undefined {
  const v = vectorAt(values, at);
  return v.length() > 0 ? v.normalize() : undefined;
}

function floatsOf(text: string): Float32Array | undefined {
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(text);
  } catch {
    return undefined;
  }
  const count = Math.floor(bytes.length / 4);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const values = new Float32Array(count);
  for (let i = 0; i < count; i++) values[i] = view.getFloat32(4 * i, true);
  return values;
}

/** The paths of the text with whether it could be read at all; "" reads as no paths, readable. */
export function decodePaths(text: string): DecodedPaths {
  if (text === "") return { paths: [], readable: true };
  const values = floatsOf(text);
  if (values === undefined) return { paths: [], readable: false };
  const paths: Polyline3d[] = [];
  const pathCount = values[0];
  if (pathCount === undefined || !isCount(pathCount)) return { paths, readable: true };
  let at = 1;
  for (let index = 0; index < pathCount; index++) {
    if (at + HEAD_FLOATS > values.length) break;
    const n = values[at]!;
    const flag = values[at + 1]!;
    if (!isCount(n) || (flag !== 0 && flag !== 1)) break;
    const size = HEAD_FLOATS + 3 * n * (flag === 1 ? 2 : 1);
    if (at + size > values.length) break;
    const head = at;
    at += size;
    if (n < 2 || !finite(values, head + 2, size - 2)) continue;
    const points = Array.from({ length: n }, (_, i) => vectorAt(values, head + HEAD_FLOATS + 3 * i));
    const ups = flag === 1 ? Array.from({ length: n }, (_, i) => vectorAt(values, head + HEAD_FLOATS + 3 * (n + i))) : undefined;
    const path = new Polyline3d();
    const up = vectorAt(values, head + 2);
    if (up.length() > 0) path.defaultUp = up.normalize();
    points.forEach((p, i) => path.addPoint(p, ups?.[i]));
    path.startDirection = tangentAt(values, head + 5);
    path.endDirection = tangentAt(values, head + 8);
    paths.push(path);
  }
  return { paths, readable: true };
}

/** The text of the paths. */
export function encodePaths(paths: readonly Polyline3d[]): string {
  const values: number[] = [paths.length];
  const push = (v: Vec3 | undefined) => values.push(v?.x ?? 0, v?.y ?? 0, v?.z ?? 0);
  for (const path of paths) {
    values.push(path.points.length, path.ups ? 1 : 0);
    push(path.defaultUp);
    push(path.startDirection);
    push(path.endDirection);
    for (const p of path.points) push(p);
    for (const u of path.ups ?? []) push(u);
  }
  const bytes = new Uint8Array(4 * values.length);
  const view = new DataView(bytes.buffer);
  values.forEach((v, i) => view.setFloat32(4 * i, v, true));
  return encodeBase64(bytes);
}

/** The paths reflected y → −y (points, ups and tangents). */
export function mirroredPaths(paths: readonly Polyline3d[]): Polyline3d[] {
  const flip = (v: Vec3) => new Vec3(v.x, -v.y, v.z);
  return paths.map((path) => {
    const out = new Polyline3d();
    out.defaultUp = flip(path.defaultUp);
    path.points.forEach((p, i) => out.addPoint(flip(p), path.ups ? flip(path.ups[i]!) : undefined));
    out.startDirection = path.startDirection && flip(path.startDirection);
    out.endDirection = path.endDirection && flip(path.endDirection);
    return out;
  });
}
