import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { ModuleRegistry } from "../library/module_registry";
import type { RefExt } from "../placed/ref_ext";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { buildHelix, helixPlan, offersHelix, pieceTurn } from "./helix";

const H0 = "Quillmore H0";
const CURVE = "QH 2301 Curve R1 30°";
const STRAIGHT = "QH 2230 Straight 230 mm";
let modules: ModuleRegistry;

beforeAll(async () => {
  modules = await shippedRegistry();
  await modules.whenLoaded(H0);
});

function piece(rail: string): RefExt {
  return new TrackPlan(modules).place(H0, rail, new Pose(new Vec3(0, 0, 0)));
}

describe("helix", () => {
  it.each([
    [2, 24],
    [0.01, 1],
    [1.5, 18],
    [1000, 400],
  ])("a 30° curve with %s turns makes %s elements", (turns, elements) => {
    const turn = pieceTurn(piece(CURVE))!;
    expect(Math.abs(turn)).toBeCloseTo(Math.PI / 6, 9);
    const plan = helixPlan(turn, turns, 60, 188);
    expect(plan.piecesPerTurn).toBe(12);
    expect(plan.elements).toBe(elements);
    expect(plan.risePerElement).toBeCloseTo(5, 12);
    expect(plan.grade).toBeCloseTo(5 / 188, 12);
  });

  it("is offered for a curve, not for a straight", () => {
    expect(offersHelix(piece(CURVE))).toBe(true);
    expect(offersHelix(piece(STRAIGHT))).toBe(false);
  });

  it("stacks the copies end to end, climbing the rise per element", () => {
    const curve = piece(CURVE);
    const plan = helixPlan(pieceTurn(curve)!, 1, 60, curve.totalPathLength());
    let next = 0;
    const pieces = buildHelix(curve, [curve], plan, () => `n${next++}`)!;
    expect(pieces.length).toBe(12);
    for (let i = 1; i < pieces.length; i++) {
      const exit = pieces[i - 1]!.connectorPose("c1")!.position;
      const entry = pieces[i]!.connectorPose("c0")!.position;
      expect(entry.distance(exit)).toBeLessThan(1e-6);
      expect(entry.z).toBeCloseTo(5 * i, 9);
    }
    // Twelve 30° curves close the circle: the last exit is above the first entry.
    const first = pieces[0]!.connectorPose("c0")!.position;
    const last = pieces[11]!.connectorPose("c1")!.position;
    expect(Math.hypot(last.x - first.x, last.y - first.y)).toBeLessThan(1e-6);
    expect(last.z - first.z).toBeCloseTo(60, 9);
  });
});
