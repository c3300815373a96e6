import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import type { ParametricType } from "../framework/parametric_type";
import { CAROUSEL } from "./carousel";
import { SLIDER } from "./slider";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

describe("ParamCarousel and ParamSlider", () => {
  it.each<[string, ParametricType, Values]>([
    ["a carousel at defaults", CAROUSEL, {}],
    ["a carousel without base", CAROUSEL, { baseHeight: 0 }],
    ["a slider at defaults", SLIDER, {}],
    ["a slider without bed or travel", SLIDER, { baseHeight: 0, travel: 0 }],
  ])("%s: the fixed and the moving body are each closed with positive volume (tessel and manifold-3d)", async (_name, type, values) => {
    const element = typedElement(type, values);
    await finalMesh(element);
    const { fixed, moving } = element.movingBodies();
    const bodies = [...(fixed.triangleCount > 0 ? [fixed] : []), ...moving.map((part) => part.body)];
    expect(bodies.length).toBe((values.baseHeight ?? 1) === 0 ? 1 : 2);
    for (const body of bodies) {
      const report = await client.classify(body);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(body)).toBe(true);
    }
  });

  it("a carousel turns at its turns per minute, its frame \"plate\" on the plate top turning with it, over 10 s of frames without rebuilding; mirrored it turns the other way", () => {
    const element = typedElement(CAROUSEL, { turnsPerMinute: 3 });
    element.mesh();
    const builds = element.buildCount;
    for (let i = 0; i < 625; i++) element.advance(16);
    element.mesh();
    expect(element.buildCount).toBe(builds);
    // 3 turns a minute for 10 s: half a turn.
    expect(element.openingFraction()).toBeCloseTo(Math.PI, 6);
    const frame = CAROUSEL.frames!(element.view())[0]!;
    const p = frame.transform.applyToPoint({ x: 1000, y: 0, z: 0 });
    expect([frame.name, p.x, p.y, p.z]).toEqual(["plate", expect.closeTo(-1000, 6), expect.closeTo(0, 6), 450]);
    expect(typedElement(CAROUSEL, { turnsPerMinute: 0 }).isAnimated()).toBe(false);
    const mirrored = typedElement(CAROUSEL);
    CAROUSEL.mirrorFix!(mirrored.view());
    expect(mirrored.view().float("turnsPerMinute")).toBe(-2);
  });

  it.each<[string, Values, number, number]>([
    // 4000 mm in 8 s: 0.5 mm a millisecond; the first end (+2000) after 4 s, 2 s wait, then back.
    ["half way to the end", {}, 2000, 1000],
    ["at the end", {}, 4000, 2000],
    ["waiting at the end", {}, 5500, 2000],
    ["back after the wait", {}, 7000, 1500],
    ["without a wait", { dwellSeconds: 0 }, 5000, 1500],
    ["a step through both ends", { dwellSeconds: 0 }, 13000, -1500],
    ["with travelSeconds 0", { travelSeconds: 0 }, 5000, 0],
    ["with travel 0", { travel: 0 }, 5000, 0],
  ])("a slider %s", (_name, values, milliseconds, offset) => {
    const element = typedElement(SLIDER, values);
    element.advance(milliseconds);
    expect(element.openingFraction()).toBeCloseTo(offset, 6);
    expect(SLIDER.frames!(element.view())[0]!.transform.applyToPoint({ x: 0, y: 0, z: 0 }).x).toBeCloseTo(offset, 6);
  });

  it("a slider with travelSeconds 0 is not animated and never moves; 10 s of frames of a moving one rebuild nothing", () => {
    const still = typedElement(SLIDER, { travelSeconds: 0 });
    expect(still.isAnimated()).toBe(false);
    expect(still.advance(1000)).toBe(false);
    const element = typedElement(SLIDER);
    element.mesh();
    const builds = element.buildCount;
    for (let i = 0; i < 625; i++) element.advance(16);
    element.mesh();
    expect(element.buildCount).toBe(builds);
    expect(Math.abs(element.openingFraction())).toBeLessThanOrEqual(2000);
  });
});
