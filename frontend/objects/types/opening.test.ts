import { beforeAll, describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import type { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { typedElement, type Values } from "./testing/typed_element";
import { DOORS, doorLeafBoxes, portholeRadius } from "./doors";
import { frameSize, openingCarveBodies } from "./opening";
import { sashBoxes, WINDOWS } from "./windows";
import { toggleStep } from "./toggle_motion";

const door = (values: Values = {}) => typedElement(DOORS, values);
const windowOf = (values: Values = {}) => typedElement(WINDOWS, values);

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** A click straight at the middle of the opening from outside, in the element's (plan scale 1) world. */
function clickMiddle(element: ParametricObject): boolean {
  const view = element.view();
  const at = new Vec3(view.float("sizeX") / 2, -5000, view.float("sizeZ") / 2);
  return element.click(new Ray(at, new Vec3(0, 1, 0)));
}

/** Runs the animation in 16 ms frames until it stops; answers the time it took in seconds. */
function runToRest(element: ParametricObject): number {
  let frames = 0;
  while (element.isAnimated() && frames < 1000) {
    element.advance(16);
    frames++;
  }
  return (frames * 16) / 1000;
}

describe("doors and windows", () => {
  it.each<[string, ParametricType, Values]>([
    ["a door at defaults", DOORS, {}],
    ["a fixed door", DOORS, { openingMechanism: "none" }],
    ["a double sliding door with pull handles", DOORS, { openingMechanism: "slide_x", leafCount: "double", handleType: "pull" }],
    ["a door with knobs and raised panels", DOORS, { handleType: "knob", decoration: "panels", panelCount: 3 }],
    ["a glazed door", DOORS, { decoration: "glass" }],
    ["a door with a porthole", DOORS, { decoration: "porthole" }],
    ["a door with a picture on both faces", DOORS, { decoration: "image", decorationTexture: "poster", decorationSide: "both" }],
    ["a window at defaults", WINDOWS, {}],
    ["a fixed window with glazing bars", WINDOWS, { openingMechanism: "none", addGlazingBarVertical: true, addGlazingBarHorizontal: true }],
    ["a tilt and turn window with a knob", WINDOWS, { openingMechanism: "tilt_turn", handleType: "knob" }],
    ["a top hung window", WINDOWS, { openingMechanism: "swing_x", hingeEdge: "top" }],
    ["a double sliding window with bars", WINDOWS, { openingMechanism: "slide_x", leafCount: "double", addGlazingBarVertical: true }],
    ["a sash window, pull handle", WINDOWS, { openingMechanism: "slide_z", handleType: "pull" }],
    ["a double casement", WINDOWS, { leafCount: "double" }],
  ])("%s is made of manifold-watertight bodies of positive volume", async (_name, type, values) => {
    const report = await client.classify(await finalMesh(typedElement(type, values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("the wall opening is three boxes, half over the frame, from the outside reveal through to the inside reveal", () => {
    const boxes = openingCarveBodies(door().view()).map((mesh) => {
      const b = mesh.bounds();
      return [b.lower.x, b.lower.y, b.lower.z, b.upper.x, b.upper.y, b.upper.z];
    });
    expect(boxes).toEqual([
      [30, -500, 30, 870, 0, 2070],
      [30, 0, 30, 870, 120, 2070],
      [30, 120, 30, 870, 620, 2070],
    ]);
    expect(openingCarveBodies(door({ revealDepthOutside: 0, revealDepthInside: 0 }).view())).toHaveLength(1);
  });

  it.each<[string, Values, boolean]>([
    ["the leaf material", { leafMaterial: "steel_painted" }, false],
    ["the open amount", { openAmount: 0.5 }, false],
    ["the handle type", { handleType: "knob" }, false],
    ["the frame width", { frameWidth: 80 }, true],
    ["the inside reveal depth", { revealDepthInside: 100 }, true],
    ["the width", { sizeX: 1000 }, true],
  ])("changing %s cuts the wall again: %s", (_name, values, again) => {
    const element = door();
    const before = element.carveRevision;
    const [[name, value]] = Object.entries(values) as [[string, number | string]];
    element.parameters.set(name, typeof value === "number" ? "f" : "s", value);
    expect(element.carveRevision > before).toBe(again);
  });

  it("a click opens a door in about a second, the next closes it, and no frame rebuilds the parts", () => {
    const element = door();
    element.mesh();
    const builds = element.buildCount;
    expect(clickMiddle(element)).toBe(true);
    const seconds = runToRest(element);
    expect(element.view().float("openAmount")).toBe(1);
    expect(seconds).toBeGreaterThan(0.9);
    expect(seconds).toBeLessThan(1.2);
    clickMiddle(element);
    runToRest(element);
    expect(element.view().float("openAmount")).toBe(0);
    element.mesh();
    expect(element.buildCount).toBe(builds);
  });

  it("the first frame of a door's motion counts at most 100 ms, the frames while it moves count in full", () => {
    const element = door();
    clickMiddle(element);
    // After a 4 s pause the first frame moves the leaf as a 100 ms step would: 0.4 per second after 0.1 s.
    element.advance(4000);
    expect(element.view().float("openAmount")).toBeCloseTo(0.04, 9);
    // A slow frame while it moves counts in full: 0.3 s brings it to its top speed of 1.5 per second.
    element.advance(300);
    expect(element.view().float("openAmount")).toBeCloseTo(0.04 + 1.5 * 0.3, 9);
  });

  it("the motion never passes 1.5 per second and speeds up at 4 per second squared", () => {
    expect(toggleStep(0, 1, 0, 0.1)).toEqual({ value: expect.closeTo(0.04, 9), speed: expect.closeTo(0.4, 9) });
    expect(toggleStep(0.2, 1, 1.5, 0.1).speed).toBe(1.5);
    expect(toggleStep(0.99, 1, 1.5, 0.1)).toEqual({ value: 1, speed: 0 });
  });

  it("a fixed door takes no click and its leaf is part of the fixed body; a click beside the opening misses", () => {
    expect(clickMiddle(door({ openingMechanism: "none" }))).toBe(false);
    expect(DOORS.buildMoving!(door({ openingMechanism: "none" }).view()).moving).toHaveLength(0);
    expect(door().click(new Ray(new Vec3(5000, -5000, 1000), new Vec3(0, 1, 0)))).toBe(false);
  });

  it("clicking a tilt and turn window: turn open, close, tilt open, close, turn open", () => {
    const element = windowOf({ openingMechanism: "tilt_turn" });
    const seen: string[] = [];
    for (let i = 0; i < 5; i++) {
      clickMiddle(element);
      runToRest(element);
      const view = element.view();
      seen.push(view.float("openAmount") === 1 ? "turn" : view.float("tiltAmount") === 1 ? "tilt" : "closed");
    }
    expect(seen).toEqual(["turn", "closed", "tilt", "closed", "turn"]);
  });

  it.each<[string, Values, number]>([
    ["a porthole within the leaf", { decoration: "porthole" }, 175],
    // The leaf is 774 wide: a larger porthole is clamped to 20 inside it.
    ["a porthole larger than the leaf", { decoration: "porthole", decorationDiameter: 1500 }, 367],
    ["a leaf under 40 wide", { decoration: "porthole", sizeX: 300, frameWidth: 140 }, -13],
  ])("%s has radius %s", (_name, values, radius) => {
    const element = door(values);
    const [leaf] = doorLeafBoxes(element.view(), frameSize(element.view()));
    expect(portholeRadius(element.view(), leaf!)).toBeCloseTo(radius, 9);
  });

  it("two leaves are floor((clear - 3g)/2) wide and g apart, hinged left and right", () => {
    const element = door({ leafCount: "double", sizeX: 1801 });
    const leaves = doorLeafBoxes(element.view(), frameSize(element.view()));
    expect(leaves.map((l) => [l.x0, l.x1, l.hinge])).toEqual([
      [63, 63 + 836, "left"],
      [902, 902 + 836, "right"],
    ]);
  });

  it("a double sliding window's closed sashes overlap in two tracks; with one leaf hinged left only the left sash moves", () => {
    const double = windowOf({ openingMechanism: "slide_x", leafCount: "double" });
    const [left, right] = sashBoxes(double.view(), frameSize(double.view()));
    expect(left!.x1).toBeGreaterThan(right!.x0);
    expect(right!.y1).toBeLessThan(left!.y0);
    expect([left!.moving, right!.moving]).toEqual([true, true]);
    const single = windowOf({ openingMechanism: "slide_x", hingeSide: "left" });
    expect(sashBoxes(single.view(), frameSize(single.view())).map((s) => s.moving)).toEqual([true, false]);
  });

  it("mirroring a door hinged right hinges it left and keeps it in its opening", () => {
    const element = door();
    const correction = DOORS.mirrorFix!(element.view())!;
    expect(element.view().choice("hingeSide")).toBe("left");
    expect(correction.applyToPoint(new Vec3(0, 0, 0)).x).toBe(900);
    expect(correction.applyToPoint(new Vec3(900, 0, 0)).x).toBe(0);
  });

  it("an open door's swing shows in the plan: the jambs, the quarter arc and the leaf at its angle", () => {
    const shapes = DOORS.planShapes!(door({ openAmount: 1 }).view());
    expect(shapes).toHaveLength(4);
    expect(shapes[2]!.open).toBe(true);
    // A right hinge at x = 837 on the inside face: the leaf stands across the wall into the room.
    const leaf = shapes[3]!.points;
    expect(Math.max(...leaf.map((p) => p.y))).toBeCloseTo(120 + 774, 6);
  });
});
