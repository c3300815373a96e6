import { describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "./polyline3d";
import { movingAverage } from "./moving_average";

const v = (x: number, y: number, z = 0) => new Vec3(x, y, z);

describe("Polyline3d", () => {
  const corner = () => Polyline3d.of([v(0, 0), v(10, 0), v(10, 10)]);

  it("keeps cumulative lengths and gives poses inside, before and after", () => {
    const line = corner();
    expect(line.lengths).toEqual([0, 10, 20]);
    expect(line.poseAt(15).position).toEqual(v(10, 5));
    expect(line.poseAt(15).direction).toEqual(v(0, 1));
    expect(line.poseAt(-2).position).toEqual(v(-2, 0));
    expect(line.poseAt(23).position).toEqual(v(10, 13));
    expect(line.poseAt(5, true).position).toEqual(v(10, 5));
  });

  it("uses the start direction exactly at 0 and the end directions outside", () => {
    const line = corner();
    line.startDirection = v(0, -1);
    line.endDirection = v(-1, 0);
    expect(line.poseAt(0).direction).toEqual(v(0, -1));
    expect(line.poseAt(0.001).direction).toEqual(v(1, 0));
    expect(line.poseAt(-1).position).toEqual(v(0, 1));
    expect(line.poseAt(21).position).toEqual(v(9, 10));
  });

  it("interpolates per-point up vectors over an edge", () => {
    const tilted = Polyline3d.of([v(0, 0), v(10, 0)], [v(0, 0, 1), v(0, -1, 0)]);
    const up = tilted.poseAt(5).up;
    expect(up.y).toBeCloseTo(-Math.SQRT1_2);
    expect(up.z).toBeCloseTo(Math.SQRT1_2);
  });

  it("cuts a sub-polyline with end directions from the whole at its ends and measured inside elsewhere", () => {
    const line = corner();
    line.startDirection = v(1, 0);
    const piece = line.subPolyline(5, 15);
    expect(piece.points).toEqual([v(5, 0), v(10, 0), v(10, 5)]);
    expect(piece.length).toBeCloseTo(10);
    expect(piece.endDirection).toEqual(v(0, 1));
    expect(line.subPolyline(0, 12).startDirection).toEqual(v(1, 0));
  });

  it("inserts break points except near vertices and ends", () => {
    const line = corner();
    line.insertBreakPoints([3, 10.0000001, 19.9999999, 16], 1e-6);
    expect(line.lengths).toEqual([0, 3, 10, 16, 20]);
    expect(line.points[3]).toEqual(v(10, 6));
  });

  it("finds the point nearest to a pick ray", () => {
    const line = corner();
    const hit = line.nearestToRay(new Ray(v(4, 1, 10), v(0, 0, -1)))!;
    expect(hit.point).toEqual(v(4, 0));
    expect(hit.distance).toBeCloseTo(4);
    expect(hit.rayDistance).toBeCloseTo(1);
  });

  it("gives the curvature of a circle as 1 / r and tangents along it", () => {
    const r = 50;
    const points = Array.from({ length: 91 }, (_, i) => {
      const a = (i / 90) * Math.PI;
      return v(r * Math.cos(a), r * Math.sin(a));
    });
    const arc = Polyline3d.of(points);
    const profile = arc.curvatureProfile(5);
    for (const k of profile) expect(k).toBeCloseTo(1 / r, 4);
    const tangents = arc.vertexTangents();
    expect(tangents[45]!.x).toBeCloseTo(-1, 4);
    const straight = Polyline3d.of([v(0, 0), v(1, 0), v(2, 0), v(3, 0), v(3, 1)]);
    expect(straight.vertexTangents()[1]!.y).toBeGreaterThan(0);
  });

  it("finds the highest z over polylines", () => {
    expect(Polyline3d.highestZ([Polyline3d.of([v(0, 0, 3)]), Polyline3d.of([v(0, 0, -1), v(1, 0, 7)])])).toBe(7);
  });
});

describe("moving average", () => {
  it("mirrors the ends, wraps closed lists and does nothing below one sample of half width", () => {
    expect(movingAverage([0, 3, 6], 1, 2)).toEqual([2, 3, 4]);
    expect(movingAverage([0, 3, 6], 1, 2, true)).toEqual([3, 3, 3]);
    expect(movingAverage([0, 3, 6], 1, 1.5)).toEqual([0, 3, 6]);
  });
});
