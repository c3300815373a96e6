import { describe, expect, it } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { sweepFrames, type SamplingOptions } from "./sweep_frames";

const path = (points: [number, number, number][], ups?: [number, number, number][]) =>
  Polyline3d.of(
    points.map(([x, y, z]) => new Vec3(x, y, z)),
    ups?.map(([x, y, z]) => new Vec3(x, y, z)),
  );
const wideCorner = path([
  [0, 0, 0],
  [1000, 0, 0],
  [2000, 100, 0],
  [3000, 100, 0],
]);
const tightCorner = path([
  [0, 0, 0],
  [1000, 0, 0],
  [1010, 1000, 0],
  [2010, 1000, 0],
]);

describe("sweep sampling", () => {
  it.each([
    { name: "a straight two-point path at its points", p: path([[0, 0, 0], [10, 0, 0]]), options: { segments: 8 }, count: 2 },
    { name: "a two-point path with turned ends uniformly (10 without a count)", p: Object.assign(path([[0, 0, 0], [10, 0, 0]]), { endDirection: new Vec3(0, 1, 0) }), options: {}, count: 11 },
    { name: "ends not parallel uniformly with the count", p: path([[0, 0, 0], [10, 0, 0], [10, 10, 0]]), options: { segments: 6 }, count: 7 },
    { name: "wide corners at the points", p: wideCorner, options: { segments: 6 }, count: 4 },
    { name: "tight corners uniformly", p: tightCorner, options: { segments: 6 }, count: 7, radius: 300 },
    { name: "tight corners at the points when vertex sampling is forced", p: tightCorner, options: { segments: 6, forceVertexSampling: true }, count: 4, radius: 300 },
    { name: "per-point up vectors at the points", p: path([[0, 0, 0], [10, 0, 0], [10, 10, 0]], [[0, 0, 1], [0, 0, 1], [0, 0, 1]]), options: { segments: 6 }, count: 3 },
    { name: "a closed path without its repeated last frame", p: path([[0, 0, 0], [10, 0, 0], [10, 10, 0], [0, 10, 0], [0, 0, 0]]), options: {}, count: 4, closed: true },
  ])("samples $name", ({ p, options, count, radius, closed }) => {
    const frames = sweepFrames(p, options as SamplingOptions, radius ?? 10);
    if (typeof frames === "string") throw new Error(frames);
    expect([frames.frames.length, frames.closed]).toEqual([count, closed ?? false]);
  });

  it("frames at the ends take the path's end directions; right is direction x up", () => {
    const p = path([[0, 0, 0], [10, 0, 0], [10, 10, 0]]);
    p.startDirection = new Vec3(1, 0, 0);
    p.endDirection = new Vec3(0, 1, 0);
    const frames = sweepFrames(p, {}, 1);
    if (typeof frames === "string") throw new Error(frames);
    const last = frames.frames[frames.frames.length - 1]!;
    expect([frames.frames[0]!.right, last.direction, last.right]).toEqual([new Vec3(0, -1, 0), new Vec3(0, 1, 0), new Vec3(1, 0, 0)]);
  });
});
