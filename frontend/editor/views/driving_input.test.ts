import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { drivingInput, NOTHING_HELD } from "./driving_input";

const TRAIN = { lift: false, steersItself: true };
const CAR = { lift: false, steersItself: false };
const FLYER = { lift: true, steersItself: false };
const zero = new Vec2(0, 0);

describe("drivingInput", () => {
  it("ArrowUp held with the right stick pulled down drives forward: keys win", () => {
    expect(drivingInput({ ...NOTHING_HELD, speedUp: true }, zero, new Vec2(0, -1), TRAIN, "plane").throttle).toBe(1);
  });
  it("the right stick drives a train (stretched to the square), never steers it; pushed to 0.92 it boosts", () => {
    const diagonal = drivingInput(NOTHING_HELD, zero, new Vec2(Math.SQRT1_2 * 0.5, Math.SQRT1_2 * 0.5), TRAIN, "plane");
    expect(diagonal.throttle).toBeCloseTo(0.5, 12);
    expect(diagonal.steering).toBe(0);
    expect(diagonal.boost).toBe(false);
    expect(drivingInput(NOTHING_HELD, zero, new Vec2(0, -0.93), TRAIN, "plane")).toMatchObject({ throttle: -0.93, boost: true });
  });
  it("a car steers with q of the right stick's x, a flyer with its left stick, which also lifts it", () => {
    expect(drivingInput(NOTHING_HELD, zero, new Vec2(0.5, 0), CAR, "plane").steering).toBeCloseTo(-0.25, 12);
    expect(drivingInput({ ...NOTHING_HELD, turnLeft: true }, zero, new Vec2(0.5, 0), CAR, "plane").steering).toBe(1);
    const flyer = drivingInput(NOTHING_HELD, new Vec2(-0.5, 0.4), new Vec2(0.6, 0.2), FLYER, "plane");
    expect([flyer.steering, flyer.lift, flyer.throttle, flyer.roll, flyer.lookPitch]).toEqual([0.25, 0.4, 0.2, 0, 0]);
    expect(flyer.lookYaw).toBeCloseTo(-0.36, 12);
  });
  it("drone style rolls with the right stick and does not yaw the look; the left stick looks for objects without lift", () => {
    const drone = drivingInput(NOTHING_HELD, zero, new Vec2(-0.5, 0), FLYER, "drone");
    expect([drone.roll, drone.lookYaw]).toEqual([-0.25, 0]);
    const walker = drivingInput({ ...NOTHING_HELD, lookDown: true }, new Vec2(0.5, 0.5), zero, CAR, "plane");
    expect([walker.lookPitch, walker.lookYaw]).toEqual([-1, -0.25]);
    expect(drivingInput(NOTHING_HELD, new Vec2(0, 0.5), zero, CAR, "plane").lookPitch).toBe(0.25);
  });
  it("stick values outside the square or not finite are clamped or read 0", () => {
    const wild = drivingInput(NOTHING_HELD, new Vec2(Number.NaN, 7), new Vec2(Number.POSITIVE_INFINITY, -3), CAR, "plane");
    expect([wild.throttle, wild.steering, wild.lookPitch, wild.lookYaw]).toEqual([-1, 0, 1, 0]);
  });
});
