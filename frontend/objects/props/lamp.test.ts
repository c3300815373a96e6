import { beforeAll, describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { ConditionState } from "../../document/links/conditions";
import { ParametricKind } from "../../editor/kinds/parametric_kind";
import { LightStateTracker } from "../../editor/views/light_state";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { ParametricObject } from "../framework/parametric_object";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { LAMP, lampLights } from "./lamp";
import { lampLightRequests } from "./lamp_lights";
import { lightSignals } from "./light_signals";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** The page's conditions with the light state of a sun at the elevation (set twice, so a setting sun reads as dusk). */
function conditionsAt(elevations: readonly number[]): ConditionState {
  const state = new ConditionState();
  const tracker = new LightStateTracker();
  for (const elevation of elevations) state.set("light", lightSignals(tracker.update(elevation)));
  return state;
}

const NIGHT = conditionsAt([-20]);
const DAY = conditionsAt([40]);
const DUSK = conditionsAt([2, 1]);
/** A point or direction as its three coordinates. */
const xyz = (v: { x: number; y: number; z: number }) => [v.x, v.y, v.z];
const inputsOf = (state: ConditionState) => ({ condition: (text: string) => state.evaluate(text) });

function litLamp(values: Values = {}) {
  const element = typedElement(LAMP, values);
  element.advance(16, inputsOf(NIGHT));
  return element;
}

/** Every part the lamp is built of, fixed and moving. */
function allParts(values: Values): TriMesh[] {
  const structure = LAMP.buildMoving!(typedElement(LAMP, values).view());
  return [...structure.fixed, ...structure.moving.flatMap((part) => part.meshes)];
}

describe("Lamp", () => {
  it.each<[string, Values]>([
    ["a post lamp at defaults", {}],
    ["a post with three cone arms, tilted", { armCount: 3, headShape: "cone", headTiltDeg: 30 }],
    ["a wall lantern", { mounting: "wall", headShape: "lantern" }],
    ["a suspended tube", { mounting: "suspended", headShape: "tube" }],
    ["a ground lamp", { mounting: "ground", postHeight: 800 }],
    ["a bare head", { mounting: "none", segments: 4 }],
  ])("%s is built of closed parts of positive volume (tessel and manifold-3d)", async (_name, values) => {
    const parts = allParts(values);
    expect(parts.length).toBeGreaterThan(1);
    for (const mesh of parts) {
      const report = await client.classify(mesh);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(mesh)).toBe(true);
    }
  });

  it.each<[string, string, ConditionState, boolean]>([
    ["the default condition at night", "", NIGHT, true],
    ["the default condition at dusk", "", DUSK, true],
    ["the default condition by day", "", DAY, false],
    ["an empty condition by day", "empty", DAY, true],
    ["a condition that cannot be parsed at night", "night|", NIGHT, false],
  ])("%s: lit %s", (_name, onWhen, state, lit) => {
    const element = typedElement(LAMP, onWhen === "" ? {} : { onWhen: onWhen === "empty" ? "" : onWhen });
    element.advance(16, inputsOf(state));
    expect(element.stateKey()).toBe(lit ? "lit" : "unlit");
    expect(lampLights(element.view())).toHaveLength(lit ? 1 : 0);
  });

  it("lights up and goes out as the condition changes without rebuilding the parts; a copy keeps the lit state", () => {
    const element = typedElement(LAMP);
    expect(element.advance(16, inputsOf(DAY))).toBe(true);
    element.mesh();
    const builds = element.buildCount;
    expect(element.advance(16, inputsOf(DAY))).toBe(false);
    expect(element.advance(16, inputsOf(NIGHT))).toBe(true);
    expect(element.openingFraction()).toBe(1);
    element.mesh();
    expect(element.advance(16, inputsOf(NIGHT))).toBe(false);
    expect(element.buildCount).toBe(builds);
    expect((element.clone() as ParametricObject).stateKey()).toBe("lit");
    const heads = LAMP.planShapes!(element.view()).filter((shape) => shape.color.r === 1);
    expect(heads).toHaveLength(1);
  });

  it.each<[string, Values, { inner: number; outer: number; shadow: boolean }]>([
    ["a spot at defaults", {}, { inner: 35, outer: 60, shadow: true }],
    ["a spot of outer 100 degrees", { outerAngleDeg: 100 }, { inner: 35, outer: 100, shadow: false }],
    ["a spot whose inner angle is wider than the outer", { innerAngleDeg: 70, outerAngleDeg: 50 }, { inner: 50, outer: 50, shadow: true }],
    ["a spot without shadow", { wantsShadow: false }, { inner: 35, outer: 60, shadow: false }],
    ["an omni light", { beam: "omni" }, { inner: 170, outer: 180, shadow: false }],
  ])("the cone of %s", (_name, values, cone) => {
    const [light] = lampLights(litLamp(values).view());
    expect({ inner: light!.innerAngle, outer: light!.outerAngle, shadow: light!.castsShadow }).toEqual(cone);
  });

  it("a post lamp's lights sit below each head pointing down; reach 25000 at 1:87 gives range 287.36", () => {
    const element = litLamp({ armCount: 2 });
    element.context = createElementContext({ scale: 87 });
    const requests = lampLightRequests([element]);
    expect(requests).toHaveLength(2);
    expect(requests[0]!.light.range).toBeCloseTo(287.356, 3);
    expect(xyz(requests[0]!.light.position!).map((v) => v * 87)).toEqual([expect.closeTo(1200, 6), expect.closeTo(0, 6), expect.closeTo(6000 - 50 - 0.7 * 250, 6)]);
    expect(requests[1]!.light.position!.x * 87).toBeCloseTo(-1200, 6);
    expect(xyz(requests[0]!.light.direction!)).toEqual([expect.closeTo(0, 9), expect.closeTo(0, 9), -1]);
    expect([requests[0]!.priority, requests[0]!.mayCastShadow]).toEqual(["normal", true]);
  });

  it("a head tilted by 90 degrees on a wall arm shines along the arm; non-finite sizes read as defaults", () => {
    const [light] = lampLights(litLamp({ mounting: "wall", headTiltDeg: 90 }).view());
    expect(xyz(light!.direction)).toEqual([expect.closeTo(0, 9), expect.closeTo(-1, 9), expect.closeTo(0, 9)]);
    const broken = litLamp({ headRadius: Number.NaN, postHeight: Number.POSITIVE_INFINITY, reach: Number.NaN });
    broken.parameters.set("lightColor", "color", { r: Number.NaN, g: 2, b: 0.5, a: 1 });
    const [sound] = lampLights(broken.view());
    expect([...xyz(sound!.position), sound!.reach].every(Number.isFinite)).toBe(true);
    expect(sound!.color).toEqual({ r: 1, g: 1, b: 0.5, a: 1 });
    expect(broken.mesh().bounds().upper.z).toBeCloseTo(6000, 6);
  });

  it("shows the post's sizes only with a post, the tube length only for tubes, the cone only for spots; a wall lamp mirrors across x, others across y", () => {
    const shown = (values: Values, name: string) => LAMP.isParameterShown!(name, typedElement(LAMP, values).view());
    expect([shown({}, "postHeight"), shown({ mounting: "wall" }, "postHeight"), shown({}, "headLength"), shown({ headShape: "tube" }, "headLength"), shown({ beam: "omni" }, "outerAngleDeg"), shown({}, "onWhen")]).toEqual([
      true,
      false,
      false,
      true,
      false,
      false,
    ]);
    const mirror = (values: Values) => xyz(LAMP.mirrorFix!(typedElement(LAMP, values).view())!.applyToPoint({ x: 1, y: 1, z: 1 }));
    expect(mirror({ mounting: "wall" })).toEqual([-1, 1, 1]);
    expect(mirror({})).toEqual([1, -1, 1]);
    expect(LAMP.linkPoints!(typedElement(LAMP, { mounting: "wall" }).view()).map((point) => point.id)).toEqual(["lamp-mount"]);
  });

  it("a wall lamp is dragged onto faces (mount mode surface), a lamp of any other mounting anywhere; a change of mounting changes it", () => {
    const kind = new ParametricKind(undefined);
    const lamp = typedElement(LAMP, { mounting: "wall" });
    expect(kind.attachKind(lamp)).toBe("surface");
    for (const mounting of ["post", "suspended", "ground", "none"]) {
      lamp.parameters.set("mounting", "s", mounting);
      expect([mounting, kind.attachKind(lamp)]).toEqual([mounting, "any"]);
    }
  });
});
