// The path editor's geometry: the bend shares the move between the controls
// by the grab parameter and never divides by zero at the segment's ends; the
// point commands on ends, inner points and segments, with their refusals.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { CubicSegment } from "../../track/geometry/bezier_segments";
import { parsePathData, pathData } from "../../track/geometry/svg_path_data";
import { bendTo, bendWeights, grabSegment } from "./path_bend";
import { combinePoints, deletePoints, splitPoint, splitSegments } from "./path_point_commands";
import { jointClasses, moveControl, pointCount } from "./path_points";

const expectPath = (path: ReturnType<typeof parsePathData>, data: string) => expect(pathData(path)).toBe(pathData(parsePathData(data)));
const straightCubic = () => parsePathData("M0 0 C30 0 60 0 90 0");

function bend(t: number, to: Vec2) {
  const path = straightCubic();
  const before = path.subPaths[0]!.segments[0] as CubicSegment;
  const grab = grabSegment(path, 0, 0, t, before.pointAt(Math.min(0.95, Math.max(0.05, t))))!;
  bendTo(path, grab, to, jointClasses(path));
  const after = path.subPaths[0]!.segments[0] as CubicSegment;
  return { grab, after, first: after.c1.distance(before.c1), second: after.c2.distance(before.c2) };
}

describe("bending a segment", () => {
  it("moves both controls equally at the middle and mostly the first near the start; the grabbed point follows the pointer", () => {
    const middle = bend(0.5, new Vec2(45, 20));
    expect(middle.first).toBeCloseTo(middle.second, 9);
    expect(middle.after.pointAt(0.5).distance(new Vec2(45, 20))).toBeLessThan(1e-9);
    const nearStart = bend(0.2, new Vec2(18, 10));
    expect(nearStart.first).toBeGreaterThan(10 * nearStart.second);
    expect(nearStart.after.pointAt(0.2).distance(new Vec2(18, 10))).toBeLessThan(1e-9);
  });

  it.each([0, 1])("a grab at t = %s (where the divisors vanish) bends with finite controls", (t) => {
    const { after, grab } = bend(t, new Vec2(50, 30));
    for (const p of [after.c1, after.c2]) expect(Number.isFinite(p.x) && Number.isFinite(p.y)).toBe(true);
    expect(grab.t).toBeGreaterThanOrEqual(0.05);
    expect(grab.t).toBeLessThanOrEqual(0.95);
    expect(Object.values(bendWeights(t)).every(Number.isFinite)).toBe(true);
  });

  it("a straight segment becomes a cubic, and a smooth joint turns the neighbour's control with it", () => {
    const path = parsePathData("M0 0 C10 0 20 10 30 10 C40 10 50 0 60 0");
    const classes = jointClasses(path);
    expect(classes[0]![1]).toBe(2);
    moveControl(path, { subPath: 0, segment: 0, which: "c2" }, new Vec2(20, 0), classes);
    const next = path.subPaths[0]!.segments[1] as CubicSegment;
    expect(next.c1.distance(new Vec2(40, 20))).toBeLessThan(1e-9);
    const line = parsePathData("M0 0 L90 0");
    const grab = grabSegment(line, 0, 0, 0.5, new Vec2(45, 0))!;
    bendTo(line, grab, new Vec2(45, 30), jointClasses(line));
    expect(line.subPaths[0]!.segments[0]).toBeInstanceOf(CubicSegment);
    expect(line.subPaths[0]!.segments[0]!.pointAt(0.5).y).toBeCloseTo(30, 9);
  });
});

describe("point commands", () => {
  it.each([
    ["two ends 1 unit apart", "M0 0 L10 0 L10 10 L1 0", [0, 3], "No overlapping endpoint found to combine"],
    ["an end and an inner point", "M0 0 L10 0 L10 10 L0 0", [0, 1], "Select the two ends of the same sub-path"],
  ])("combining %s is refused", (_, data, points, message) => {
    const path = parsePathData(data);
    const result = combinePoints(path, points.map((point) => ({ subPath: 0, point })));
    expect(result).toMatchObject({ ok: false, message });
    expect(pathData(path)).toBe(pathData(parsePathData(data)));
  });

  it("combining the ends of one sub-path closes it; of two sub-paths joins them", () => {
    const loop = parsePathData("M0 0 L10 0 L10 10 L0 0");
    expect(combinePoints(loop, [{ subPath: 0, point: 0 }, { subPath: 0, point: 3 }]).ok).toBe(true);
    expect(loop.subPaths[0]!.closed).toBe(true);
    expect(pointCount(loop.subPaths[0]!)).toBe(3);
    const two = parsePathData("M0 0 L10 0 M20 0 L10 0");
    expect(combinePoints(two, [{ subPath: 0, point: 1 }, { subPath: 1, point: 1 }]).ok).toBe(true);
    expect(two.subPaths).toHaveLength(1);
    expectPath(two, "M0,0 L10,0 L20,0");
  });

  it("splits and deletes points and halves segments", () => {
    const open = parsePathData("M0 0 L10 0 L20 0 L30 0");
    expect(splitPoint(open, [{ subPath: 0, point: 2 }]).ok).toBe(true);
    expectPath(open, "M0,0 L10,0 L20,0 M20,0 L30,0");
    const closed = parsePathData("M0 0 L10 0 L10 10 Z");
    expect(splitPoint(closed, [{ subPath: 0, point: 1 }]).ok).toBe(true);
    expectPath(closed, "M10,0 L10,10 L0,0 L10,0");
    const deleting = parsePathData("M0 0 L10 0 L20 0 L30 0");
    deletePoints(deleting, [{ subPath: 0, point: 1 }, { subPath: 0, point: 3 }]);
    expectPath(deleting, "M0,0 L20,0");
    const square = parsePathData("M0 0 L10 0 L10 10 L0 10 Z");
    deletePoints(square, [{ subPath: 0, point: 0 }]);
    expect(square.subPaths[0]!.closed).toBe(true);
    expect(pointCount(square.subPaths[0]!)).toBe(3);
    const halves = parsePathData("M0 0 L10 0");
    expect(splitSegments(halves, [{ subPath: 0, point: 0 }, { subPath: 0, point: 1 }], undefined)).toEqual({ ok: true, selection: [{ subPath: 0, point: 1 }] });
    expectPath(halves, "M0,0 L5,0 L10,0");
    expect(splitSegments(halves, [], undefined).ok).toBe(false);
  });
});
