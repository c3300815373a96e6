import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "./testing/typed_element";
import { STAIRS, storeyFlights, storeyRises, straightFlight, switchbackPlan } from "./stairs";

const stairs = (kind: string, values: Values = {}) => typedElement(STAIRS, values, kind);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("ParamStairs", () => {
  it.each<[string, string, Values]>([
    ["straight stairs at defaults", "straight", {}],
    ["straight stairs with a panel railing and a worked-out waist", "straight", { railingStyle: "panel", autoWaist: true }],
    ["a short solid straight flight", "straight", { floorHeight: 600, railingStyle: "none" }],
    ["switchback stairs at defaults", "switchback", {}],
    ["switchback stairs up on the right with panel railings", "switchback", { upOnRight: true, railingStyle: "panel" }],
    ["enclosed switchback stairs over two storeys, solid underneath", "switchback", { enclosed: true, storeys: [3000, 2500], undersideStyle: "solid", railingStyle: "none" }],
  ])("%s unite to a manifold-watertight body of positive volume", async (_name, kind, values) => {
    const report = await client.classify(await finalMesh(stairs(kind, values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("a straight stair of total rise 600 at a step rise of 180 has 3 steps of 200 and a solid underside in auto", () => {
    const flight = straightFlight(stairs("straight", { floorHeight: 600 }).view());
    expect([flight.steps, flight.rise, flight.waist]).toEqual([3, 200, 0]);
  });

  it("a straight stair's waist is clamped to the sound range, and one of the stored thickness is used in it", () => {
    expect(straightFlight(stairs("straight", { undersideThickness: 0 }).view()).waist).toBeCloseTo(((3000 / 17) * 280) / Math.hypot(280, 3000 / 17) + 3, 9);
    expect(straightFlight(stairs("straight", { undersideThickness: 250 }).view()).waist).toBe(250);
  });

  it("switchback stairs with storeys 3000 and 2500 build two double flights of 17 and 14 steps one above the other", () => {
    const view = stairs("switchback", { storeys: [3000, 2500] }).view();
    const flights = storeyRises(view).map((h) => storeyFlights(view, h, 5500).map((f) => f.steps));
    expect(flights).toEqual([
      [9, 8],
      [7, 7],
    ]);
  });

  it("the straight cut starts at the step where the headroom passes under the slab and runs to the top", () => {
    // n = 17 steps of 176.5: k = floor((3000 - 300 - 2100) / 176.5) + 1 = 4.
    const [cut] = STAIRS.carveBodies!(stairs("straight").view());
    const box = cut!.bounds();
    expect([box.lower.y, box.upper.y, box.lower.z]).toEqual([4 * 280, 17 * 280, 2700]);
  });

  it("without a top landing the switchback cut stops under the top slab over the arrival strip", () => {
    const view = stairs("switchback", { topLanding: false }).view();
    const plan = switchbackPlan(view);
    const tops = STAIRS.carveBodies!(view).map((mesh) => [mesh.bounds().lower.y, mesh.bounds().upper.z]);
    expect(tops).toEqual([
      [plan.arrival, 3003],
      [-3, 3000 - 300 - 3],
    ]);
  });

  it("mirroring a switchback stair flips upOnRight and swaps the side walls; a straight one swaps its railings", () => {
    const switchback = stairs("switchback", { wallLeft: false });
    STAIRS.mirrorFix!(switchback.view());
    expect([switchback.view().bool("upOnRight"), switchback.view().bool("wallLeft"), switchback.view().bool("wallRight")]).toEqual([true, true, false]);
    const straight = stairs("straight", { railingRight: false });
    STAIRS.mirrorFix!(straight.view());
    expect([straight.view().bool("railingLeft"), straight.view().bool("railingRight")]).toEqual([false, true]);
  });

  it("a material change keeps the cut; a step change cuts again", () => {
    const element = stairs("straight");
    const before = element.carveRevision;
    element.parameters.set("stepMaterial", "s", "oak");
    expect(element.carveRevision).toBe(before);
    element.parameters.set("stepRise", "f", 170);
    expect(element.carveRevision).toBeGreaterThan(before);
  });
});
