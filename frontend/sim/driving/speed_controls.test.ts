import { describe, expect, it } from "vitest";
import { shownKmh, sliderPosition, speedOfKmh, speedOfSlider, topModelSpeed } from "./speed_controls";

describe("the train panel's speed controls", () => {
  const top = topModelSpeed(16.5);
  it("slider 2 stops, 50 gives a quarter of the top speed, 100 the top, -50 a quarter backwards", () => {
    expect(speedOfSlider(2, top)).toBe(0);
    expect(speedOfSlider(-2.9, top)).toBe(0);
    expect(speedOfSlider(50, top)).toBeCloseTo(top / 4, 12);
    expect(speedOfSlider(-50, top)).toBeCloseTo(-top / 4, 12);
    expect(speedOfSlider(250, top)).toBeCloseTo(top, 12);
    expect(speedOfSlider(Number.NaN, top)).toBe(0);
  });
  it("the slider shows the speed back, clamped at the ends", () => {
    for (const position of [-100, -50, 10, 73]) expect(sliderPosition(speedOfSlider(position, top), top)).toBeCloseTo(position, 9);
    expect(sliderPosition(10 * top, top)).toBe(100);
    expect(sliderPosition(Number.POSITIVE_INFINITY, top)).toBe(0);
  });
  it("0.25 mm/ms on 16.5 mm gauge is 78.27 km/h real and 0.9 km/h model, and reads back", () => {
    expect(shownKmh(0.25, 16.5, "real").toFixed(2)).toBe("78.27");
    expect(shownKmh(0.25, 16.5, "model").toFixed(2)).toBe("0.90");
    expect(speedOfKmh(shownKmh(0.25, 16.5, "real"), 16.5, "real")).toBeCloseTo(0.25, 12);
    expect(speedOfKmh(0.9, 16.5, "model")).toBeCloseTo(0.25, 12);
    expect(top * 3.6 * (1435 / 16.5)).toBeCloseTo(400, 9);
  });
});
