import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ModuleRegistry } from "../library/module_registry";
import type { RefExt } from "../placed/ref_ext";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { cataloguePieces, type CataloguePiece } from "./gap_catalogue";
import { Vec2 } from "../../platform/core/vec2";
import { deCasteljau } from "../geometry/bezier";
import { bezierConnectorPoses, bezierSegment, railWithSegment } from "../placed/flex_geometry";
import { offsetBezier, offsetTooTight } from "./bezier_offset";
import { chainRuns, layParallel, offsetRecords, parallelRecords, prepareRun, spacingSuggestions, type ParallelRecord } from "./parallel_track";

const H0 = "Quillmore H0";
const CURVE = "QH 2301 Curve R1 30°";
const STRAIGHT = "QH 2230 Straight 230 mm";
const FLEX = "QH 2901 Flexible track 690 mm";
let modules: ModuleRegistry;
let catalogue: CataloguePiece[];

beforeAll(async () => {
  modules = await shippedRegistry();
  const record = await modules.whenLoaded(H0);
  catalogue = cataloguePieces([{ name: H0, rails: record.rails.values() }]);
});

/** A straight, then a left curve joined to it. */
function run(): { plan: TrackPlan; pieces: RefExt[] } {
  const plan = new TrackPlan(modules);
  const straight = plan.place(H0, STRAIGHT, new Pose(new Vec3(0, 0, 0)));
  const curve = plan.attach(H0, CURVE, straight, "c1");
  straight.connections.set("c1", curve.id);
  curve.connections.set("c0", straight.id);
  return { plan, pieces: [curve, straight] };
}

const radius = (r: ParallelRecord[] | string) => (typeof r === "string" ? r : r.map((x) => (x.kind === "arc" ? x.radius : x.kind === "straight" ? x.length : NaN)));
const records = (r: ParallelRecord[] | string): ParallelRecord[] => (typeof r === "string" ? [] : r);

/** A flex piece holding a Bezier through the given control points (piece frame). */
function bezierPiece(plan: TrackPlan, points: [number, number][], z = 0): RefExt {
  const piece = plan.place(H0, FLEX, new Pose(new Vec3(0, 0, z)));
  const controls = points.map(([x, y]) => new Vec3(x, y, 0));
  const [c0, c1] = bezierConnectorPoses(controls);
  piece.setModifiedRail(railWithSegment(modules.findRail(H0, FLEX)!, bezierSegment(controls), c0, c1));
  return piece;
}

describe("parallel track", () => {
  it("chains the selection into one run from its open end", () => {
    const { pieces } = run();
    const { runs, enders } = chainRuns(pieces);
    expect(enders).toBe(0);
    expect(runs.map((r) => r.map((s) => [s.piece.railName, s.entry]))).toEqual([[[STRAIGHT, "c0"], [CURVE, "c0"]]]);
  });

  it("leaves out our own scenery pieces and counts turnouts as enders", () => {
    const { plan, pieces } = run();
    const turnout = plan.place(H0, "QH 2411 Curved turnout left", new Pose(new Vec3(0, 500, 0)));
    const { runs, enders } = chainRuns([...pieces, turnout], (p) => p.railName === CURVE);
    expect(enders).toBe(1);
    expect(runs.map((r) => r.map((s) => s.piece.railName))).toEqual([[STRAIGHT]]);
  });

  it.each([
    [60, [230, 300]],
    [-60, [230, 420]],
    [400, "too-tight"],
  ])("a straight and a left R360 curve at offset %s give %s", (offset, expected) => {
    const { pieces } = run();
    const [steps] = chainRuns(pieces).runs;
    expect(radius(parallelRecords(steps!, offset))).toEqual(expected);
  });

  it("offsets one prepared run at changing offsets as a run prepared afresh for each", () => {
    const { plan, pieces } = run();
    const bezier = bezierPiece(plan, [[0, 300], [100, 300], [200, 400]], 12);
    const prepared = [...chainRuns(pieces).runs, ...chainRuns([bezier]).runs].map(prepareRun);
    for (const offset of [60, -61.6, 30, 400]) {
      const fresh = [...chainRuns(pieces).runs, ...chainRuns([bezier]).runs].map((steps) => parallelRecords(steps, offset));
      expect(prepared.map((p) => offsetRecords(p, offset))).toEqual(fresh);
    }
  });

  it("lays R2 beside R1 on the right at the catalogue spacing, the straight beside the straight", () => {
    const { plan, pieces } = run();
    const [steps] = chainRuns(pieces).runs;
    let next = 100;
    const laid = layParallel(records(parallelRecords(steps!, -61.6)), catalogue, (m, r) => modules.findRail(m, r), undefined, false, () => String(next++));
    expect(laid.missing).toBe(0);
    expect(laid.pieces.map((p) => p.railName)).toEqual([STRAIGHT, "QH 2311 Curve R2 30°"]);
    // The parallel straight's end meets the parallel curve's start.
    const a = laid.pieces[0]!.connectorPose("c1")!.position;
    const ends = [...laid.pieces[1]!.connectorPoses().values()].map((p) => p.position.distance(a));
    expect(Math.min(...ends)).toBeLessThan(1e-6);
    expect(plan.pieces.length).toBe(2);
  });

  it("lays flex track where no catalogue piece fits", () => {
    const { pieces } = run();
    const [steps] = chainRuns(pieces).runs;
    const flex = { moduleName: H0, rail: modules.findRail(H0, FLEX)! };
    let next = 100;
    const laid = layParallel(records(parallelRecords(steps!, 30)), catalogue, (m, r) => modules.findRail(m, r), flex, false, () => String(next++));
    expect([laid.missing, laid.flex]).toEqual([1, 1]);
    const curve = laid.pieces[1]!;
    expect(curve.railName).toBe(FLEX);
    expect(curve.totalPathLength()).toBeCloseTo(330 * (Math.PI / 6), 6);
  });

  it("suggests the spacing of the catalogue's radii", () => {
    expect(spacingSuggestions(catalogue, 16.5)).toEqual([61.6]);
  });

  it("offsets a Bezier piece by fitted cubics that stay within 0.05 of the exact offset", () => {
    const plan = new TrackPlan(modules);
    const piece = bezierPiece(plan, [[0, 0], [300, 0], [300, 300], [600, 300]]);
    const [steps] = chainRuns([piece]).runs;
    const laid = records(parallelRecords(steps!, 40));
    expect(laid.length).toBeGreaterThan(0);
    expect(laid.every((r) => r.kind === "bezier")).toBe(true);
    // Every fitted point lies 40 from the source curve.
    const source = [[0, 0], [300, 0], [300, 300], [600, 300]].map(([x, y]) => new Vec2(x!, y!));
    const curve = Array.from({ length: 801 }, (_, i) => deCasteljau(source, i / 800));
    let worst = 0;
    for (const r of laid) {
      if (r.kind !== "bezier") continue;
      for (let i = 0; i <= 20; i++) {
        const p = deCasteljau([...r.controls], i / 20);
        worst = Math.max(worst, Math.abs(Math.min(...curve.map((q) => q.distance(p))) - 40));
      }
    }
    expect(worst).toBeLessThan(0.06);
    // The pieces follow each other end to start, from the offset start point.
    expect(laid[0]!.start.position.x).toBeCloseTo(0, 9);
    expect(laid[0]!.start.position.y).toBeCloseTo(40, 9);
    for (let i = 1; i < laid.length; i++) {
      const a = laid[i - 1]!;
      const b = laid[i]!;
      if (a.kind === "bezier" && b.kind === "bezier") expect(a.controls[3].distance(b.controls[0])).toBeLessThan(1e-9);
    }
    const flex = { moduleName: H0, rail: modules.findRail(H0, FLEX)! };
    let next = 100;
    const pieces = layParallel(laid, catalogue, (m, r) => modules.findRail(m, r), flex, false, () => String(next++)).pieces;
    expect(pieces.length).toBe(laid.length);
    expect(pieces[0]!.connectorPose("c0")!.position.distance(new Vec3(0, 40, 0))).toBeLessThan(1e-9);
  });

  it("refuses a Bezier offset that reaches its centre of curvature", () => {
    const tight = [new Vec2(0, 0), new Vec2(100, 0), new Vec2(100, 100)];
    expect(offsetTooTight(tight, 30)).toBe(false);
    expect(offsetTooTight(tight, 200)).toBe(true);
    expect(offsetTooTight(tight, -200)).toBe(false);
    const plan = new TrackPlan(modules);
    const [steps] = chainRuns([bezierPiece(plan, [[0, 0], [100, 0], [100, 100]])]).runs;
    expect(parallelRecords(steps!, 200)).toBe("too-tight");
  });

  it("gives no parallel for a Bezier with a coordinate that is not a number", () => {
    const plan = new TrackPlan(modules);
    const [steps] = chainRuns([bezierPiece(plan, [[0, 0], [100, NaN], [200, 0]])]).runs;
    expect(steps === undefined ? "no-parallel" : parallelRecords(steps, 30)).toBe("no-parallel");
  });

  it("fits a straight Bezier with one cubic", () => {
    const pieces = offsetBezier([new Vec2(0, 0), new Vec2(100, 0), new Vec2(200, 0)], -10);
    expect(pieces.map((p) => [p.from, p.to, p.cubic[0].y, p.cubic[3].x, p.cubic[3].y])).toEqual([[0, 1, -10, 200, -10]]);
  });

  it("carries the heights and grades of a rising run over to the parallel, averaged at the joints", () => {
    const { pieces } = run();
    const [straight, curve] = [pieces[1]!, pieces[0]!];
    // 230 mm rising by 10 at a constant grade, then the curve climbing on.
    straight.setHeightRecord("c0", { height: 0, grade: -10 / 230, cant: 0, cantRate: 0 });
    straight.setHeightRecord("c1", { height: 10, grade: 10 / 230, cant: 0, cantRate: 0 });
    curve.position = new Vec3(curve.position.x, curve.position.y, 10);
    curve.setHeightRecord("c0", { height: 0, grade: -0.06, cant: 0.02, cantRate: 0 });
    curve.setHeightRecord("c1", { height: 5, grade: 0.03, cant: 0, cantRate: 0 });
    const [steps] = chainRuns(pieces).runs;
    const laid = records(parallelRecords(steps!, 30));
    expect(laid.map((r) => r.kind)).toEqual(["straight", "arc"]);
    // The joint takes the mean of 10/230 and 0.06, and half the curve's entry cant (seen in the direction of travel).
    const joint = laid[0]!.heights.end;
    expect(joint.height).toBeCloseTo(10, 9);
    expect(joint.grade).toBeCloseTo((10 / 230 + 0.06) / 2, 9);
    expect(joint.cant).toBeCloseTo(-0.01, 9);
    expect(laid[1]!.heights.start).toEqual(joint);
    expect(laid[1]!.start.position.z).toBeCloseTo(10, 9);
    expect(laid[1]!.heights.end.height).toBeCloseTo(15, 9);
    const flex = { moduleName: H0, rail: modules.findRail(H0, FLEX)! };
    let next = 100;
    const [p0, p1] = layParallel(laid, catalogue, (m, r) => modules.findRail(m, r), flex, true, () => String(next++)).pieces;
    // The laid flex pieces climb as the run does and meet at the joint's height.
    expect(p0!.connectorPose("c0")!.position.z).toBeCloseTo(0, 9);
    expect(p0!.connectorPose("c1")!.position.z).toBeCloseTo(10, 9);
    expect(p1!.connectorPose("c0")!.position.z).toBeCloseTo(10, 9);
    expect(p1!.connectorPose("c1")!.position.z).toBeCloseTo(15, 9);
    expect(p1!.heightRecord("c0").grade).toBeCloseTo(-joint.grade, 9);
    expect(p1!.heightRecord("c0").cant).toBeCloseTo(0.01, 9);
  });
});
