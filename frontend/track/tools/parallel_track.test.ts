import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ModuleRegistry } from "../library/module_registry";
import type { RefExt } from "../placed/ref_ext";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { cataloguePieces, type CataloguePiece } from "./gap_catalogue";
import { chainRuns, layParallel, parallelRecord, spacingSuggestions, type ParallelRecord } from "./parallel_track";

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

const radius = (r: ParallelRecord | string) => (typeof r === "string" ? r : r.kind === "arc" ? r.radius : r.length);

describe("parallel track", () => {
  it("chains the selection into one run from its open end", () => {
    const { pieces } = run();
    const { runs, enders } = chainRuns(pieces);
    expect(enders).toBe(0);
    expect(runs.map((r) => r.map((s) => [s.piece.railName, s.entry]))).toEqual([[[STRAIGHT, "c0"], [CURVE, "c0"]]]);
  });

  it.each([
    [60, 300],
    [-60, 420],
    [400, "too-tight"],
  ])("a left R360 curve at offset %s gives %s", (offset, expected) => {
    const { pieces } = run();
    const [steps] = chainRuns(pieces).runs;
    expect(radius(parallelRecord(steps![1]!, offset))).toBe(expected);
  });

  it("lays R2 beside R1 on the right at the catalogue spacing, the straight beside the straight", () => {
    const { plan, pieces } = run();
    const [steps] = chainRuns(pieces).runs;
    const records = steps!.map((s) => parallelRecord(s, -61.6)).filter((r): r is ParallelRecord => typeof r !== "string");
    let next = 100;
    const laid = layParallel(records, catalogue, (m, r) => modules.findRail(m, r), undefined, false, () => String(next++));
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
    const records = steps!.map((s) => parallelRecord(s, 30)).filter((r): r is ParallelRecord => typeof r !== "string");
    const flex = { moduleName: H0, rail: modules.findRail(H0, FLEX)! };
    let next = 100;
    const laid = layParallel(records, catalogue, (m, r) => modules.findRail(m, r), flex, false, () => String(next++));
    expect([laid.missing, laid.flex]).toEqual([1, 1]);
    const curve = laid.pieces[1]!;
    expect(curve.railName).toBe(FLEX);
    expect(curve.totalPathLength()).toBeCloseTo(330 * (Math.PI / 6), 6);
  });

  it("suggests the spacing of the catalogue's radii", () => {
    expect(spacingSuggestions(catalogue, 16.5)).toEqual([61.6]);
  });
});
