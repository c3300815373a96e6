import { describe, expect, it } from "vitest";
import { embeddingScale } from "./image_embedding";
import { drawPath, type DrawableSegment } from "./path_drawing";

describe("embedding images in documents", () => {
  it.each([
    ["no more than 300 dpi need", 3000, 2000, 100, 100, (100 * 300) / 25.4 / 3000],
    ["never enlarged", 100, 100, 100, 100, 1],
    ["a factor above 0.98 counts as 1", 1190, 1190, 100, 100, 1],
  ])("%s", (_, w, h, mmW, mmH, expected) => expect(embeddingScale(w, h, mmW, mmH)).toBeCloseTo(expected, 9));
});

describe("drawing a path with a style", () => {
  const p = (x: number, y: number) => ({ x, y });
  const colour = (visible: boolean, css: string) => ({ isVisible: () => visible, toCss: () => css });

  function record(segments: DrawableSegment[], fill: boolean) {
    const calls: string[] = [];
    const context = new Proxy({} as Record<string, unknown>, {
      get: (target, key) => (key in target ? target[key as string] : (...args: unknown[]) => calls.push(`${String(key)}(${args.map((a) => (Array.isArray(a) ? `[${a}]` : a)).join(",")})`)),
      set: (target, key, value) => {
        calls.push(`${String(key)}=${value}`);
        target[key as string] = value;
        return true;
      },
    });
    const style = { lineColor: colour(true, "#000"), fillColor: colour(fill, "#f00"), lineWidth: 2, cap: "round", join: "bevel", miterLimit: 3, dashes: [4, 2], dashOffset: 1 } as const;
    drawPath(context as never, { subPaths: [{ segments }] }, style);
    return calls;
  }

  it("draws every kind of segment and leaves out a last line that only returns to the start", () => {
    const calls = record(
      [
        { kind: "line", a: p(0, 0), b: p(10, 0) },
        { kind: "quad", a: p(10, 0), c: p(15, 5), b: p(10, 10) },
        { kind: "cubic", a: p(10, 10), c1: p(8, 12), c2: p(2, 12), b: p(0, 10) },
        { kind: "arc", a: p(0, 10), b: p(0, 5), centre: () => ({ cx: 0, cy: 7.5, rx: 2.5, ry: 2.5, rotation: 0, startAngle: Math.PI / 2, sweepAngle: -Math.PI }) },
        { kind: "line", a: p(0, 5), b: p(0, 1e-7) },
        { kind: "close", a: p(0, 1e-7), b: p(0, 0) },
      ],
      false,
    );
    expect(calls.slice(0, 7)).toEqual([
      "beginPath()",
      "moveTo(0,0)",
      "lineTo(10,0)",
      "quadraticCurveTo(15,5,10,10)",
      "bezierCurveTo(8,12,2,12,0,10)",
      `ellipse(0,7.5,2.5,2.5,0,${Math.PI / 2},${-Math.PI / 2},true)`,
      "closePath()",
    ]);
    expect(calls).not.toContain("fill()");
    expect(calls.slice(7)).toEqual(["strokeStyle=#000", "lineCap=round", "lineJoin=bevel", "miterLimit=3", "lineWidth=2", "setLineDash([4,2])", "lineDashOffset=1", "stroke()"]);
  });

  it("fills before it strokes when the fill colour is visible", () => {
    const calls = record([{ kind: "line", a: p(0, 0), b: p(1, 1) }], true);
    expect(calls.indexOf("fill()")).toBeLessThan(calls.indexOf("stroke()"));
  });
});
