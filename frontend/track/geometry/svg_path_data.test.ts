import { describe, expect, it, vi } from "vitest";
import { ArcSegment } from "./arc_segment";
import { CubicSegment, QuadSegment } from "./bezier_segments";
import { parsePathData, pathData } from "./svg_path_data";

describe("SVG path data", () => {
  it("reads a relative square corner as one closed sub-path and writes it back without blanks", () => {
    const path = parsePathData("M 0 0 h 10 v 10 z");
    expect(path.subPaths).toHaveLength(1);
    const sub = path.subPaths[0]!;
    expect(sub.segments.map((s) => s.kind)).toEqual(["line", "line", "close"]);
    expect(sub.closed).toBe(true);
    expect(pathData(path, true)).toBe("M0,0h10v10z");
  });

  it.each([
    ["M0,0L10,5L3,7", "M0,0L10,5L3,7"],
    ["M0,0H10V10H0z", "M0,0H10V10H0z"],
    ["M1.5,2.25Q3,4 5,6", "M1.5,2.25Q3,4 5,6"],
    ["M0,0C1,2 3,4 5,6", "M0,0C1,2 3,4 5,6"],
    ["M0,0A5 5 0 0 1 10,0", "M0,0A5 5 0 0 1 10,0"],
    ["M0,0L1,1 M5,5L6,5", "M0,0L1,1 M5,5H6"],
    ["M0 0 1 1 2 0", "M0,0L1,1L2,0"],
    ["M1e1,-2.5e-1L.5,-.5", "M10,-0.25L0.5,-0.5"],
  ])("round trip %s", (input, output) => {
    expect(pathData(parsePathData(input))).toBe(output);
  });

  it("writes relative commands as offsets from the current point", () => {
    const path = parsePathData("M10,10L20,15C25,15 30,20 30,25A5 5 0 0 0 40,25");
    expect(pathData(path, true)).toBe("M10,10l10,5c5,0 10,5 10,10a5 5 0 0 0 10,0");
    expect(pathData(parsePathData(pathData(path, true)))).toBe(pathData(path));
  });

  it("reflects the previous control for the smooth forms, or takes the current point", () => {
    const path = parsePathData("M0,0C0,10 10,10 10,0S20,-10 20,0T30,0");
    const [first, smooth, quad] = path.subPaths[0]!.segments as [CubicSegment, CubicSegment, QuadSegment];
    expect(first).toBeInstanceOf(CubicSegment);
    expect(smooth.c1).toEqual({ x: 10, y: -10 });
    expect(quad.c).toEqual({ x: 20, y: 10 });
    const lone = parsePathData("M0,0T10,0").subPaths[0]!.segments[0] as QuadSegment;
    expect(lone.c).toEqual({ x: 0, y: 0 });
  });

  it("reads the arc flags and rotation in degrees", () => {
    const arc = parsePathData("M0,0a10 5 90 1 0 10,10").subPaths[0]!.segments[0] as ArcSegment;
    expect(arc.largeArc).toBe(true);
    expect(arc.sweep).toBe(false);
    expect(arc.rotation).toBeCloseTo(Math.PI / 2);
    expect(arc.b).toEqual({ x: 10, y: 10 });
  });

  it("logs an unsupported command and keeps the rest", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const path = parsePathData("M0,0 B 1 2 L3,4");
    expect(warn).toHaveBeenCalledWith("unsupported B 1 2");
    expect(pathData(path)).toBe("M0,0L3,4");
    warn.mockRestore();
  });

  it("writes numbers with at most the given decimals and tiny values as 0", () => {
    const path = parsePathData("M0.123456,1e-12L2.5,3");
    expect(pathData(path, false, 3)).toBe("M0.123,0L2.5,3");
  });

  it("skips a zero-length line and a line that ends at the start just before the close", () => {
    expect(pathData(parsePathData("M0,0L0,0L5,0L5,5L0,0z"))).toBe("M0,0H5V5z");
  });
});
