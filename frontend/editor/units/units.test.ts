import { afterEach, describe, expect, it, vi } from "vitest";
import { hoveredElementText, lengthText, positionText } from "./length_text";
import { forgetDecimalSeparator, numberText } from "./number_text";
import {
  ANGLE_SELECTOR_UNITS,
  baseUnitOf,
  convert,
  DEFAULT_LENGTH_UNITS,
  LENGTH_SELECTOR_UNITS,
  offeredUnits,
  unitById,
} from "./units";

afterEach(() => {
  vi.unstubAllGlobals();
  forgetDecimalSeparator();
});

describe("units", () => {
  it.each([
    [0, "C", "K", 273.15],
    [212, "F", "C", 100],
    [32, "F", "K", 273.15],
    [300, "K", "F", 80.33],
    [1, "in", "mm", 25.4],
    [1, "mi", "km", 1.609344],
    [180, "°", "rad", Math.PI],
    [1, "turn", "°", 360],
    [36, "km/h", "m/s", 10],
    [1, "mm/ms", "m/s", 1],
    [1, "MiB", "kB", 1048.576],
    [2, "hour", "min", 120],
    [72, "pt", "in", 1],
    [5, "mm", "mm", 5],
  ])("%s %s is %s %s", (value, from, to, expected) => {
    expect(convert(value, from, to)).toBeCloseTo(expected, 2);
  });

  it("refuses unknown units and units of another quantity", () => {
    expect(() => convert(1, "furlong", "m")).toThrow("Unknown unit: furlong");
    expect(() => convert(1, "m", "s")).toThrow("Cannot convert length (m) to time (s)");
  });

  it("finds units in the quantity order and knows each quantity's base unit", () => {
    expect(unitById("scalar")?.quantity).toBe("scalar");
    expect(unitById("min")?.quantity).toBe("time");
    expect(unitById("C")).toMatchObject({ quantity: "temperature", symbol: "°C", description: "celsius" });
    expect(unitById("mm")).toMatchObject({ symbol: "mm", systemClass: 0, factor: 0.001 });
    expect(unitById("parsec")).toBeUndefined();
    expect(["length", "mass", "time", "speed", "data_size"].map((q) => baseUnitOf(q as "length"))).toEqual(["m", "kg", "s", "m/s", "B"]);
  });

  it("offers the selector lists sorted by size, and class-0 units unless all are asked for", () => {
    expect(LENGTH_SELECTOR_UNITS.map((u) => u.id)).toEqual(["mm", "cm", "in", "ft", "yd", "m", "km", "mi"]);
    expect(DEFAULT_LENGTH_UNITS.map((u) => u.id)).toEqual(["mm", "cm", "in", "ft", "yd", "m"]);
    expect(ANGLE_SELECTOR_UNITS.map((u) => u.id)).toEqual(["°", "rad", "turn"]);
    expect(offeredUnits("angle").map((u) => u.id)).toEqual(["rad", "mrad"]);
    expect(offeredUnits("angle", true)).toHaveLength(6);
  });
});

describe("length texts", () => {
  it.each([
    [38.1, "in", "1 1/2in"],
    [-9.525, "in", "-0 3/8in"],
    [1.5, "m", "0.0015m"],
    [2.25, "mm", "2.3mm"],
    [12.34, "cm", "1.23cm"],
    [1234567, "km", "1.2345670km"],
    [304.8, "ft", "1ft"],
    [25.0, "in", "0 31/32in"],
    [25.39, "in", "1in"],
    [-0.1, "in", "0in"],
    [914.4 * 2.25, "yd", "2.2500yd"],
  ])("%s mm in %s is %s", (millimetres, unit, text) => {
    expect(lengthText(millimetres, unit)).toBe(text);
  });

  it("uses the locale's decimal separator", () => {
    vi.stubGlobal("Intl", {
      NumberFormat: class {
        formatToParts() {
          return [{ type: "integer", value: "1" }, { type: "decimal", value: "," }, { type: "fraction", value: "5" }];
        }
      },
    });
    forgetDecimalSeparator();
    expect(lengthText(2.25, "mm")).toBe("2,3mm");
    expect(numberText(1.5, 2)).toBe("1,50");
  });

  it("falls back to a point when the locale's formatting fails", () => {
    vi.stubGlobal("Intl", {
      NumberFormat: class {
        constructor() {
          throw new RangeError("no locale");
        }
      },
    });
    forgetDecimalSeparator();
    expect(numberText(1.25, 1)).toBe("1.3");
  });

  it("reads out the pointer position and the hovered element", () => {
    expect(positionText({ x: 1, y: -2.25, z: 0 }, "mm")).toBe("(1.0, -2.3, 0.0 mm)");
    expect(positionText({ x: 1000, y: 25.4, z: 0 }, "in")).toBe("(39 3/8in, 1in, 0in)");
    expect(hoveredElementText("17")).toBe("id:17");
    expect(hoveredElementText("17", "R2 curve")).toBe("id:17 R2 curve");
  });
});
