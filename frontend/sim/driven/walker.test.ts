import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { PlanModel } from "../../document/plan/plan_model";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { walkingFigure } from "../../objects/props/quadruped";
import { SceneRayIndex } from "../../objects/scene/scene_ray_index";
import { solidBlock } from "../../objects/types/testing/solid_block";
import { typedElement } from "../../objects/types/testing/typed_element";
import { WALKER, WALKER_RUNTIME, walkerHeight } from "./walker";
import { PlanDriveables } from "./driveables";

/** A solid block of prototype millimetres x0..x1 across y -2000..2000, `top` high, at the scale. */
const block = (scale: number, x0: number, x1: number, top: number): ParametricObject => solidBlock(scale, [x0, x1], [-2000, 2000], top);

function walkerAt(scale: number, values: Record<string, number | string> = {}): ParametricObject {
  const element = typedElement(WALKER, values);
  element.context = createElementContext({ scale });
  return element;
}

const offset = (element: ParametricObject) => WALKER_RUNTIME.offset.map((key) => element.runtime.get(key) ?? Number.NaN);

/** Walks the plan's walkers with the held input for `ms` in 16 ms frames over the scene. */
function walkFor(elements: ParametricObject[], ms: number, forward = 1): PlanDriveables {
  const index = new SceneRayIndex(() => elements);
  const walkers = new PlanDriveables(() => elements, () => index);
  for (const walker of walkers.list()) walker.drive({ forward, turn: 0, lift: 0 });
  for (let t = 0; t < ms; t += 16) walkers.step(16);
  // Let go: the step under way is finished.
  for (const walker of walkers.list()) walker.drive({ forward: 0, turn: 0, lift: 0 });
  for (let t = 0; t < 1000; t += 16) walkers.step(16);
  return walkers;
}

describe("Walker", () => {
  it("is drawn as its avatar's figure at the body height, 0 taking the avatar's own height; looked through it is not drawn", () => {
    const own = walkingFigure("horse", () => "stand").height;
    expect(own).toBeGreaterThan(500);
    for (const [bodyHeight, drawn] of [
      [0, own],
      [1000, 1000],
    ]) {
      const element = walkerAt(1, { avatar: "horse", bodyHeight: bodyHeight! });
      expect(walkerHeight(element.view())).toBeCloseTo(drawn!, 6);
      const box = element.mesh().bounds();
      expect(box.upper.z - box.lower.z).toBeCloseTo(drawn!, 3);
    }
    const element = walkerAt(87, { bodyHeight: 1740 });
    const [viewpoint] = new PlanDriveables(() => [element], () => undefined).list();
    expect(viewpoint!.viewpoint().position.z).toBeCloseTo((0.93 * 1740) / 87, 6);
    viewpoint!.lookThrough(true);
    const hidden = element.mesh().bounds();
    expect(hidden.upper.z - hidden.lower.z).toBe(0);
    viewpoint!.lookThrough(false);
    expect(element.mesh().bounds().upper.z).toBeCloseTo(20, 6);
  });

  it.each([
    { scale: 1, top: 400, climbs: false },
    { scale: 87, top: 400, climbs: false },
    { scale: 87, top: 200, climbs: true },
    { scale: 160, top: 200, climbs: true },
  ])("at 1:$scale a $top mm block ahead in the scene is climbed: $climbs", ({ scale, top, climbs }) => {
    const walker = walkerAt(scale, { bodyHeight: 1840, walkSpeed: 5 });
    walkFor([walker, block(scale, 1000, 60000, top)], 6000);
    const [x, , z] = offset(walker);
    if (climbs) {
      expect(x!).toBeGreaterThan(2000);
      expect(z!).toBeCloseTo(top, 3);
    } else {
      expect(x!).toBeGreaterThan(400);
      expect(x!).toBeLessThan(1000);
      expect(z!).toBeCloseTo(0, 6);
    }
    // Its drawing stands where it walked to.
    expect(walker.mesh().bounds().lower.x * scale).toBeGreaterThan(x! - 1000);
  });

  it("keeps its eye a body radius away from a wall it stands against", () => {
    const walker = walkerAt(1, { bodyHeight: 1800, spawnHeading: 180 });
    // A wall 100 mm behind the walker's axis (it faces -x; the wall's face is at x = 100).
    const elements = [walker, block(1, 100, 400, 3000)];
    const index = new SceneRayIndex(() => elements);
    const [viewpoint] = new PlanDriveables(() => elements, () => index).list();
    const eye = viewpoint!.viewpoint().position;
    expect(eye.x).toBeCloseTo(100 - 270, 6);
    expect(eye.y).toBeCloseTo(0, 9);
    expect(eye.z).toBeCloseTo(0.93 * 1800, 9);
    expect(new PlanDriveables(() => [walker], () => undefined).list()[0]!.viewpoint().position.x).toBe(0);
  });

  it("walks with a walking gait, runs (boost) in a gallop 2.5 times as fast, and stands still with the standing gait", () => {
    const reached = (boost: boolean) => {
      const walker = walkerAt(87, { avatar: "dog", bodyHeight: 600 });
      const walkers = new PlanDriveables(() => [walker], () => undefined);
      walkers.list()[0]!.drive({ forward: 1, turn: 0, lift: 0, boost });
      const gaits = new Set<number>();
      for (let t = 0; t < 3000; t += 16) {
        walkers.step(16);
        gaits.add(walker.runtime.get(WALKER_RUNTIME.gait)!);
      }
      walkers.list()[0]!.drive({ forward: 0, turn: 0, lift: 0 });
      for (let t = 0; t < 1000; t += 16) walkers.step(16);
      return { x: offset(walker)[0]!, gaits: [...gaits].sort(), still: walker.runtime.get(WALKER_RUNTIME.gait) };
    };
    const walking = reached(false);
    const running = reached(true);
    expect([walking.gaits, running.gaits, walking.still, running.still]).toEqual([[1], [2], 0, 0]);
    expect(running.x / walking.x).toBeGreaterThan(2);
    expect(running.x / walking.x).toBeLessThan(2.8);
  });

  it("stands on what is below it when spawned, and is spawned again at its new place when the element moves or it is put back to its start", () => {
    const walker = walkerAt(87, { spawnHeading: 90 });
    const elements = [walker, block(87, -500, 500, 750)];
    const index = new SceneRayIndex(() => elements);
    const walkers = new PlanDriveables(() => elements, () => index);
    walkers.list()[0]!.drive({ forward: 1, turn: 0, lift: 0 });
    for (let t = 0; t < 1000; t += 16) walkers.step(16);
    walkers.list()[0]!.drive({ forward: 0, turn: 0, lift: 0 });
    for (let t = 0; t < 1000; t += 16) walkers.step(16);
    const [x, y, z] = offset(walker);
    expect(x!).toBeCloseTo(0, 6);
    expect(y!).toBeGreaterThan(300);
    expect(z!).toBeCloseTo(750, 3);
    walker.setPoseParts(new Pose(new Vec3(100, 0, 0)));
    expect(walkers.step(16)).toEqual([walker]);
    expect(offset(walker)).toEqual([0, 0, 0]);
    // Walked off again and put back to its start.
    walkers.list()[0]!.drive({ forward: 1, turn: 0, lift: 0 });
    for (let t = 0; t < 500; t += 16) walkers.step(16);
    expect(offset(walker)[1]).toBeGreaterThan(100);
    walkers.list()[0]!.respawn();
    expect(walkers.step(16)).toEqual([walker]);
    expect(offset(walker)[1]).toBeLessThan(20);
  });
});

describe("a walker's start", () => {
  it("stored where it walked to: the element stands at its feet facing its heading, it stays there, the gauge reads its speed; undone, it is back at its old start", () => {
    const model = new PlanModel();
    model.properties().set("scale", "f", 87);
    const walker = typedElement(WALKER, { bodyHeight: 1840, walkSpeed: 5, spawnHeading: 10 });
    walker.id = "walker";
    const kerb = block(87, 1000, 60000, 200);
    model.add([walker, kerb]);
    const index = new SceneRayIndex(() => model.allElements());
    const walkers = new PlanDriveables(() => model.allElements(), () => index, (id) => model.find(id));
    const [viewpoint] = walkers.list();
    const [gauge] = viewpoint!.cockpitItems(() => 0);
    expect(gauge).toMatchObject({ type: "gauge", maximum: 12.5, unit: "km/h", divisor: 87 });
    viewpoint!.drive({ forward: 1, turn: 0, lift: 0 });
    let fastest = 0;
    for (let t = 0; t < 4000; t += 16) {
      walkers.step(16);
      fastest = Math.max(fastest, gauge!.type === "gauge" ? gauge!.value() : 0);
    }
    // The walking speed (the step duration is whole milliseconds).
    expect(fastest).toBeCloseTo(5, 1);
    viewpoint!.drive({ forward: 0, turn: 1, lift: 0 });
    for (let t = 0; t < 1000; t += 16) walkers.step(16);
    viewpoint!.drive({ forward: 0, turn: 0, lift: 0 });
    for (let t = 0; t < 1000; t += 16) walkers.step(16);
    const [x, y, z] = offset(walker);
    const heading = walker.runtime.get(WALKER_RUNTIME.heading)!;
    expect(z!).toBeCloseTo(200, 3);
    expect(heading).toBeGreaterThan(90);
    walkers.storeStarts(model, walkers.list());
    const stored = model.find("walker") as ParametricObject;
    expect(stored).not.toBe(walker);
    expect(walkers.list()).toEqual([viewpoint]);
    expect(viewpoint!.element).toBe(stored);
    expect([stored.position.x * 87, stored.position.y * 87, stored.position.z * 87].map((v) => Math.round(v))).toEqual([x, y, z].map((v) => Math.round(v!)));
    expect(stored.view().float("spawnHeading")).toBeCloseTo(heading, 9);
    // Placed at its new start at once, where it stood: no jump.
    expect(offset(stored).map((v) => Math.round(v) + 0)).toEqual([0, 0, 0]);
    walkers.step(16);
    expect(offset(stored).map((v) => Math.round(v) + 0)).toEqual([0, 0, 0]);
    expect(stored.runtime.get(WALKER_RUNTIME.heading)).toBeCloseTo(heading, 9);
    // One undo step brings the old start back, and the walker stands there again.
    expect(model.undo()).toBe(true);
    walkers.step(16);
    const back = model.find("walker") as ParametricObject;
    expect([back.position.x, back.view().float("spawnHeading")]).toEqual([0, 10]);
    expect(offset(back).map((v) => Math.round(v) + 0)).toEqual([0, 0, 0]);
    expect(viewpoint!.element).toBe(back);
  });
});
