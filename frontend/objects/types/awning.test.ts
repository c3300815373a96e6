import { beforeAll, describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import type { ParametricObject } from "../framework/parametric_object";
import { typedElement, type Values } from "./testing/typed_element";
import { AWNING, elbowOf, valanceShares } from "./awning";

const awning = (values: Values = {}) => typedElement(AWNING, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** Runs the animation in 16 ms frames until it stops; answers the time it took in seconds. */
function runToRest(element: ParametricObject): number {
  let frames = 0;
  while (element.isAnimated() && frames < 1000) {
    element.advance(16);
    frames++;
  }
  return (frames * 16) / 1000;
}

/** A click from in front of the awning, at its middle, along the wall. */
const clickFront = (element: ParametricObject): boolean => element.click(new Ray(new Vec3(1500, -5000, 0), new Vec3(0, 1, 0)));

describe("awnings", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["with no cassette", { cassetteStyle: "none" }],
    ["with a full cassette", { cassetteStyle: "full" }],
    ["with straight arms", { armStyle: "straight" }],
    ["without arms", { armStyle: "none" }],
    ["with one folding arm", { armCount: 1 }],
    ["with a straight valance", { valanceStyle: "straight" }],
    ["with a zigzag valance", { valanceStyle: "zigzag" }],
    ["without a valance", { valanceStyle: "none" }],
    ["rolled in", { extended: 0 }],
    ["rolled in without arms", { extended: 0, armStyle: "none" }],
    ["half out", { extended: 0.5 }],
  ])("an awning %s is made of manifold-watertight bodies of positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(awning(values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, number, number]>([
    // u = (k mod 6 + 0.5)/6 never reaches 0 or 1, so no piece is as shallow as 0.35 of the drop.
    ["scalloped", 48, 0.35 + 0.65 * Math.sin(Math.PI / 12)],
    ["zigzag", 48, 0.35 + 0.65 / 6],
    ["straight", 1, 1],
  ])("a %s valance of 8 scallops has %s pieces, the shallowest %s of the drop", (style, count, shallowest) => {
    const shares = valanceShares(style, 8);
    expect(shares).toHaveLength(count);
    expect(Math.min(...shares)).toBeCloseTo(shallowest, 9);
    expect(Math.min(...shares)).toBeCloseTo(style === "scalloped" ? 0.518 : style === "zigzag" ? 0.458 : 1, 3);
  });

  it("a rolled in awning has no stripes in the plan; a click runs it out to 1 in about a second without rebuilding the parts", () => {
    const element = awning({ extended: 0 });
    expect(AWNING.planShapes!(element.view())).toHaveLength(1);
    element.mesh();
    const builds = element.buildCount;
    const before = element.mesh().bounds();
    expect(clickFront(element)).toBe(true);
    const seconds = runToRest(element);
    expect(element.view().float("extended")).toBe(1);
    expect(seconds).toBeGreaterThan(0.9);
    expect(seconds).toBeLessThan(1.2);
    // Out: the front bar stands a projection further from the wall, and the plan shows the seven stripes and the bar.
    expect(before.lower.y - element.mesh().bounds().lower.y).toBeGreaterThan(1800);
    expect(AWNING.planShapes!(element.view())).toHaveLength(9);
    clickFront(element);
    runToRest(element);
    expect(element.view().float("extended")).toBe(0);
    expect(element.buildCount).toBe(builds);
    expect(element.click(new Ray(new Vec3(5000, -5000, 0), new Vec3(0, 1, 0)))).toBe(false);
  });

  it("a folding arm's elbow is pushed towards the middle, no further than the nearer side", () => {
    // Half the run 800 of half the projection 1000: pushed by 600, here limited to 240 from the side.
    expect(elbowOf(240, 3000, 2000, 1600)).toEqual({ x: 480, r: 800 });
    expect(elbowOf(2000, 3000, 2000, 1600)).toEqual({ x: 1400, r: 800 });
    expect(elbowOf(1500, 3000, 2000, 2000)).toEqual({ x: 1500, r: 1000 });
  });
});
