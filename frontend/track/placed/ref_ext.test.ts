import { afterEach, describe, expect, it, vi } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { writeDocument } from "../../document/syntax/layout_writer";
import { Polyline3d } from "../geometry/polyline3d";
import { nodeOf, trackRegistry } from "../testing/track_registry";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { joinable } from "./connector_rule";
import { formatCantProfiles, formatHeightProfiles, parseCantProfiles, parseHeightProfiles } from "./height_profile";
import { RefExt } from "./ref_ext";
import { parseTrackAddress } from "./track_address";
import { applyVerticalProfile } from "./vertical_profile";

afterEach(() => vi.restoreAllMocks());

const H0 = "Quillmore H0";
const STRAIGHT = "QH 2230 Straight 230 mm";
const CURVE = "QH 2301 Curve R1 30°";

describe("height profile texts", () => {
  it.each([
    ["c0:1,0.5,0,0 c1:-2.25,0,0.1,0.001", "c0:1,0.5,0,0 c1:-2.25,0,0.1,0.001"],
    ["c1:10", "c1:10,0,0,0"],
    ["c0:-0,0,0,0 c1:1,x,,2", "c1:1,0,0,2"],
    ["c0:0.12345678901234", "c0:0.123456789,0,0,0"],
    ["", ""],
  ])("zp %s reads and writes back as %s", (text, written) => {
    expect(formatHeightProfiles(parseHeightProfiles(text))).toBe(written);
  });

  it.each([
    ["c0>c1:0,0.1,0.2", "c0>c1:0,0.1,0.2"],
    ["c0>c1:0.1234567,1 c1>c0:0.5", "c0>c1:0.123457,1"],
    ["c0>c1:", ""],
  ])("zpb %s reads and writes back as %s", (text, written) => {
    expect(formatCantProfiles(parseCantProfiles(text))).toBe(written);
  });
});

describe("vertical profile", () => {
  const straight = () => {
    const line = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(230, 0, 0)]);
    line.startDirection = new Vec3(1, 0, 0);
    line.endDirection = new Vec3(1, 0, 0);
    return line;
  };

  it("rises smoothly from 0 to 10 with zero grade at both ends when only c1 has height 10", () => {
    const flat = { height: 0, grade: 0, cant: 0, cantRate: 0 };
    const raised = applyVerticalProfile(straight(), flat, { ...flat, height: 10 });
    const z = raised.points.map((p) => p.z);
    expect(z[0]).toBe(0);
    expect(z[z.length - 1]).toBeCloseTo(10);
    expect(raised.poseAt(115).position.z).toBeCloseTo(5, 1);
    for (let i = 1; i < z.length; i++) expect(z[i]!).toBeGreaterThanOrEqual(z[i - 1]!);
    expect(raised.startDirection!.z).toBeCloseTo(0);
    expect(raised.endDirection!.z).toBeCloseTo(0);
    expect(raised.poseAt(115).direction.z).toBeGreaterThan(0.05);
    expect(raised.ups).toHaveLength(raised.points.length);
  });

  it("banks the up vector by the cant list and keeps a flat route as it is", () => {
    const flat = { height: 0, grade: 0, cant: 0, cantRate: 0 };
    const line = straight();
    expect(applyVerticalProfile(line, flat, flat)).toBe(line);
    const banked = applyVerticalProfile(line, flat, flat, [0, 0.1]);
    const up = banked.poseAt(230).up;
    expect(Math.abs(up.y)).toBeCloseTo(Math.sin(0.1), 3);
    expect(banked.poseAt(0).up.y).toBeCloseTo(0);
  });
});

describe("connector rule", () => {
  const end = new Pose(new Vec3(0, 0, 0), new Vec3(1, 0, 0));
  it.each([
    [2.9, 0.019, true],
    [3, 0, false],
    [0, 0.02, false],
    [0, 0, true],
  ])("ends %s mm apart and %s rad off join: %s", (distance, angle, joins) => {
    const other = new Pose(new Vec3(0, distance, 0), new Vec3(-Math.cos(angle), Math.sin(angle), 0));
    expect(joinable(end, other)).toBe(joins);
  });
});

describe("track position addresses", () => {
  it.each([
    ["c0,c1,12.5", { from: "c0", to: "c1", distance: 12.5, centre: false }],
    ["C c0,c1,3", { from: "c0", to: "c1", distance: 3, centre: true }],
    ["R c0 -> c1 : 4", { from: "c0", to: "c1", distance: 4, centre: false }],
    ["c0:c1:5", { from: "c0", to: "c1", distance: 5, centre: false }],
    ["c0,c1", undefined],
    ["c0,c1,abc", undefined],
  ])("%s", (text, expected) => {
    expect(parseTrackAddress(text)).toEqual(expected);
  });
});

describe("placed pieces", () => {
  it("reads and writes its attributes in the plan and the legacy form", () => {
    const registry = trackRegistry();
    const text =
      '<RefExt id="7" mod="M" refname="A &amp;lt;x&amp;gt; 30\ufffd" fillcolor="ff000080" rns="2" rnh="12.7" zp="c1:10,0,0,0" zpb="c0&gt;c1:0,0.1" ' +
      'textRotation="-90" textHorizontal="0" lineStyle="dotted" setting="s1" modified="true">' +
      '<Con id="c0" to="8"/><Con id="c1"/><Rail id="A" kind="straight"/></RefExt>';
    const piece = registry.build(nodeOf(text), false, undefined) as RefExt;
    expect(piece).toBeInstanceOf(RefExt);
    expect([piece.railName, piece.beddingColor?.a, piece.nameHeight, piece.textRotation, piece.textHorizontal]).toEqual([
      "A <x> 30°", 128 / 255, 12.7, 270, false,
    ]);
    expect([...piece.connections]).toEqual([["c0", "8"], ["c1", undefined]]);
    expect(piece.modifiedRail?.kind).toBe("straight");
    const written = writeDocument(piece.toNode(false), true);
    expect(written).toContain('refname="A &amp;lt;x&amp;gt; 30°"');
    expect(written).toContain('rnh="12"');
    expect(written).toContain('bc="ff000080"');
    expect(written).not.toContain("fillcolor");
    expect(written).toContain('<Con id="c1"/>');
    const legacy = piece.toNode(true);
    expect([legacy["rnh"], legacy["refname"]]).toEqual([String(Math.round(12.7 * ((1.117 * 25.4) / 72))), "A <x> 30°"]);
    const again = registry.build(legacy, true, undefined) as RefExt;
    expect(again.nameHeight).toBeCloseTo(Math.round(12.7 * ((1.117 * 25.4) / 72)) / ((1.117 * 25.4) / 72));
    expect(piece.toNode(false)["vm"]).toBeUndefined();
  });

  it("keeps a piece of an unknown module with its data and its recorded connectors only", async () => {
    const modules = await shippedRegistry();
    const plan = new TrackPlan(modules);
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const piece = plan.place("Nowhere", "X");
    piece.connections.set("c5", "9");
    expect(piece.placedRoutes()).toEqual([]);
    expect(piece.connectorNames()).toEqual(["c5"]);
    expect(piece.linkDescriptors().map((d) => [d.own.lid, d.anchor, d.target?.eid])).toEqual([["c5", undefined, "9"]]);
    expect(piece.toNode()).toMatchObject({ mod: "Nowhere", refname: "X" });
  });

  it("redraws once its library arrives", async () => {
    const modules = await shippedRegistry();
    const plan = new TrackPlan(modules);
    const piece = plan.place("Quillmore N", "QN 1111 Straight 111 mm");
    expect(piece.placedRoutes()).toEqual([]);
    const revision = piece.revision;
    await modules.whenLoaded("Quillmore N");
    expect(piece.revision).toBeGreaterThan(revision);
    expect(piece.placedRoutes()[0]!.polyline.length).toBeCloseTo(111);
    expect(piece.placedRoutes()[0]!.gauge).toBe(9);
  });

  it("gives connector poses with the height profile and resolves addresses on its routes", async () => {
    const modules = await shippedRegistry();
    await modules.whenLoaded(H0);
    const plan = new TrackPlan(modules);
    const curve = plan.place(H0, CURVE, new Pose(new Vec3(100, 50, 0), new Vec3(0, 1, 0)));
    curve.setHeightRecord("c1", { height: 5, grade: 0.02, cant: 0, cantRate: 0 });
    const end = curve.connectorPose("c1")!;
    expect(end.position.z).toBeCloseTo(5);
    expect(end.direction.z).toBeCloseTo(0.02 / Math.hypot(1, 0.02));
    const route = curve.placedRoutes()[0]!;
    expect(route.polyline.points[route.polyline.points.length - 1]!.z).toBeCloseTo(5);
    const length = route.polyline.length;
    const there = curve.resolveAddress("c0,c1,1000")!;
    expect(there.position.distance(end.position)).toBeLessThan(1e-6);
    const back = curve.resolveAddress(`c1,c0,${length}`)!;
    expect(back.position.distance(new Vec3(100, 50, 0))).toBeLessThan(1e-6);
    expect(back.direction.y).toBeLessThan(-0.99);
    const centre = curve.resolveAddress("C c0,c1,10")!;
    expect(centre.position.distance(new Vec3(100 - 360, 50, 0))).toBeLessThan(1e-6);
    expect(curve.resolveAddress("Rc0,c1,0")!.position.distance(new Vec3(100, 50, 0))).toBeLessThan(1e-6);
  });

  it("offers its connectors and, under a pick ray, the nearest track position", async () => {
    const modules = await shippedRegistry();
    await modules.whenLoaded(H0);
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT, new Pose(new Vec3(0, 10, 0)));
    const points = piece.snapPoints(new Ray(new Vec3(40, 12, 100), new Vec3(0, 0, -1)));
    expect(points.map((p) => p.kind)).toEqual(["connector", "connector", "track_pos"]);
    expect(points[2]!.address).toBe("c0,c1,40.000");
    expect(points[2]!.pose.position.distance(new Vec3(40, 10, 0))).toBeLessThan(1e-9);
  });
});
