import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Path2d } from "./path2d";
import { parsePathData, pathData } from "./svg_path_data";

describe("Path2d editing", () => {
  it.each([
    ["line", "quad", "M0,0Q5,0 10,0"],
    ["line", "cubic", "M0,0C3.3333333333,0 6.6666666667,0 10,0"],
  ] as const)("turns a %s into a %s", (_from, to, expected) => {
    const path = parsePathData("M0,0L10,0");
    path.changeSegmentType(0, 0, to);
    expect(pathData(path)).toBe(expected);
  });

  it("turns a cubic into a quadratic and back, and a closing segment first into a line", () => {
    const path = parsePathData("M0,0C0,6 10,6 10,0z");
    path.changeSegmentType(0, 0, "quad");
    expect(pathData(path)).toBe("M0,0Q5,6 10,0z");
    path.changeSegmentType(0, 0, "cubic");
    expect(pathData(path)).toBe("M0,0C3.3333333333,4 6.6666666667,4 10,0z");
    path.changeSegmentType(0, 1, "quad");
    expect(path.subPaths[0]!.closed).toBe(false);
    expect(path.subPaths[0]!.segments[1]!.kind).toBe("quad");
  });

  it("removes a segment joining its neighbours, cleans up and collapses short segments", () => {
    const path = parsePathData("M0,0L10,0L10,10L0,10");
    path.removeSegment(0, 1);
    expect(pathData(path)).toBe("M0,0H10L0,10");
    const messy = parsePathData("M0,0L5,0L5,0L9,0 M3,3z M7,7");
    messy.cleanUp();
    expect(pathData(messy)).toBe("M0,0H5H9");
    const short = parsePathData("M0,0L10,0L10.0004,0L20,0L20,0.0002");
    short.collapseShortSegments();
    expect(pathData(short)).toBe("M0,0H10.0002L20,0.0002");
  });

  it("finds the nearest segment over all sub-paths, splits into one path each and joins them again", () => {
    const path = parsePathData("M0,0H10 M0,5H10");
    expect(path.nearestSegment(new Vec2(4, 4))).toMatchObject({ subPath: 1, segment: 0, t: 0.4, distance: 1 });
    const parts = path.split();
    expect(parts.map((p) => pathData(p))).toEqual(["M0,0H10", "M0,5H10"]);
    const joined = new Path2d().join(parts[0]!).join(parts[1]!);
    expect(pathData(joined)).toBe("M0,0H10 M0,5H10");
    joined.lineTo(new Vec2(10, 10));
    expect(pathData(joined)).toBe("M0,0H10 M0,5H10V10");
  });

  it("joins offset pieces round at a corner and with a line across a full turn back", () => {
    expect(parsePathData("M0,0L10,0L0,1").subPaths[0]!.offset(1).segments.map((s) => s.kind)).toEqual(["line", "arc", "line"]);
    const spike = parsePathData("M0,0L10,0L0,0").subPaths[0]!.offset(1);
    expect(spike.segments.map((s) => s.kind)).toEqual(["line", "line", "line"]);
    expect(spike.checkConsistency()).toBe(true);
  });
});
