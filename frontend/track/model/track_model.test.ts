import { afterEach, describe, expect, it, vi } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { writeDocument } from "../../document/syntax/layout_writer";
import { ArcSegment } from "../geometry/arc_segment";
import { railOf } from "../testing/track_registry";
import { transformedRail } from "./rail_mirror";
import { deriveSettings } from "./switch_settings";
import { CSeg, LSeg } from "./track_segments";

afterEach(() => vi.restoreAllMocks());

const near = (a: Vec3, b: Vec3, tolerance = 1e-9) => expect(a.distance(b)).toBeLessThan(tolerance);
const SQ3 = Math.sqrt(3);

/** A left-turning curve of radius 100 and 30° (connectors c0 at the origin, c1 at its end). */
const CURVE = `<Rail name="curve" kind="curve" info0="100" info2="30">
  <Path name="p0" a="c0" b="c1"><CSeg rad="100" arc="30" track="true"/></Path>
  <Connector name="c0" dir="-1,0,0"/>
  <Connector name="c1" pos="50,0,${100 - 50 * SQ3}" dir="${SQ3 / 2},0,0.5"/>
  <Setting name="s0"><AP name="ap0" from="c0" to="c1"/><AP name="ap1" from="c1" to="c0"/></Setting>
</Rail>`;

describe("track segments", () => {
  it.each([
    // radius, arc in degrees, end point, end direction
    [100, 90, [100, 100], [0, 1]],
    [100, 30, [50, 100 - 50 * SQ3], [SQ3 / 2, 0.5]],
    [100, -30, [-50, 100 - 50 * SQ3], [SQ3 / 2, -0.5]],
    [50, 180, [0, 100], [-1, 0]],
  ])("a CSeg of radius %s and %s° ends at %j heading %j", (rad, arc, [x, y], [dx, dy]) => {
    const segment = new CSeg();
    segment.rad = rad;
    segment.arc = (arc * Math.PI) / 180;
    const ends = segment.ends();
    near(ends.start, new Vec3());
    near(ends.startOut, new Vec3(-1, 0, 0));
    near(ends.end, new Vec3(x, y));
    near(ends.endOut, new Vec3(dx, dy));
  });

  it("measures a negative arc as its complement and gives snap points with outward directions", () => {
    const segment = new CSeg();
    segment.rad = 100;
    segment.arc = -Math.PI / 6;
    expect(segment.length()).toBeCloseTo((100 * 11 * Math.PI) / 6);
    expect(segment.snapPoints().map((p) => p.kind)).toEqual(["circle_center", "circle_segment_start", "circle_segment_end"]);
    near(segment.snapPoints()[0]!.position, new Vec3(0, 100));
  });

  it("refuses shear and stretch with the type's own message, and scales uniformly", () => {
    const line = new LSeg();
    line.len = 10;
    const stretch = Mat4.fromRows([[2, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);
    expect(line.transformBy(stretch)).toEqual({
      ok: false,
      error: "LSeg only supports rotation, mirroring and uniform scaling (no shear/non-uniform)",
    });
    expect(new CSeg().transformBy(stretch)).toEqual({
      ok: false,
      error: "CSeg only supports rotation, mirroring and uniform scaling (no shear/non-uniform)",
    });
    expect(line.transformBy(Mat4.rotationZ(1).multiply(Mat4.fromRows([[3, 0, 0, 0], [0, 3, 0, 0], [0, 0, 3, 0], [0, 0, 0, 1]])))).toEqual({ ok: true });
    expect(line.len).toBeCloseTo(30);
  });
});

describe("rails", () => {
  it("reads connectors, routes and settings into maps and writes them in order with the legacy vectors", () => {
    const rail = railOf(CURVE);
    expect([...rail.connectors.keys()]).toEqual(["c0", "c1"]);
    expect(rail.paths.map((p) => [p.name, p.from, p.to])).toEqual([["p0", "c0", "c1"]]);
    expect([...rail.settings.get("s0")!]).toEqual([["c0", "c1"], ["c1", "c0"]]);
    expect(rail.children).toEqual([]);
    expect(rail.info()).toEqual({ radius: "100", length: undefined, angle: "30", remark: undefined, trackMaterial: "nickel_silver" });
    const text = writeDocument(rail.toNode(true), true);
    expect(text.split("\n").map((l) => l.trim().split(" ")[0])).toEqual([
      "<Rail", "<Path", "<CSeg", "</Path>", "<Connector", "<Connector", "<Setting", "<AP", "<AP", "</Setting>", "</Rail>",
    ]);
    expect(text).toContain('<Connector name="c1" pos="50,0,13.3974596216" dir="0.8660254038,0,0.5"/>');
    expect(railOf(text).routes()[0]!.polyline.points).toEqual(rail.routes()[0]!.polyline.points);
  });

  it("reads the kinds, subtypes and materials with their fallbacks", () => {
    const rail = railOf('<Rail name="x" subtype="curved_left" kind="switch" trackMaterial="other" catalogStatus="gone" transto=" N , Nm" lflex="true"/>');
    expect([rail.kind, rail.subtype, rail.trackMaterial(), rail.catalogStatus, rail.transitionTo, rail.noAutoFlex]).toEqual([
      "switch", "curved_left", "unknown", "active", ["N", "Nm"], true,
    ]);
    expect(railOf('<Rail name="y" kind="curve" subtype="left"/>').subtype).toBe("none");
    expect(railOf('<Rail name="z" kind="bent"/>').kind).toBe("unknown");
    const node = rail.toNode(true);
    expect([node["subtype"], node["trackMaterial"], node["transto"], node["catalogStatus"]]).toEqual(["curved_left", "unknown", "N, Nm", undefined]);
  });

  it("logs an unexpected child of a setting and keeps its passages", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const rail = railOf(`<Rail name="x" kind="straight"><Setting name="s0"><Connector name="c9"/><ActivePath name="a" from="c0" to="c1"/></Setting></Rail>`);
    expect(warn).toHaveBeenCalledWith("Unexpected setting element Connector");
    expect([...rail.settings.get("s0")!]).toEqual([["c0", "c1"]]);
  });

  it("merges two identical paths into one route, keeping different ones", () => {
    const path = '<Path name="p" a="c0" b="c1"><LSeg len="100" track="true"/></Path>';
    const rail = railOf(`<Rail name="x" kind="straight">${path}${path.replace('name="p"', 'name="q"')}<Path name="r" a="c1" b="c0"><LSeg len="100"/></Path></Rail>`);
    expect(rail.paths.map((p) => p.name)).toEqual(["p", "r"]);
  });

  it("keeps drawing children, writing a drawing path as `path`", () => {
    const rail = railOf('<Rail name="x" kind="straight"><path name="d1" kind="line"/><LSeg len="5"/><Polygon name="g"/></Rail>');
    expect(rail.children!.map((c) => c.type)).toEqual(["path", "LSeg", "Polygon"]);
    expect((rail.toNode(true)._items as { _type: string }[]).map((n) => n._type)).toEqual(["path", "LSeg", "Polygon"]);
  });
});

describe("route walks", () => {
  const walk = (segments: string) =>
    railOf(`<Rail name="x" kind="special"><Connector name="c0"/><Path name="p" a="c0" b="c1">${segments}</Path></Rail>`).routes()[0]!;

  it("gives the same polyline for segments listed out of order", () => {
    const first = '<LSeg len="100" track="true"/>';
    const second = '<CSeg pos="100,0,0" rad="200" arc="30" track="true"/>';
    const third = `<LSeg pos="${100 + 100},0,${200 - 100 * SQ3}" dir="${SQ3 / 2},0,0.5" len="50" track="true"/>`;
    const ordered = walk(first + second + third);
    const shuffled = walk(third + first + second);
    expect(shuffled.polyline.points).toEqual(ordered.polyline.points);
    expect(ordered.polyline.length).toBeCloseTo(100 + (200 * Math.PI) / 6 + 50, 1);
    expect(ordered.runs.map((r) => r.segment.type)).toEqual(["LSeg", "CSeg", "LSeg"]);
    expect(ordered.runs[1]!.start).toBeCloseTo(100);
    expect(ordered.runs[2]!.end).toBeCloseTo(ordered.polyline.length);
    near(ordered.polyline.endDirection!, new Vec3(SQ3 / 2, 0.5));
  });

  it("keeps a first near end far from the connector and does not repeat a join within 0.1", () => {
    const away = walk('<LSeg pos="5,0,0" len="10" track="true"/>');
    expect(away.polyline.points).toEqual([new Vec3(5, 0, 0), new Vec3(15, 0, 0)]);
    const joined = walk('<LSeg len="10" track="true"/><LSeg pos="10.05,0,0" len="10" track="true"/>');
    expect(joined.polyline.points).toEqual([new Vec3(0, 0, 0), new Vec3(10, 0, 0), new Vec3(20.05, 0, 0)]);
    const gap = walk('<LSeg len="10" track="true"/><LSeg pos="10.5,0,0" len="10" track="true"/>');
    expect(gap.polyline.points).toHaveLength(4);
  });

  it("walks a CSeg of minus 30 degrees as a 330° arc", () => {
    const route = walk('<CSeg rad="100" arc="-30" track="true"/>');
    const angle = (330 * Math.PI) / 180;
    expect(route.polyline.points).toHaveLength(Math.ceil(angle * 60) + 1);
    expect(route.polyline.length).toBeCloseTo(100 * angle, 0);
    const arc = route.curve.segments[0] as ArcSegment;
    expect(arc.largeArc).toBe(true);
    expect(arc.sweep).toBe(true);
  });

  it("walks a segment backwards from its far end and draws the arc with the sweep flag clear", () => {
    const route = walk('<CSeg pos="100,0,100" dir="-1,0,0" rad="100" arc="90" track="true"/>');
    expect(route.runs[0]!.reversed).toBe(true);
    near(route.polyline.points[0]!, new Vec3(0, 0, 0), 1e-9);
    near(route.polyline.points[route.polyline.points.length - 1]!, new Vec3(100, 100, 0), 1e-9);
    const arc = route.curve.segments[0] as ArcSegment;
    expect(arc.sweep).toBe(false);
    expect(arc.pointAt(0.5).distance({ x: 100, y: 0 })).toBeCloseTo(100);
  });

  it("draws a full circle as two large arcs and a Bezier as cubics from the current point", () => {
    const circle = walk('<CSeg rad="50" arc="360" track="true"/>');
    expect(circle.curve.segments.map((s) => [s.kind, (s as ArcSegment).largeArc, (s as ArcSegment).sweep])).toEqual([
      ["arc", true, false],
      ["arc", true, false],
    ]);
    const bezier = walk('<BezSeg track="true"><P pos="0,0,0"/><P pos="50,0,0"/><P pos="100,0,50"/></BezSeg>');
    expect(bezier.curve.segments.map((s) => s.kind)).toEqual(["cubic"]);
    expect(bezier.polyline.points.length).toBeLessThan(129);
    near(bezier.polyline.points[bezier.polyline.points.length - 1]!, new Vec3(100, 50, 0));
  });
});

describe("switch settings from routes", () => {
  const routes = (kind: string, paths: [string, string, string][]) =>
    railOf(
      `<Rail name="x" kind="${kind}">${paths
        .map(([from, to, segment]) => `<Path name="${from}${to}" a="${from}" b="${to}">${segment}</Path>`)
        .join("")}</Rail>`,
    );
  const line = (len: number) => `<LSeg len="${len}"/>`;
  const show = (settings: Map<string, Map<string, string>>) => Object.fromEntries([...settings].map(([k, v]) => [k, Object.fromEntries(v)]));

  it.each([
    ["straight", [["c0", "c1", line(1)]], { s0: { c0: "c1", c1: "c0" } }],
    [
      "switch",
      [["c0", "c1", line(1)], ["c0", "c2", line(2)], ["c0", "c3", line(3)]],
      { s0: { c0: "c1", c1: "c0", c2: "c0", c3: "c0" }, s1: { c0: "c2", c1: "c0", c2: "c0", c3: "c0" }, s2: { c0: "c3", c1: "c0", c2: "c0", c3: "c0" } },
    ],
    ["crossing", [["c0", "c1", line(1)], ["c2", "c3", line(2)]], { s0: { c0: "c1", c1: "c0", c2: "c3", c3: "c2" } }],
    [
      "crossswitch",
      [["c0", "c3", '<CSeg rad="9" arc="5"/>'], ["c0", "c1", line(1)], ["c2", "c3", line(2)], ["c2", "c1", '<CSeg rad="8" arc="5"/>']],
      { s0: { c0: "c1", c1: "c0", c2: "c3", c3: "c2" }, s1: { c0: "c3", c3: "c0", c2: "c1", c1: "c2" } },
    ],
  ] as const)("%s", (kind, paths, expected) => {
    expect(show(deriveSettings(routes(kind, paths as unknown as [string, string, string][])))).toEqual(expected);
  });

  it("warns about a switch without exactly one common root", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const settings = deriveSettings(routes("switch", [["c0", "c1", line(1)], ["c2", "c3", line(2)]]));
    expect(settings.size).toBe(0);
    expect(warn).toHaveBeenCalledWith("Switch has 0 connectors with multiple paths, expected 1.");
  });
});

describe("mirroring", () => {
  const mirrorY = Mat4.fromRows([[1, 0, 0, 0], [0, -1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]);

  it("gives back the geometry of a right-hand curve mirrored twice", () => {
    const right = transformedRail(railOf(CURVE), mirrorY).rail;
    const routeOf = (r: typeof right) => r.routes()[0]!;
    const end = routeOf(right).polyline.points[routeOf(right).polyline.points.length - 1]!;
    expect(end.y).toBeLessThan(0);
    expect(right.paths[0]!.segments()[0]!.pose.direction.x).toBeLessThan(0);
    const back = transformedRail(right, mirrorY).rail;
    const original = railOf(CURVE);
    const segment = back.paths[0]!.segments()[0] as CSeg;
    near(segment.pose.position, new Vec3());
    near(segment.pose.direction, new Vec3(1, 0, 0));
    for (const name of ["c0", "c1"]) near(back.connectors.get(name)!.position, original.connectors.get(name)!.position);
    const a = routeOf(back).polyline;
    const b = routeOf(original).polyline;
    for (const s of [0, 10, 30, 52]) near(a.poseAt(s).position, b.poseAt(s).position, 1e-6);
  });

  it("writes a mirrored left switch with subtype right", () => {
    const left = railOf('<Rail name="w" kind="switch" subtype="left"><Connector name="c0" dir="-1,0,0"/></Rail>');
    const { rail, status } = transformedRail(left, mirrorY);
    expect(status.ok).toBe(true);
    expect(rail.toNode(true)["subtype"]).toBe("right");
    expect(left.subtype).toBe("left");
  });
});
