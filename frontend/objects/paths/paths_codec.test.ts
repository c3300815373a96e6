import { describe, expect, it } from "vitest";
import { encodeBase64 } from "../../platform/core/base64";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { decodePaths, encodePaths, isClosedPath, mirroredPaths } from "./paths_codec";

function floats(values: readonly number[]): string {
  const bytes = new Uint8Array(4 * values.length);
  const view = new DataView(bytes.buffer);
  values.forEach((v, i) => view.setFloat32(4 * i, v, true));
  return encodeBase64(bytes);
}

const HEAD = (n: number, flag = 0) => [n, flag, 0, 0, 1, 0, 0, 0, 0, 0, 0];

describe("paths codec", () => {
  it("round-trips points, up vectors and end tangents", () => {
    const a = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(1000, 0, 10), new Vec3(2000, 500, 20)]);
    a.startDirection = new Vec3(1, 0, 0);
    const b = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(0, 300, 0)], [new Vec3(0, 0, 1), new Vec3(0.6, 0, 0.8)]);
    b.endDirection = new Vec3(0, 1, 0);
    const decoded = decodePaths(encodePaths([a, b]));
    expect(decoded.readable).toBe(true);
    expect(decoded.paths.map((p) => p.points.map((q) => [q.x, q.y, q.z]))).toEqual([a, b].map((p) => p.points.map((q) => [q.x, q.y, q.z])));
    expect(decoded.paths[0]!.startDirection?.x).toBe(1);
    expect(decoded.paths[0]!.endDirection).toBeUndefined();
    expect(decoded.paths[1]!.ups?.[1]?.x).toBeCloseTo(0.6, 6);
    expect(decoded.paths[1]!.endDirection?.y).toBe(1);
  });

  it.each<[string, string, number, boolean]>([
    ["empty text", "", 0, true],
    ["not base64", "**not base64**", 0, false],
    ["no floats", floats([]), 0, true],
    ["a negative path count", floats([-1, ...HEAD(2), 0, 0, 0, 1, 0, 0]), 0, true],
    ["a fractional path count", floats([1.5, ...HEAD(2), 0, 0, 0, 1, 0, 0]), 0, true],
    ["a path count past the data", floats([1e9, ...HEAD(2), 0, 0, 0, 1, 0, 0]), 1, true],
    ["a point count past the data", floats([2, ...HEAD(2), 0, 0, 0, 1, 0, 0, ...HEAD(1e8)]), 1, true],
    ["a huge point count", floats([1, ...HEAD(3e38)]), 0, true],
    ["a fractional point count", floats([1, ...HEAD(2.5), 0, 0, 0, 1, 0, 0]), 0, true],
    ["a path of one point", floats([2, ...HEAD(1), 5, 5, 5, ...HEAD(2), 0, 0, 0, 1, 0, 0]), 1, true],
    ["a non-finite point", floats([2, ...HEAD(2), 0, NaN, 0, 1, 0, 0, ...HEAD(2), 0, 0, 0, 1, 0, 0]), 1, true],
    ["an infinite up vector", floats([1, ...HEAD(2, 1), 0, 0, 0, 1, 0, 0, 0, 0, Infinity, 0, 0, 1]), 0, true],
    ["a truncated buffer", floats([1, ...HEAD(2), 0, 0, 0, 1, 0]), 0, true],
  ])("%s gives %i paths, never an error", (_name, text, count, readable) => {
    const decoded = decodePaths(text);
    expect(decoded.paths.length).toBe(count);
    expect(decoded.readable).toBe(readable);
  });

  it("mirrors y to -y and knows closed paths", () => {
    const loop = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(100, 0, 0), new Vec3(100, 100, 0), new Vec3(0, 0, 0)]);
    expect(isClosedPath(loop)).toBe(true);
    const [mirrored] = mirroredPaths([loop]);
    expect(mirrored!.points[2]!.y).toBe(-100);
    expect(isClosedPath(Polyline3d.of([new Vec3(0, 0, 0), new Vec3(100, 0, 0)]))).toBe(false);
  });
});
