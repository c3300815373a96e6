// The geometry of the drawing types: dimension layouts, path data, the 2-D
// outline helpers, fills, path shapes under mirrors, and picture sources.
import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { createElementContext } from "../elements/element_context";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import { readDocumentText } from "../syntax/layout_reader";
import { DEFAULT_DIMENSION_STYLE, layoutAngle, layoutLength, normaliseLabelAngle, type DimensionStyle, type LayoutServices } from "./dimension_layout";
import { dashPolyline, Drawing } from "./drawing_data";
import { fillLoops } from "./fill_loops";
import { hatchLines } from "./hatch_lines";
import { arrowhead, loopArea, styledStrokePieces, unitePieces, type StrokeShape, polygonWithHole, rectangle, regularPolygon, ring, ringSector, strokeOutline, thickSegment, variableWidthStrip, type Loops } from "./outline_helpers";
import { PathElement } from "./path_element";
import { pathShapes } from "./path_shapes";
import { pictureSourceError } from "./picture_source";
import { SHAPE_LIBRARY } from "./shape_library";
import { normalisedParts, ShapeElement } from "./shape_element";
import { parseSvgPath, transformSvgPath, type PlaneAffine } from "./svg_path";

/** Labels of a fixed width, lengths in plain numbers. */
function services(labelWidth: number): LayoutServices {
  return { annotationScale: 1, planScale: 1, formatLength: (l) => String(l), labelWidth: () => labelWidth };
}

const style = (change: Partial<DimensionStyle>): DimensionStyle => ({ ...DEFAULT_DIMENSION_STYLE, ...change });

describe("length dimension layout", () => {
  it.each<[string, number, number, Partial<DimensionStyle>, "inside" | "outside", boolean]>([
    ["10 units with a label 8 wide: arrows outside, label beyond b", 10, 8, {}, "outside", true],
    ["50 units with a label 15 wide: arrows outside, label stays", 50, 15, {}, "outside", false],
    ["100 units with a label 20 wide: arrows inside", 100, 20, {}, "inside", false],
    ["forced inside stays inside", 10, 8, { arrowPlacement: "inside" }, "inside", false],
    ["forced outside never moves the label", 10, 8, { arrowPlacement: "outside" }, "outside", false],
  ])("%s", (_, length, labelWidth, change, placement, movedOut) => {
    const layout = layoutLength(length, style(change), services(labelWidth));
    expect(layout.placement).toBe(placement);
    expect(layout.labelMovedOut).toBe(movedOut);
  });

  it("inside arrows point outwards with tips on the ends and the line interrupted around the label", () => {
    const layout = layoutLength(100, style({}), services(20));
    const y = 2 + 10;
    expect(layout.arrows.map((a) => [a[0]!.x, a[0]!.y, a[1]!.x])).toEqual([
      [0, y, 12],
      [100, y, 88],
    ]);
    const dimensionLines = layout.lines.filter((l) => l.every((p) => p.y === y));
    expect(dimensionLines.map((l) => [l[0]!.x, l[1]!.x])).toEqual([
      [12, 37],
      [63, 88],
    ]);
    expect(layout.lines.slice(0, 2).map((l) => [l[0]!.y, l[1]!.y])).toEqual([
      [2, 15],
      [2, 15],
    ]);
    expect(layout.label.center).toEqual(new Vec2(50, y));
  });

  it("a label moved out sits beyond the leader at b", () => {
    const layout = layoutLength(10, style({}), services(8));
    expect(layout.lines).toContainEqual([new Vec2(10, 12), new Vec2(10, 18), new Vec2(16, 18)]);
    expect(layout.label.center).toEqual(new Vec2(10 + 6 + 9 + 4, 18));
    expect(layout.lines).toContainEqual([new Vec2(-12, 12), new Vec2(-18, 12)]);
  });

  it("bars are perpendicular strokes of the indicator size, and no extension lines without an extension length", () => {
    const layout = layoutLength(40, style({ indicator: "bars", extensionLength: 0 }), services(5));
    expect(layout.arrows).toEqual([]);
    expect(layout.lines.filter((l) => l[0]!.x === l[1]!.x).map((l) => [l[0]!.x, l[0]!.y, l[1]!.y])).toEqual([
      [0, -1, 5],
      [40, -1, 5],
    ]);
  });

  it("the label text is the distance, multiplied by the plan scale without the model scale display", () => {
    const scaled: LayoutServices = { ...services(1), planScale: 87, formatLength: (l) => `${l} mm` };
    expect(layoutLength(10, style({}), scaled).label.text).toBe("10 mm");
    expect(layoutLength(10, style({ displayModelScale: false }), scaled).label.text).toBe("870 mm");
  });

  it.each<[string, Partial<DimensionStyle>, number, number]>([
    ["along", { labelOrient: "along" }, 30, 0],
    ["along reversed", { labelOrient: "along", reverseLabelDirection: true }, 30, 180],
    ["across", { labelOrient: "across" }, 30, 90],
    ["horizontal", { labelOrient: "horizontal" }, 30, -30],
    ["horizontal on a steep line", { labelOrient: "horizontal" }, 120, 60],
    ["vertical", { labelOrient: "vertical" }, 30, 60],
  ])("label angle %s", (_, change, sheetAngle, angle) => {
    expect(layoutLength(100, style(change), services(10), sheetAngle).label.angle).toBeCloseTo(angle);
  });

  it("label angles are normalised into (-90, 90]", () => {
    expect([90, -90, 270, 135, -135].map(normaliseLabelAngle)).toEqual([90, 90, 90, -45, 45]);
  });
});

describe("angle dimension layout", () => {
  it("measures the shorter way, with the arc at half the shorter arm and the label on the bisector", () => {
    const layout = layoutAngle(new Vec2(20, 0), new Vec2(0, 10), new Vec2(0, 0), style({ showRadius: true }), services(10));
    expect(layout.label.text).toBe("90.00°  R 20");
    const arc = layout.lines[2]!;
    expect(arc[0]!.x).toBeCloseTo(5);
    expect(arc[arc.length - 1]!.y).toBeCloseTo(5);
    expect(layout.lines[0]![1]!.x).toBeCloseTo(8);
    const direction = layout.label.center.normalize();
    expect(direction.x).toBeCloseTo(Math.SQRT1_2);
    const expectedDistance = 5 + Math.SQRT1_2 * 5 + Math.SQRT1_2 * 2.5 + 6;
    expect(layout.label.center.length()).toBeCloseTo(expectedDistance);
  });
});

describe("SVG path data", () => {
  it.each<[string, string, number[][], boolean[]]>([
    ["lines, relative moves and closing", "M0 0 L10 0 l0 10 h-10 z m20 0 v5", [[0, 0, 10, 0, 10, 10, 0, 10], [20, 0, 20, 5]], [true, false]],
    ["compact arc flags: large 0, sweep 1, then the end point", "M0 0 a5 5 0 015 5 l1 0", [], [false]],
  ])("%s", (_, data, points, closed) => {
    const subPaths = parseSvgPath(data);
    if (typeof subPaths === "string") throw new Error(subPaths);
    expect(subPaths.map((s) => s.closed)).toEqual(closed);
    points.forEach((expected, i) => expect(subPaths[i]!.points.flatMap((p) => [p.x, p.y])).toEqual(expected));
    if (data.includes("015")) expect(subPaths[0]!.segments.map((segment) => [segment.end.x, segment.end.y])).toEqual([[5, 5], [6, 5]]);
  });

  it("a quarter arc ends on its end point and passes the arc's middle", () => {
    const [sub] = parseSvgPath("M10 0 A10 10 0 0 1 0 10") as ReturnType<typeof parseSvgPath> & object[];
    const points = (sub as { points: Vec2[] }).points;
    expect(points[points.length - 1]).toEqual(new Vec2(0, 10));
    expect(points.every((p) => Math.abs(Math.hypot(p.x, p.y) - 10) < 1e-9)).toBe(true);
  });

  it("curves end where they are aimed, smooth curves reflect the last control point", () => {
    const subPaths = parseSvgPath("M0 0 C0 10 10 10 10 0 S20 -10 20 0 Q25 5 30 0 T40 0");
    if (typeof subPaths === "string") throw new Error(subPaths);
    const segments = subPaths[0]!.segments;
    expect(segments.map((s) => [s.end.x, s.end.y])).toEqual([[10, 0], [20, 0], [30, 0], [40, 0]]);
    expect(segments[1]!.startDirection.y).toBeCloseTo(-1);
    expect(segments[3]!.startDirection.y).toBeCloseTo(-Math.SQRT1_2);
  });

  it.each([
    ["a number before any command", "10 10 L5 5", "path data must start with a command"],
    ["a stray character", "M0 0 L1 1 #", "unexpected character '#'"],
    ["a missing number", "M0 0 L1", "command L needs 2 numbers per step"],
  ])("%s is an error text", (_, data, error) => {
    expect(parseSvgPath(data)).toContain(error);
  });
});

describe("outline helpers", () => {
  const area = (loops: Loops) => loops.reduce((sum, loop) => sum + loopArea(loop), 0);

  it.each<[string, (path: Loops) => void, number, number]>([
    ["rectangle", (p) => rectangle(p, 0, 0, 4, 2), 1, 8],
    ["regular polygon of 12", (p) => regularPolygon(p, new Vec2(), 1), 1, 3],
    ["ring", (p) => ring(p, new Vec2(), 2, 1), 2, 12 * Math.sin(Math.PI / 12) * 3],
    ["thick segment", (p) => thickSegment(p, new Vec2(0, 0), new Vec2(10, 0), 2), 1, 20],
    ["polygon with hole", (p) => polygonWithHole(p, [new Vec2(0, 0), new Vec2(4, 0), new Vec2(4, 4), new Vec2(0, 4)], [new Vec2(1, 1), new Vec2(2, 1), new Vec2(2, 2)]), 2, 15.5],
    ["arrowhead", (p) => arrowhead(p, new Vec2(10, 0), new Vec2(1, 0), 4), 1, 0.45 * 4 * 4],
    ["stroke outline of an L", (p) => strokeOutline(p, [[new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10)]], 2), 1, 39.5],
    ["variable-width strip", (p) => variableWidthStrip(p, [[new Vec2(0, 0), new Vec2(10, 0)]], () => 1), 1, 20],
  ])("%s", (_, add, loops, expectedArea) => {
    const path: Loops = [];
    add(path);
    expect(path).toHaveLength(loops);
    expect(area(path)).toBeCloseTo(expectedArea, 1);
  });

  it("degenerate input leaves the path unchanged", () => {
    const path: Loops = [];
    rectangle(path, 1, 1, 1, 5);
    regularPolygon(path, new Vec2(), 0);
    ring(path, new Vec2(), 0, 1);
    thickSegment(path, new Vec2(1, 1), new Vec2(1, 1 + 1e-10), 2);
    polygonWithHole(path, [new Vec2(), new Vec2(1, 0)], []);
    ringSector(path, new Vec2(), 1, 0.5, 1, 1);
    arrowhead(path, new Vec2(), new Vec2(), 3);
    strokeOutline(path, [[new Vec2()]], 1);
    expect(path).toEqual([]);
  });

  it("a ring sector runs 16 steps along each arc", () => {
    const path: Loops = [];
    ringSector(path, new Vec2(), 2, 1, 0, Math.PI / 2);
    expect(path[0]).toHaveLength(34);
  });

  it("tiny stroke loops below the minimum factor are dropped, and kept with a factor of 0", () => {
    const short = [[new Vec2(0, 0), new Vec2(0.01, 0)]];
    const dropped: Loops = [];
    strokeOutline(dropped, short, 1);
    const kept: Loops = [];
    strokeOutline(kept, short, 1, 0);
    expect([dropped.length, kept.length]).toEqual([0, 1]);
  });
});

describe("strokes and hatches", () => {
  const area = (pieces: Loops) => unitePieces(pieces).reduce((sum, loop) => sum + loopArea(loop), 0);
  const shape = (cap: StrokeShape["cap"], join: StrokeShape["join"], miterLimit = 4): StrokeShape => ({ cap, join, miterLimit });
  const corner = [new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10)];

  it.each<[string, StrokeShape, number]>([
    ["butt caps and a bevel join", shape("butt", "bevel"), 39.5],
    ["a miter join fills the corner", shape("butt", "miter"), 40],
    ["a miter beyond its limit falls back to the bevel", shape("butt", "miter", 1.2), 39.5],
    ["square caps add half a width at both ends", shape("square", "miter"), 44],
  ])("%s", (_, style, expected) => {
    expect(area(styledStrokePieces(corner, false, 2, style))).toBeCloseTo(expected, 5);
  });

  it("round caps and joins add discs", () => {
    const round = area(styledStrokePieces(corner, false, 2, shape("round", "round")));
    expect(round).toBeGreaterThan(41.5);
    expect(round).toBeLessThan(40 + Math.PI);
  });
});

describe("hatch lines", () => {
  const v = (x: number, y: number) => new Vec2(x, y);
  const square = [[v(1, 1), v(11, 1), v(11, 11), v(1, 11)]];
  const pieces = (lines: [Vec2, Vec2][]) => lines.map(([a, b]) => [a.y, a.x, b.x]);

  it("cuts lines at the spacing by the loops under the even-odd rule, holes left out", () => {
    expect(pieces(hatchLines(square, 0, 2))).toEqual([
      [2, 1, 11],
      [4, 1, 11],
      [6, 1, 11],
      [8, 1, 11],
      [10, 1, 11],
    ]);
    expect(pieces(hatchLines([...square, [v(3, 3), v(7, 3), v(7, 7), v(3, 7)]], 0, 5))).toEqual([
      [5, 1, 3],
      [5, 7, 11],
      [10, 1, 11],
    ]);
  });

  it("draws no line along an outline edge that lies on a hatch offset", () => {
    const onOffsets = [[v(0, 0), v(10, 0), v(10, 10), v(0, 10)]];
    expect(pieces(hatchLines(onOffsets, 0, 5))).toEqual([[5, 0, 10]]);
  });

  it("adds the crossing lines and gives none past 10 000 lines", () => {
    expect(hatchLines(square, 0, 2, true)).toHaveLength(10);
    expect(hatchLines(square, 0, 0.0009)).toEqual([]);
  });

  it("a path whose file gives a hair-thin hatch spacing draws its outline but no hatch", () => {
    const r = new ElementRegistry();
    registerElementTypes(r);
    const text = (spacing: string) => `<Path kind="path" path="M0 0 L1000 0 L1000 1000 Z" width="0" hatch-angle="45" hatch-spacing="${spacing}" hatch-color="1040a0"/>`;
    const lines = (spacing: string) => {
      const drawing = new Drawing(Mat4.identity());
      (r.build(readDocumentText(text(spacing))!, false, createElementContext()) as PathElement).drawLocal(drawing, "2d");
      return drawing.linePositions.length / 6;
    };
    const outline = 3;
    expect(lines("100")).toBeGreaterThan(outline);
    expect(lines("1e-9")).toBe(outline);
  });
});

describe("fills and dashes", () => {
  it("fills the even-odd region: a square with a hole covers the difference", () => {
    const filled = fillLoops([
      [new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10), new Vec2(0, 10)],
      [new Vec2(2, 2), new Vec2(8, 2), new Vec2(8, 8), new Vec2(2, 8)],
    ]);
    let covered = 0;
    for (let k = 0; k < filled.triangles.length; k += 3) covered += Math.abs(loopArea([filled.points[filled.triangles[k]!]!, filled.points[filled.triangles[k + 1]!]!, filled.points[filled.triangles[k + 2]!]!]));
    expect(covered).toBeCloseTo(64);
  });

  it("dashes follow the pattern from the offset", () => {
    const dashes = dashPolyline([new Vec2(0, 0), new Vec2(10, 0)], [3, 1], 1);
    expect(dashes.map((d) => [d[0]!.x, d[d.length - 1]!.x])).toEqual([
      [0, 2],
      [3, 6],
      [7, 10],
    ]);
  });

  it("a drawing maps its points by its transform", () => {
    const drawing = new Drawing(Mat4.translation(5, 0, 0));
    drawing.line([new Vec2(0, 0), new Vec2(1, 0)], false, { r: 0, g: 0, b: 0, a: 1 });
    expect(drawing.linePositions).toEqual([5, 0, 0, 6, 0, 0]);
  });
});

describe("shapes and path shapes", () => {
  it("every library symbol has parts that read, in a box starting at (0,0)", () => {
    expect(SHAPE_LIBRARY).toHaveLength(22);
    for (const shape of SHAPE_LIBRARY) {
      for (const part of shape.parts) expect(typeof parseSvgPath(part.path), shape.id).not.toBe("string");
      const { width, height } = normalisedParts(shape);
      expect(width * height, shape.id).toBeGreaterThan(0);
    }
  });

  it("an unknown reference warns and draws a red diagonal; a tiny box draws only a tiny diagonal", () => {
    const warnings: string[] = [];
    const original = console.warn;
    console.warn = (text: string) => warnings.push(text);
    const shape = new ShapeElement();
    shape.ref = "nowhere/thing";
    const drawing = new Drawing(Mat4.identity());
    shape.drawLocal(drawing, "2d");
    console.warn = original;
    expect(warnings).toEqual(["shape nowhere/thingnot found"]);
    expect(drawing.bounds().upper.x).toBeCloseTo(100 + 1.5 * Math.SQRT1_2, 3);
    shape.ref = "flowchart/terminal";
    shape.width = 1e-5;
    const tiny = new Drawing(Mat4.identity());
    shape.drawLocal(tiny, "2d");
    expect(tiny.linePositions).toEqual([0, 0, 0, 1e-4, 1e-4, 0]);
  });

  it("a path shape mirrored left-right keeps a family that can mirror, else becomes free", () => {
    const outline = (w: number, h: number, v: Readonly<Record<string, number | boolean | string>>) => [
      { closed: true, points: [new Vec2(-w / 2, 0), new Vec2(w / 2, 0), new Vec2(Number(v["lean"] ?? 0), h)] },
    ];
    pathShapes.register({ id: "test-mirrors", icon: "", parameters: [{ name: "lean", type: "f", length: true }], defaults: () => ({ lean: 10 }), outline, mirrorRemap: (v) => ({ ...v, lean: -Number(v["lean"]) }) });
    pathShapes.register({ id: "test-fixed", icon: "", parameters: [], defaults: () => ({}), outline });
    const r = new ElementRegistry();
    registerElementTypes(r);
    const mirror = Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
    for (const [family, kept] of [["test-mirrors", true], ["test-fixed", false]] as const) {
      const path = r.build(readDocumentText('<Path kind="path" path=""/>')!, false, createElementContext()) as PathElement;
      path.choosePathShape(family);
      const copy = path.transformedCopy(mirror) as PathElement;
      expect(copy.pathShapeId(), family).toBe(kept ? family : "");
      if (kept) expect(copy.familyValues()["lean"]).toBe(-10);
    }
  });
});

describe("path data under a plane map", () => {
  const turn = (degrees: number, scale: number, mirror: boolean): PlaneAffine => {
    const [cos, sin] = [Math.cos((degrees * Math.PI) / 180) * scale, Math.sin((degrees * Math.PI) / 180) * scale];
    const flip = mirror ? -1 : 1;
    return { a: cos * flip, b: -sin, c: sin * flip, d: cos, e: 7, f: -3 };
  };
  const apply = (m: PlaneAffine, p: Vec2) => new Vec2(m.a * p.x + m.b * p.y + m.e, m.c * p.x + m.d * p.y + m.f);
  const points = (data: string) => {
    const parsed = parseSvgPath(data);
    if (typeof parsed === "string") throw new Error(parsed);
    return parsed.flatMap((sub) => sub.points);
  };

  it.each([
    ["Beziers, smooth and relative commands", "M0 0 C10 0 20 10 20 20 S30 40 40 40 Q50 40 50 50 T60 60 h10 v-5 l5 5 Z m5 5 c1 2 3 4 5 6", turn(30, 1, true)],
    ["arcs, large and small", "M0 0 A10 10 0 0 1 16 4 a5 8 20 1 0 6 1", turn(-50, 2, true)],
    ["arcs without a mirror", "M0 0 A10 6 45 0 0 20 5", turn(120, 0.5, false)],
  ])("%s keep their curves and lie where the mapped flattening lies", (_name, data, m) => {
    const mapped = transformSvgPath(data, m);
    if (!("data" in mapped)) throw new Error(mapped.error);
    expect(mapped.data).not.toMatch(/[HVSTaclqshvt]/);
    const expected = points(data).map((p) => apply(m, p));
    const got = points(mapped.data);
    expect(got).toHaveLength(expected.length);
    got.forEach((p, i) => expect(p.sub(expected[i]!).length()).toBeLessThan(1e-5));
  });

  it("a circular arc stretched along x becomes the stretched ellipse", () => {
    const mapped = transformSvgPath("M0 0 A10 10 0 0 1 20 0", { a: 2, b: 0, c: 0, d: 1, e: 0, f: 0 });
    if (!("data" in mapped)) throw new Error(mapped.error);
    for (const p of points(mapped.data)) expect(Math.hypot(p.x / 2 - 10, p.y)).toBeCloseTo(10, 6);
  });

  it("unreadable data is refused with its reason, and a free path keeps it", () => {
    expect(transformSvgPath("M0 0 L1 # 2", turn(0, 1, false))).toEqual({ error: "transforming path data: unexpected character '#' in path data" });
  });

  it("a free path mirrored keeps its Beziers and arcs", () => {
    const r = new ElementRegistry();
    registerElementTypes(r);
    const path = r.build(readDocumentText('<Path kind="path" path="M0 0 C10 0 20 10 20 20 A5 5 0 0 1 30 20"/>')!, false, createElementContext()) as PathElement;
    const copy = path.transformedCopy(Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])) as PathElement;
    expect(copy.pathData).toMatch(/^M\S+ \S+ C.* A5 5 /);
  });
});

describe("picture sources", () => {
  const png = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGBgAAAABQABpfZFQAAAAABJRU5ErkJggg==";
  it.each([
    ["a texture name", "bricks", undefined],
    ["a PNG data address", png, undefined],
    ["a JPEG data address", "data:image/jpeg;base64,/9j/4AAQSkZJRgABAQ==", undefined],
    ["an SVG data address", "data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=", "picture: only PNG and JPEG pictures are accepted, not image/svg+xml"],
    ["a PNG address holding other bytes", "data:image/png;base64,PHN2Zz48L3N2Zz4=", "picture: the data is not a PNG picture"],
    ["a data address that is not base64", "data:image/png,abc", "picture: the data address is not base64-encoded"],
    ["broken base64", "data:image/jpeg;base64,!!!!", "picture: not base64: byte 0 is '!'"],
  ])("%s", (_, source, error) => {
    expect(pictureSourceError(source)).toBe(error);
  });
});
