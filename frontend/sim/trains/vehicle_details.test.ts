import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { deadEnd, oval, place, run, trainOf } from "../testing/track_fixtures";
import { axleGroup, DEFAULT_CHASSIS, lamp, lampPlaces } from "../vehicles/chassis";
import type { FindElement } from "../track/track_paths";
import { shippedVehicle, type VehicleDefinition } from "../vehicles/vehicle_definitions";
import { CrashFire } from "./crash_fire";
import { drawnSimple, onScreenLength, updateDetailLevels } from "../drawing/detail_levels";
import { lampColour, lightSources } from "./joints_and_lamps";
import { RunningTrain } from "./running_train";
import { RunningVehicle } from "./running_vehicle";
import { ChimneyState, MAX_PUFFS, opacityLevel, puffLook, SmokeEmitter } from "./smoke";

const body = shippedVehicle("quarn.coach")!.body;

/** Two halves of an articulated unit: the first's rear group and the second's front group are one bogie. */
const HALF_A: VehicleDefinition = {
  key: "test.halfA",
  label: "A",
  chassis: { ...DEFAULT_CHASSIS, length: 12000, axleGroups: [axleGroup(3500, 1, 0, 460), axleGroup(-6000, 2, 2000, 460, { shared: true })] },
  body,
};
const HALF_B: VehicleDefinition = {
  key: "test.halfB",
  label: "B",
  chassis: { ...DEFAULT_CHASSIS, length: 12000, axleGroups: [axleGroup(6000, 2, 2000, 460, { shared: true }), axleGroup(-3500, 1, 0, 460)] },
  body,
};
/** White lamps that cast light at both ends. */
const FLOODLIT: VehicleDefinition = {
  key: "test.floodlit",
  label: "F",
  chassis: { ...DEFAULT_CHASSIS, length: 10000, lights: [lamp("front", { lightKind: "white", casts: true }), lamp("rear", { lightKind: "white", casts: true })] },
  body,
};

function trainFrom(find: FindElement, definitions: [VehicleDefinition, boolean][]): RunningTrain {
  const vehicles = definitions.map(([definition, reversed], i) => new RunningVehicle(definition, 16.5, `v${i}`, reversed, false));
  return new RunningTrain("T", vehicles, find);
}

describe("articulation", () => {
  it("rides the second half on the first half's rear bogie, round the oval and turned around", async () => {
    const { plan, pieces } = await oval();
    const train = trainFrom(plan.find, [[HALF_A, false], [HALF_B, false]]);
    const [a, b] = train.vehicles as [RunningVehicle, RunningVehicle];
    expect(b.front).toBe(a.rear);
    expect(train.followers).toHaveLength(4);
    expect(train.rerail(place(pieces[1]!, 200))).toBe(true);
    train.speed = 0.4;
    run(train, 150);
    expect(train.isDerailed()).toBe(false);
    expect(b.front.centre().position.distance(a.rear.centre().position)).toBe(0);
    expect(train.turnAround()).toBe(true);
    const [first, second] = train.vehicles as [RunningVehicle, RunningVehicle];
    expect([first.definitionKey, second.front === first.rear, train.followers.length]).toEqual(["test.halfB", true, 4]);
    run(train, 100);
    expect(train.isDerailed()).toBe(false);
  });

  it("gives unshared neighbours their own bogies and a coupling link", async () => {
    const { plan } = await oval();
    const train = trainFrom(plan.find, [[HALF_B, false], [HALF_A, false]]);
    expect(train.followers).toHaveLength(6);
    expect(train.links).toHaveLength(5);
  });
});

describe("joints and lamps", () => {
  it("puts the joint halfway between neighbouring ends, facing out of each vehicle, and none while derailed", async () => {
    const { plan, pieces } = await deadEnd(3);
    const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
    train.rerail(place(pieces[1]!, 200));
    const [front, rear] = train.vehicles as [RunningVehicle, RunningVehicle];
    const middle = front.endPoint("rear").lerp(rear.endPoint("front"), 0.5);
    expect(rear.frontJoint!.position.distance(middle)).toBeLessThan(1e-9);
    expect(rear.frontJoint!.direction.dot(rear.pose.direction)).toBeCloseTo(1, 6);
    expect(front.rearJoint!.direction.dot(front.pose.direction)).toBeCloseTo(-1, 6);
    expect([front.frontJoint, rear.rearJoint]).toEqual([undefined, undefined]);
    train.derailCompletely();
    train.step(20);
    expect([front.rearJoint, rear.frontJoint]).toEqual([undefined, undefined]);
  });

  it.each([
    [1, "white", "red"],
    [-1, "red", "white"],
  ])("lights travel lamps at the train's ends only: running %i, the first one's front shows %s, the turned last one's front %s", async (direction, first, last) => {
    const { plan, pieces } = await deadEnd(4);
    const loco = shippedVehicle("quarn.tankLocomotive")!;
    const train = trainFrom(plan.find, [[loco, false], [loco, false], [loco, true]]);
    train.headlight = true;
    train.lastDirection = direction as 1 | -1;
    train.rerail(place(pieces[2]!, 200));
    // Each vehicle's lamps: the front pair, then the rear pair.
    const colours = () => train.vehicles.map((vehicle) => lampPlaces(vehicle.definition.chassis).map((p) => lampColour(vehicle, p)));
    expect(colours()).toEqual([
      [first, first, "dark", "dark"],
      ["dark", "dark", "dark", "dark"],
      [last, last, "dark", "dark"],
    ]);
    train.headlight = false;
    train.step(0);
    expect(new Set(colours().flat())).toEqual(new Set(["dark"]));
  });

  it("casts light from at most two lit white lamps a train, outwards along the track", async () => {
    const { plan, pieces } = await deadEnd(3);
    const train = trainFrom(plan.find, [[FLOODLIT, false]]);
    train.headlight = true;
    train.rerail(place(pieces[1]!, 200));
    const sources = lightSources(train.vehicles);
    expect(sources).toHaveLength(2);
    const vehicle = train.vehicles[0]!;
    for (const source of sources) {
      expect(source.pose.direction.dot(vehicle.pose.direction)).toBeCloseTo(1, 6);
      expect(source.reach).toBeCloseTo(vehicle.length / 2 + 1.3 * 16.5, 9);
    }
    train.headlight = false;
    train.step(0);
    expect(lightSources(train.vehicles)).toEqual([]);
  });
});

describe("wheels", () => {
  it("keeps coupled driving wheels in phase and turns others by distance over radius", async () => {
    const { plan, pieces } = await deadEnd(5);
    const train = trainOf(plan, ["quarn.tankLocomotive", "quarn.freightWagon"]);
    train.rerail(place(pieces[3]!, 100));
    train.speed = 0.1;
    run(train, 5);
    const [loco, wagon] = train.vehicles as [RunningVehicle, RunningVehicle];
    const drivers = loco.followers();
    expect(drivers.every((f) => f.wheelAngle === drivers[0]!.wheelAngle)).toBe(true);
    const middleGroup = loco.definition.chassis.axleGroups[1]!;
    expect(loco.wheelAngleOf(middleGroup)).toBe(drivers[0]!.wheelAngle);
    const radius = wagon.front.first.wheelRadius;
    expect(wagon.front.first.wheelAngle).toBeCloseTo((0.1 * 100) / radius, 1);
  });
});

describe("smoke", () => {
  it("keeps at most 24 puffs, cycles the size factors and lets puffs go after 5200 ms", () => {
    const emitter = new SmokeEmitter("steam");
    for (let i = 0; i < 30; i++) emitter.emit(new Vec3(), 5);
    expect(emitter.puffs).toHaveLength(MAX_PUFFS);
    expect(emitter.puffs.slice(0, 3).map((p) => p.factor)).toEqual([0.82, 1, 1.18]);
    emitter.age(5199);
    expect(emitter.empty).toBe(false);
    emitter.age(1);
    expect(emitter.empty).toBe(true);
  });

  it.each([
    [0, 0, 11, 0],
    [0.03, 0.5, 6, 5 * 7 * (1 - 0.97 ** 2)],
    [0.35, 1, 0, 5 * 7 * (1 - 0.65 ** 2)],
    [1, 0, 11, 35],
  ])("at age fraction %f a puff has opacity %f (level %i) and has risen %f", (d, opacity, level, rise) => {
    const look = puffLook({ origin: new Vec3(), size: 5, factor: 1, age: d * 5200 }, new Vec3(0, 0, 1));
    expect(look.opacity).toBeCloseTo(opacity, 9);
    expect(look.level).toBe(level);
    expect(look.centre.z).toBeCloseTo(rise, 9);
    expect(look.size).toBeCloseTo(5 * (1 + 3.4 * d), 9);
  });

  it("emits after three plume sizes travelled, and a steam chimney every 1800 ms while standing", () => {
    const steam = new ChimneyState({ centreX: 0, exhaust: "steam", height: 4000, plumeSize: 500, offsetY: 0 });
    expect(steam.advance(2.9 * 500 * 0.01, 20, 0.01)).toBeUndefined();
    expect(steam.advance(0.2 * 500 * 0.01, 20, 0.01)).toBeCloseTo(5, 9);
    expect(steam.advance(0, 1799, 0.01)).toBeUndefined();
    expect(steam.advance(0, 1, 0.01)).toBeCloseTo(3, 9);
    const diesel = new ChimneyState({ centreX: 0, exhaust: "diesel", height: 4000, plumeSize: 500, offsetY: 0 });
    expect(diesel.advance(0, 5000, 0.01)).toBeUndefined();
    expect(opacityLevel(1)).toBe(0);
  });

  it("smokes only while the train is drawn in a scene and on its wheels", async () => {
    const { plan, pieces } = await oval();
    const train = trainOf(plan, ["quarn.tankLocomotive"]);
    train.rerail(place(pieces[1]!, 100));
    train.speed = 0.3;
    run(train, 20);
    expect(train.smoke.size).toBe(0);
    train.attached = true;
    run(train, 20);
    const puffs = train.smoke.get("steam")!.puffs;
    expect(puffs.length).toBeGreaterThan(0);
    const chimneyTop = train.vehicles[0]!.chassisPoint(3600, 0, 3900);
    // The last puff left the chimney at most three plume sizes ago.
    expect(puffs[puffs.length - 1]!.origin.distance(chimneyTop)).toBeLessThan((3 * 450) / 87 + 0.3 * 20);
  });
});

describe("crash fire", () => {
  it("starts once at the middle of a train that derails, burns 5000 ms, and again only after a rerail", async () => {
    const { plan, pieces } = await deadEnd(2);
    const train = trainOf(plan, ["quarn.coach"]);
    train.rerail(place(pieces[1]!, 200));
    train.speed = 0.3;
    run(train, 60);
    expect(train.isDerailed()).toBe(true);
    const fire = train.crashFire!;
    expect(fire.size).toBeCloseTo(Math.max(40, 0.3 * train.vehicles[0]!.length), 9);
    run(train, 300);
    expect(train.crashFire).toBeUndefined();
    expect(train.smokeOrFireAlive()).toBe(false);
    train.rerail(place(pieces[1]!, 200));
    train.crashFireEnabled = false;
    train.speed = 0.3;
    run(train, 60);
    expect([train.isDerailed(), train.crashFire]).toEqual([true, undefined]);
  });

  it.each([
    [0.04, 0.5, 0.55 + 0.45 / 3, 0.04 / 0.15],
    [0.5, 0.625, 1, 1 - 0.05 / 0.55],
    [1, 0, 1, 0],
  ])("at time fraction %f the flames have level %f and scale %f, the smoke level %f", (a, flames, scale, smoke) => {
    const fire = new CrashFire(new Vec3(), 100);
    fire.step(a * 5000);
    expect(fire.flames().level).toBeCloseTo(flames, 9);
    expect(fire.flames().scale).toBeCloseTo(100 * scale, 9);
    expect(fire.smoke().level).toBeCloseTo(smoke, 9);
    expect(fire.smoke().rise).toBeCloseTo(100 * 2.2 * a, 9);
  });
});

describe("detail levels", () => {
  it.each([
    ["automatic", false, 249, true],
    ["automatic", false, 250, false],
    ["automatic", true, 319, true],
    ["automatic", true, 320, false],
    ["detailed", true, 10, false],
    ["simple", false, 10_000, true],
  ])("%s, simple before %s, %i px on screen: simple %s", (detail, before, pixels, simple) => {
    expect(drawnSimple(detail, before, pixels)).toBe(simple);
  });

  it("measures the length on screen from half the canvas width over tan 22.5° and the distance; the plan view draws detailed", async () => {
    expect(onScreenLength(100, 800, 1000)).toBeCloseTo((100 * (400 / Math.tan(Math.PI / 8))) / 1000, 9);
    const { plan, pieces } = await oval();
    const train = trainOf(plan, ["quarn.coach"]);
    train.rerail(place(pieces[1]!, 100));
    const centre = train.vehicles[0]!.pose.position;
    expect(updateDetailLevels([train], "automatic", centre.add(new Vec3(0, 0, 50_000)), 800)).toBe(true);
    expect(train.vehicles[0]!.simple).toBe(true);
    expect(updateDetailLevels([train], "automatic", undefined, 800)).toBe(true);
    expect(train.vehicles[0]!.simple).toBe(false);
  });
});
