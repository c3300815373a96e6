import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { PlanModel } from "../../document/plan/plan_model";
import { ParametricObject } from "../../objects/framework/parametric_object";
import { SceneRayIndex } from "../../objects/scene/scene_ray_index";
import { solidBlock } from "../../objects/types/testing/solid_block";
import { typedElement } from "../../objects/types/testing/typed_element";
import { CAR, CAR_RUNTIME, CAR_VARIANTS } from "./car";
import { beaconGroup } from "./car_driving";
import { drivenName, PlanDriveables } from "./driveables";

/** A solid block of prototype millimetres x0..x1 across y -20000..20000, `top` high, at the scale. */
const block = (scale: number, x0: number, x1: number, top: number): ParametricObject => solidBlock(scale, [x0, x1], [-20000, 20000], top);

function carOf(kind: string, scale = 87, values: Record<string, number> = {}): ParametricObject {
  const element = typedElement(CAR, values, kind);
  element.id = `car-${kind}`;
  element.context = createElementContext({ scale });
  return element;
}

const place = (car: ParametricObject) => [...CAR_RUNTIME.offset.map((key) => car.runtime.get(key)!), car.runtime.get(CAR_RUNTIME.heading)!] as [number, number, number, number];

/** Drives the cars with the inputs for `ms` in 16 ms frames, then lets go for a second. */
function drive(elements: ParametricObject[], ms: number, inputs: { forward: number; turn: number }): PlanDriveables {
  const index = new SceneRayIndex(() => elements);
  const driveables = new PlanDriveables(() => elements, () => index);
  for (const one of driveables.list()) one.drive({ ...inputs, lift: 0 });
  for (let t = 0; t < ms; t += 16) driveables.step(16);
  for (const one of driveables.list()) one.drive({ forward: 0, turn: 0, lift: 0 });
  for (let t = 0; t < 1000; t += 16) driveables.step(16);
  return driveables;
}

describe("Car", () => {
  it.each(CAR_VARIANTS.map((variant) => [variant.id, variant] as const))("the %s is drawn at its variant's length, width and height, named after its variant", (kind, variant) => {
    const car = carOf(kind, 1);
    const box = car.mesh().bounds();
    expect(box.upper.x - box.lower.x).toBeCloseTo(variant.length, 0);
    expect(box.upper.z).toBeCloseTo(variant.height, 0);
    expect(box.lower.z).toBeCloseTo(0, 6);
    expect(box.upper.y - box.lower.y).toBeLessThanOrEqual(variant.width);
    expect(drivenName(car)).toBe(variant.label);
    // `length` scales it all alike.
    const longer = carOf(kind, 1, { length: 1.5 * variant.length }).mesh().bounds();
    expect(longer.upper.z).toBeCloseTo(1.5 * variant.height, 0);
  });

  it("the bus is called Bus", () => {
    expect(drivenName(carOf("bus"))).toBe("PostBus");
  });

  it("turns about its rear axle as it drives: full lock turns it by the distance over the turning radius, the front wheels turned by atan(wheelbase / radius)", () => {
    const car = carOf("car");
    const index = new SceneRayIndex(() => [car]);
    const driveables = new PlanDriveables(() => [car], () => index);
    const [viewpoint] = driveables.list();
    viewpoint!.drive({ forward: 1, turn: 1, lift: 0 });
    for (let t = 0; t < 1500; t += 16) driveables.step(16);
    expect(car.runtime.get(CAR_RUNTIME.steer)).toBeCloseTo(Math.atan(2650 / 5300), 12);
    const [x, y, , heading] = place(car);
    // The rear axle, 1300 behind the body's centre, on a circle of 5300 about (0 - 1300, 5300).
    const h = (heading * Math.PI) / 180;
    const rear = [x - 1300 * Math.cos(h), y - 1300 * Math.sin(h)];
    expect(heading).toBeGreaterThan(20);
    expect(Math.hypot(rear[0]! + 1300, rear[1]! - 5300)).toBeCloseTo(5300, -1);
    // The distance along that circle is the heading times the radius; at 30 km/h for 1.5 s, 12.5 m.
    expect((h * 5300) / 12500).toBeGreaterThan(0.9);
    expect((h * 5300) / 12500).toBeLessThan(1.01);
    // Let go, it stands within its step and does not turn on the spot.
    viewpoint!.drive({ forward: 0, turn: 1, lift: 0 });
    for (let t = 0; t < 200; t += 16) driveables.step(16);
    const stopped = place(car);
    for (let t = 0; t < 1000; t += 16) driveables.step(16);
    expect(place(car)).toEqual(stopped);
  });

  it.each([
    { top: 200, climbs: true },
    { top: 400, climbs: false },
  ])("a $top mm block ahead is driven onto: $climbs", ({ top, climbs }) => {
    const car = carOf("car");
    drive([car, block(87, 4000, 60000, top)], 4000, { forward: 1, turn: 0 });
    const [x, , z] = place(car);
    if (climbs) {
      expect(x).toBeGreaterThan(6000);
      expect(z).toBeCloseTo(top, 3);
    } else {
      // Its front stands before the block.
      expect(x + 2100).toBeLessThanOrEqual(4000 + 1e-6);
      expect(x + 2100).toBeGreaterThan(4000 - 1000);
      expect(z).toBeCloseTo(0, 6);
    }
  });

  it("rests on its wheels: stopped with its front wheels on a 200 mm kerb it is lifted and pitched by the line through the wheels", () => {
    // The police car's front wheels are 1500 ahead of its centre, the rear ones 1420 behind.
    const police = carOf("police");
    drive([police, block(87, 1400, 1600, 200)], 0, { forward: 0, turn: 0 });
    const [x, , z] = place(police);
    expect([x, z]).toEqual([0, 0]);
    expect(police.runtime.get(CAR_RUNTIME.pitch)).toBeCloseTo(Math.atan(200 / 2920), 3);
    expect(police.runtime.get(CAR_RUNTIME.lift)).toBeCloseTo((1420 * 200) / 2920, 0);
    expect(police.runtime.get(CAR_RUNTIME.roll)).toBeCloseTo(0, 9);
  });

  it("beacons take turns every 250 ms while it moves and for 500 ms after it stops; a plain car has none", () => {
    expect([0, 249, 250, 499, 500, 760].map((now) => beaconGroup(now, now))).toEqual([1, 1, 2, 2, 1, 2]);
    expect([beaconGroup(1000, 500), beaconGroup(1001, 500), beaconGroup(5, Number.NEGATIVE_INFINITY)]).toEqual([1, 0, 0]);
    const police = carOf("police");
    const plain = carOf("car");
    const index = new SceneRayIndex(() => [police, plain]);
    const driveables = new PlanDriveables(() => [police, plain], () => index);
    const groups = new Set<number>();
    for (const one of driveables.list()) one.drive({ forward: 1, turn: 0, lift: 0 });
    for (let t = 0; t < 1000; t += 16) {
      driveables.step(16);
      if (t > 100) groups.add(police.runtime.get(CAR_RUNTIME.beacons)!);
      expect(plain.runtime.get(CAR_RUNTIME.beacons)).toBe(0);
    }
    expect([...groups].sort()).toEqual([1, 2]);
    for (const one of driveables.list()) one.drive({ forward: 0, turn: 0, lift: 0 });
    for (let t = 0; t < 400; t += 16) driveables.step(16);
    expect(police.runtime.get(CAR_RUNTIME.beacons)).not.toBe(0);
    for (let t = 0; t < 400; t += 16) driveables.step(16);
    expect(police.runtime.get(CAR_RUNTIME.beacons)).toBe(0);
  });

  it("stored as its start where it stands, its body's centre is the element's origin and it stands there again", () => {
    const model = new PlanModel();
    model.properties().set("scale", "f", 87);
    const car = typedElement(CAR, {}, "tractor");
    car.id = "car";
    model.add([car]);
    const driveables = new PlanDriveables(() => model.allElements(), () => undefined, (id) => model.find(id));
    const [viewpoint] = driveables.list();
    viewpoint!.drive({ forward: 1, turn: -1, lift: 0 });
    for (let t = 0; t < 2000; t += 16) driveables.step(16);
    viewpoint!.drive({ forward: 0, turn: 0, lift: 0 });
    for (let t = 0; t < 500; t += 16) driveables.step(16);
    const [x, y, , heading] = place(car);
    expect(heading).toBeLessThan(-10);
    driveables.storeStarts(model, driveables.list());
    const stored = model.find("car") as ParametricObject;
    expect([stored.position.x * 87, stored.position.y * 87].map((v) => v.toFixed(6))).toEqual([x, y].map((v) => v.toFixed(6)));
    expect(stored.view().float("spawnHeading")).toBeCloseTo(heading, 9);
    expect(place(stored).map((v, i) => (i < 3 ? Math.round(v) + 0 : Number(v.toFixed(9))))).toEqual([0, 0, 0, Number(heading.toFixed(9))]);
  });
});
