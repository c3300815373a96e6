import { describe, expect, it } from "vitest";
import { PlanModel } from "../../document/plan/plan_model";
import { createElementContext } from "../../document/elements/element_context";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { SceneRayIndex } from "../../objects/scene/scene_ray_index";
import { solidBlock } from "../../objects/types/testing/solid_block";
import { typedElement } from "../../objects/types/testing/typed_element";
import { PlanDriveables } from "../driven/driveables";
import { DRONE } from "./drone";
import { DRONE_TOP_SPEED, DroneFlight, type FlightSpace } from "./drone_flight";

/** A wall facing -x at x = `face`, from the ground to `top`, endless across. */
function wall(face: number, top = Infinity): FlightSpace {
  return {
    cast(x, _y, z, dx, _dy, dz, reach) {
      if (dx <= 0) return undefined;
      const t = (face - x) / dx;
      return t >= 0 && t <= reach && z + dz * t <= top ? t : undefined;
    },
  };
}

function fly(space: FlightSpace, ms: number, inputs: { throttle?: number; steering?: number; climb?: number }, flight = new DroneFlight(400)): DroneFlight {
  flight.setInputs({ throttle: inputs.throttle ?? 0, steering: inputs.steering ?? 0, climb: inputs.climb ?? 0, boost: false });
  for (let t = 0; t < ms; t += 16) flight.advance(16, space);
  return flight;
}

describe("the drone's flight", () => {
  it("speeds up towards its top speed at the top speed per 700 ms, and stops at a wall 0.6 R before it", () => {
    const flight = new DroneFlight(400);
    flight.launch(0, 0, 2000, 0, 0);
    fly(wall(Infinity), 352, { throttle: 1 }, flight);
    expect(flight.forwardSpeed).toBeCloseTo((DRONE_TOP_SPEED * 352) / 700, 6);
    const blocked = new DroneFlight(400);
    blocked.launch(0, 0, 2000, 0, 0);
    fly(wall(10000), 3000, { throttle: 1 }, blocked);
    expect(blocked.x).toBeCloseTo(10000 - 240, 6);
    expect([blocked.forwardSpeed, blocked.blocked]).toEqual([0, true]);
  });

  it("with bump, a wall stops only the forward motion: it still climbs and turns, and over the wall's top it flies on", () => {
    const flight = new DroneFlight(400);
    flight.launch(9700, 0, 1000, 0, 0);
    // Climbing, the moves along a steep direction may creep closer, never through.
    fly(wall(10000), 1000, { throttle: 1, climb: 1 }, flight);
    expect(flight.x).toBeLessThan(10000);
    expect(flight.z).toBeGreaterThan(2000);
    fly(wall(10000), 1000, { throttle: 1, steering: 1 }, flight);
    expect(flight.heading).toBeGreaterThan(20);
    expect(flight.x).toBeLessThan(10000);
    const over = new DroneFlight(400);
    over.launch(9700, 0, 1000, 0, 0);
    fly(wall(10000, 3000), 3000, { throttle: 1, climb: 1 }, over);
    expect(over.x).toBeGreaterThan(10000);
  });

  it("inputs that are not numbers leave it hanging still", () => {
    const flight = new DroneFlight(400);
    flight.launch(0, 0, 500, Number.NaN, Number.NaN);
    flight.setInputs({ throttle: Number.NaN, steering: Number.NaN, climb: Number.POSITIVE_INFINITY, boost: false });
    expect(flight.advance(16, wall(100))).toBe(false);
    expect([flight.x, flight.y, flight.z, flight.heading]).toEqual([0, 0, 500, 0]);
  });
});

describe("Drone", () => {
  it("is launched at its launch height and, flown into a solid block of the scene at 1:87, stops before it", () => {
    const block = solidBlock(87, [5000, 6000], [-3000, 3000], 8000);
    const drone = typedElement(DRONE, { spawnHeight: 2000 });
    drone.context = createElementContext({ scale: 87 });
    const elements = [drone, block];
    const index = new SceneRayIndex(() => elements);
    const driveables = new PlanDriveables(() => elements, () => index);
    const [viewpoint] = driveables.list();
    expect(viewpoint!.viewpoint().position.z).toBeCloseTo(2000 / 87, 6);
    viewpoint!.drive({ forward: 1, turn: 0, lift: 0 });
    for (let t = 0; t < 3000; t += 16) driveables.step(16);
    expect(drone.runtime.get("offsetX")).toBeCloseTo(5000 - 240, 3);
    expect(drone.mesh().bounds().upper.x * 87).toBeLessThan(5000);
    expect(drone.mesh().bounds().upper.x * 87).toBeGreaterThan(4500);
  });
});

describe("a drone's cockpit and start", () => {
  it("reads its height above the platform below, its heading and compass, and stored as its start launches from the ground below at that height, heading and speed", () => {
    const model = new PlanModel();
    model.properties().set("scale", "f", 87);
    const platform = solidBlock(87, [-20000, 20000], [-20000, 20000], 1000);
    platform.id = "platform";
    const drone = typedElement(DRONE, { spawnHeight: 2000 });
    model.add([platform, drone]);
    const index = new SceneRayIndex(() => model.allElements());
    const driveables = new PlanDriveables(() => model.allElements(), () => index, (id) => model.find(id));
    const [viewpoint] = driveables.list();
    const items = viewpoint!.cockpitItems(() => 30);
    const read = () => items.map((item) => (item.type === "compass" ? item.heading() : item.value()));
    // 2 m above the ground at its start, the platform top 1 m below it.
    expect(read().map((value) => value.toFixed(9))).toEqual([0, 60, 1, 0].map((value) => value.toFixed(9)));
    viewpoint!.drive({ forward: 1, turn: 1, lift: 1 });
    for (let t = 0; t < 1500; t += 16) driveables.step(16);
    viewpoint!.drive({ forward: 1, turn: 0, lift: 0 });
    for (let t = 0; t < 500; t += 16) driveables.step(16);
    const [x, y, z, heading] = ["offsetX", "offsetY", "offsetZ", "heading"].map((key) => drone.runtime.get(key)!);
    const [speed, compass, altitude, shownHeading] = read();
    expect(heading).toBeGreaterThan(30);
    expect(z).toBeGreaterThan(2500);
    expect(altitude).toBeCloseTo((z! - 1000) / 1000, 9);
    expect([compass, shownHeading]).toEqual([90 - heading! - 30, heading]);
    expect(speed).toBeGreaterThan(20);
    driveables.storeStarts(model, driveables.list());
    const stored = model.find(drone.id) as ParametricObject;
    const view = stored.view();
    expect([stored.position.x * 87, stored.position.y * 87, stored.position.z * 87].map((v) => v.toFixed(6))).toEqual([x!, y!, 1000].map((v) => v.toFixed(6)));
    expect(view.float("spawnHeight")).toBeCloseTo(z! - 1000, 6);
    expect(view.float("spawnHeading")).toBeCloseTo(heading!, 9);
    expect(view.float("spawnSpeed")).toBeCloseTo(speed!, 9);
    // Launched there at once: at its height above its new place, flying on at its speed.
    expect(["offsetX", "offsetY", "offsetZ"].map((key) => stored.runtime.get(key)!.toFixed(6))).toEqual([0, 0, z! - 1000].map((v) => v.toFixed(6)));
    expect(read()[0]).toBeCloseTo(speed!, 9);
  });
});
