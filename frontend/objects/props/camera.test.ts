import { beforeAll, describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { CAMERA, cameraPlace, cameraStartCopy, drivenAway, setCameraInputs, setLookedThrough, standAtStart, viewDirection } from "./camera";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

const NO_INPUTS = { condition: () => false };
const xyz = (v: { x: number; y: number; z: number }) => [v.x, v.y, v.z];

describe("Camera", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["turned and tilted, a long body", { spawnHeading: 135, spawnPitch: -40, bodyLength: 5000 }],
  ])("%s is a body, a lens ahead of it and a viewfinder on top, each closed with positive volume (tessel and manifold-3d)", async (_name, values) => {
    const parts = CAMERA.buildParts(typedElement(CAMERA, values).view());
    expect(parts).toHaveLength(3);
    for (const mesh of parts) {
      const report = await client.classify(mesh);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(mesh)).toBe(true);
    }
    const [, lens, finder] = parts.map((mesh) => mesh.bounds());
    if (Object.keys(values).length === 0) {
      // The lens reaches 0.3 L + 0.4 L ahead along +x; the viewfinder stands above the 0.3 L top.
      expect(lens!.upper.x).toBeCloseTo(140, 6);
      expect(finder!.upper.z).toBeGreaterThan(60);
    }
  });

  it("hides from the step after it is looked through and shows again after; the plan wedge points along the heading", () => {
    const element = typedElement(CAMERA, { spawnHeading: 90 });
    expect(element.advance(16, NO_INPUTS)).toBe(false);
    setLookedThrough(element.view(), true);
    expect(element.advance(16, NO_INPUTS)).toBe(true);
    expect(CAMERA.buildParts(element.view())).toEqual([]);
    expect(element.advance(16, NO_INPUTS)).toBe(false);
    setLookedThrough(element.view(), false);
    expect(element.advance(16, NO_INPUTS)).toBe(true);
    expect(CAMERA.buildParts(element.view())).toHaveLength(3);
    const [wedge] = CAMERA.planShapes!(element.view());
    // 3 L = 600 ahead along +y, 600 tan 25° to either side.
    expect(wedge!.points.map((p) => [p.x, p.y])).toEqual([
      [expect.closeTo(0, 9), expect.closeTo(0, 9)],
      [expect.closeTo(279.785, 3), expect.closeTo(600, 9)],
      [expect.closeTo(-279.785, 3), expect.closeTo(600, 9)],
    ]);
  });

  it("drives only while looked through: turns at turnSpeed, moves at moveSpeed along the view and vertically; clamps inputs", () => {
    const element = typedElement(CAMERA, { moveSpeed: 1000, turnSpeed: 90, spawnPitch: 30 });
    setCameraInputs(element.view(), { forward: 1, turn: 0, lift: 0 });
    element.advance(1000, NO_INPUTS);
    expect(xyz(cameraPlace(element.view()).offset)).toEqual([0, 0, 0]);
    setLookedThrough(element.view(), true);
    setCameraInputs(element.view(), { forward: 1, turn: 0, lift: 5 });
    expect(element.advance(500, NO_INPUTS)).toBe(true);
    const ahead = viewDirection(0, 30).scale(500);
    expect(xyz(cameraPlace(element.view()).offset)).toEqual([expect.closeTo(ahead.x, 9), 0, expect.closeTo(ahead.z + 500, 9)]);
    setCameraInputs(element.view(), { forward: 0, turn: -1, lift: Number.NaN });
    element.advance(1000, NO_INPUTS);
    expect(cameraPlace(element.view())).toMatchObject({ heading: -90, pitch: 30 });
    // Leaving the camera drops the held inputs.
    setLookedThrough(element.view(), false);
    setLookedThrough(element.view(), true);
    expect(element.advance(1000, NO_INPUTS)).toBe(false);
  });

  it("driven away and stored as its start: the copy stands at the driven place (turned element, 1:10) with its angles, and stands at its start once the driven pose is forgotten", () => {
    const element = typedElement(CAMERA, { moveSpeed: 1000, turnSpeed: 90, spawnHeading: 0 });
    element.context = createElementContext({ scale: 10 });
    element.setPoseParts(new Pose(new Vec3(50, 0, 5), new Vec3(0, 1, 0)));
    expect(drivenAway(element.view())).toBe(false);
    setLookedThrough(element.view(), true);
    setCameraInputs(element.view(), { forward: 1, turn: 0, lift: 0 });
    element.advance(1000, NO_INPUTS);
    setCameraInputs(element.view(), { forward: 0, turn: 1, lift: 0 });
    element.advance(3000, NO_INPUTS);
    expect(drivenAway(element.view())).toBe(true);
    const copy = cameraStartCopy(element);
    // 1000 mm along its own x, which the element's turn points along +y: 100 plan units.
    expect(xyz(copy.position).map((v) => Number(v.toFixed(9)))).toEqual([50, 100, 5]);
    expect(xyz(copy.direction)).toEqual([0, 1, 0]);
    expect([copy.view().float("spawnHeading"), copy.view().float("spawnPitch")]).toEqual([-90, 0]);
    standAtStart(copy.view());
    expect(drivenAway(copy.view())).toBe(false);
    expect(cameraPlace(copy.view())).toMatchObject({ heading: -90, pitch: 0 });
    expect(xyz(cameraPlace(copy.view()).offset)).toEqual([0, 0, 0]);
  });

  it("mirrors across y with the heading negated", () => {
    const element = typedElement(CAMERA, { spawnHeading: 30 });
    expect(xyz(CAMERA.mirrorFix!(element.view())!.applyToPoint({ x: 1, y: 1, z: 1 }))).toEqual([1, -1, 1]);
    expect(element.view().float("spawnHeading")).toBe(-30);
  });
});
