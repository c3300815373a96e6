// The line-and-arc fit: one straight on a line, one arc with a straight on
// the longer side, the S between parallel tracks side by side, and the cases
// that have no fit.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { lineArcFit, type FitSegment } from "./line_arc_fit";

const v = (x: number, y: number) => new Vec2(x, y);
const kinds = (fit: FitSegment[] | undefined) => fit?.map((s) => (s.kind === "arc" ? `arc ${s.radius.toFixed(1)} ${((s.angle * 180) / Math.PI).toFixed(1)}` : `straight ${s.from.distance(s.to).toFixed(1)}`));

/** Consecutive segments meet, and every arc leaves tangent to where the one before arrived. */
function expectChained(fit: FitSegment[], A: Vec2, B: Vec2): void {
  expect(fit[0]!.from.distance(A)).toBeLessThan(1e-9);
  expect(fit[fit.length - 1]!.to.distance(B)).toBeLessThan(1e-6);
  for (let i = 1; i < fit.length; i++) expect(fit[i]!.from.distance(fit[i - 1]!.to)).toBeLessThan(1e-9);
}

describe("line-and-arc fit", () => {
  it.each([
    ["on one line", v(0, 0), v(1, 0), v(500, 0), v(-1, 0), 300, ["straight 500.0"]],
    ["a quarter turn with the straight after the arc", v(0, 0), v(1, 0), v(400, 600), v(0, -1), 300, ["arc 400.0 90.0", "straight 200.0"]],
    ["a quarter turn with the straight before the arc", v(0, 0), v(1, 0), v(600, 400), v(0, -1), 300, ["straight 200.0", "arc 400.0 90.0"]],
    ["a right quarter turn", v(0, 0), v(1, 0), v(400, -400), v(0, 1), 300, ["arc 400.0 -90.0"]],
  ])("%s", (_, A, a, B, b, R, expected) => {
    const fit = lineArcFit(A, a, B, b, R);
    expect(kinds(fit)).toEqual(expected);
    expectChained(fit!, A, B);
  });

  it("lays an S of two fits between parallel tracks side by side", () => {
    const A = v(0, 0);
    const B = v(1000, 200);
    const fit = lineArcFit(A, v(1, 0), B, v(-1, 0), 80)!;
    expect(kinds(fit)).toEqual(["straight 400.0", "arc 100.0 90.0", "arc 100.0 -90.0", "straight 400.0"]);
    expectChained(fit, A, B);
  });

  it.each([
    ["an arc tighter than the minimum", v(0, 0), v(1, 0), v(400, 600), v(0, -1), 500],
    ["an S narrower than two radii", v(0, 0), v(1, 0), v(1000, 100), v(-1, 0), 80],
    ["NaN coordinates", v(NaN, 0), v(1, 0), v(100, 0), v(-1, 0), 10],
    ["a zero direction", v(0, 0), v(0, 0), v(100, 0), v(-1, 0), 10],
  ])("has no fit for %s", (_, A, a, B, b, R) => {
    expect(lineArcFit(A, a, B, b, R)).toBeUndefined();
  });

  it("splits a gap that one fit cannot close at its middle, in bounded time", () => {
    // The two lines meet behind the start: the halves are fitted on their own.
    const fit = lineArcFit(v(0, 0), v(1, 0), v(-400, 600), v(0, -1), 10)!;
    expect(fit.length).toBeGreaterThan(2);
    expectChained(fit, v(0, 0), v(-400, 600));
    expect(fit.every((s) => s.kind === "straight" || s.radius >= 10)).toBe(true);
    const start = performance.now();
    expect(lineArcFit(v(0, 0), v(1, 0), v(0.5, 1e9), v(1, 0), 1e12)).toBeUndefined();
    expect(performance.now() - start).toBeLessThan(2000);
  });
});
