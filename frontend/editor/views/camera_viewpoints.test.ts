// The plan's cameras as riding viewpoints: the eye at a camera's pose, the
// step to the next viewpoint, and what the looked-through camera is told.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { PlanModel } from "../../document/plan/plan_model";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { CAMERA, cameraPlace } from "../../objects/props/camera";
import { CLOCK } from "../../objects/props/clock";
import type { CameraPose } from "../../render/scene/camera";
import { nextViewpoint, PlanCameras } from "./camera_viewpoints";
import type { DriveInputs, FollowTarget } from "./follow_camera";
import { RidingView } from "./riding_view";

const NO_INPUTS = { condition: () => false };
const eye: CameraPose = { position: new Vec3(), direction: new Vec3(-1, 0, 0), up: new Vec3(0, 0, 1) };

let ids = 0;

function camera(heading: number, pitch: number, at = new Vec3()): ParametricObject {
  const element = new ParametricObject(CAMERA);
  element.id = `camera${++ids}`;
  element.context = createElementContext({ scale: 87 });
  element.parameters.set("spawnHeading", "f", heading);
  element.parameters.set("spawnPitch", "f", pitch);
  element.position = at;
  return element;
}

/** A viewpoint free in space (as a camera is) that records what it is told. */
function recorder() {
  const told: string[] = [];
  const target: FollowTarget = {
    driveKind: { lift: true, steersItself: false },
    viewpoint: () => eye,
    lookThrough: (on) => told.push(on ? "on" : "off"),
    drive: (inputs: DriveInputs) => told.push(`${inputs.forward},${inputs.turn},${inputs.lift}`),
  };
  return { target, told };
}

describe("camera viewpoints", () => {
  it("lists the plan's cameras in order, the same viewpoint for the same element; the eye looks along heading and pitch", () => {
    const first = camera(90, 30, new Vec3(100, 200, 30));
    const second = camera(0, 0);
    const clock = new ParametricObject(CLOCK);
    const elements = [first, clock, second];
    const cameras = new PlanCameras(() => elements, (id) => elements.find((element) => element.id === id));
    const [a, b] = cameras.list();
    expect([a!.element, b!.element]).toEqual([first, second]);
    expect(cameras.list()[0]).toBe(a);
    const pose = a!.viewpoint();
    expect([pose.position.x, pose.position.y, pose.position.z]).toEqual([100, 200, 30]);
    const ahead = Vec3.from(pose.direction).negate();
    expect([ahead.x, ahead.y, ahead.z]).toEqual([expect.closeTo(0, 9), expect.closeTo(Math.cos(Math.PI / 6), 9), expect.closeTo(0.5, 9)]);
    expect(Vec3.from(pose.up).dot(ahead)).toBeCloseTo(0, 9);
    expect(pose.up.z).toBeGreaterThan(0);
  });

  it("a driven camera moves its eye by moveSpeed over the plan scale", () => {
    const element = camera(0, 0, new Vec3(10, 0, 0));
    const [viewpoint] = new PlanCameras(() => [element], () => element).list();
    viewpoint!.lookThrough(true);
    viewpoint!.drive({ forward: 1, turn: 0, lift: 0 });
    element.advance(1000, NO_INPUTS);
    expect(cameraPlace(element.view()).offset.x).toBe(2000);
    expect(viewpoint!.viewpoint().position.x).toBeCloseTo(10 + 2000 / 87, 9);
  });

  it("an edit putting a new camera in the looked-through one's place is followed: the same viewpoint drives and shows the new one, driven on from where the old one was", () => {
    const model = new PlanModel();
    model.add([camera(0, 0)]);
    const cameras = new PlanCameras(() => model.allElements(), (id) => model.find(id));
    const [viewpoint] = cameras.list();
    const old = viewpoint!.element;
    viewpoint!.lookThrough(true);
    viewpoint!.drive({ forward: 1, turn: 0, lift: 0 });
    old.advance(1000, NO_INPUTS);
    // The parameter editor's OK: a copy with a longer body in the camera's place.
    const edited = old.clone() as ParametricObject;
    edited.parameters.set("bodyLength", "f", 400);
    model.replace(old.id, edited);
    expect(cameras.list()).toEqual([viewpoint]);
    expect(viewpoint!.element).toBe(edited);
    edited.advance(1000, NO_INPUTS);
    expect(cameraPlace(edited.view()).offset.x).toBe(4000);
    expect(viewpoint!.viewpoint().position.x).toBeCloseTo(4000 / edited.planScale(), 9);
    viewpoint!.drive({ forward: 0, turn: 0, lift: 0 });
    viewpoint!.lookThrough(false);
    expect(edited.advance(1000, NO_INPUTS)).toBe(true);
    expect(cameraPlace(edited.view()).offset.x).toBe(4000);
  });

  it.each<[string, number[], number | undefined, number | undefined]>([
    ["none", [], undefined, undefined],
    ["from nothing ridden", [0, 1, 2], undefined, 0],
    ["from the middle", [0, 1, 2], 1, 2],
    ["round from the last", [0, 1, 2], 2, 0],
    ["from one not listed", [0, 1], 5, 0],
  ])("the next viewpoint %s", (_name, indices, current, next) => {
    const targets = Array.from({ length: 6 }, (): FollowTarget => ({ viewpoint: () => eye }));
    const choices = indices.map((i) => targets[i]!);
    const found = nextViewpoint(choices, current === undefined ? undefined : targets[current]);
    expect(found === undefined ? undefined : targets.indexOf(found)).toBe(next);
  });
});

describe("looking through viewpoints in the riding view", () => {
  it("the held drive keys drive what 3d_follow rides without looking through it, and stop when the plan view is shown", () => {
    const walker = recorder();
    const riding = new RidingView({ planScale: () => 87, rideable: () => walker.target });
    expect(riding.enter("3d_follow")).toBe(true);
    riding.hold("speedUp", true);
    riding.hold("turnRight", true);
    expect(walker.told).toEqual(["0,0,0", "1,0,0", "1,-1,0"]);
    riding.enter("2d");
    expect(walker.told.at(-1)).toBe("0,0,0");
    riding.hold("speedUp", false);
    expect(walker.told).toHaveLength(4);
  });

  it("rideNext steps through the viewpoints; only the one looked through in 3d_camera is told, and gets the held drive keys", () => {
    const first = recorder();
    const second = recorder();
    const riding = new RidingView({ planScale: () => 87, rideable: () => first.target, viewpoints: () => [first.target, second.target] });
    riding.hold("speedUp", true);
    expect(riding.enter("3d_camera")).toBe(true);
    expect(first.told).toEqual(["on", "1,0,0"]);
    expect(riding.rideNext()).toBe(true);
    expect(first.told.at(-1)).toBe("off");
    expect(second.told).toEqual(["on", "1,0,0"]);
    riding.hold("turnLeft", true);
    riding.hold("liftDown", true);
    riding.hold("speedUp", false);
    expect(second.told.at(-1)).toBe("0,1,-1");
    riding.enter("3d_follow");
    expect(second.told.at(-1)).toBe("off");
    // Entering again rides what is offered first.
    riding.enter("3d_camera");
    expect(first.told.slice(-2)).toEqual(["on", "0,1,-1"]);
    expect(riding.rideNext()).toBe(true);
    expect(second.told.slice(-2)).toEqual(["on", "0,1,-1"]);
  });

  it("with no viewpoints rideNext answers false and keeps what is ridden", () => {
    const only = recorder();
    const riding = new RidingView({ planScale: () => 87, rideable: () => only.target });
    riding.enter("3d_camera");
    expect(riding.rideNext()).toBe(false);
    expect(riding.camera.ridden).toBe(only.target);
  });
});
