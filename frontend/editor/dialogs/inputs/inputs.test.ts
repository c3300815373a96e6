// @vitest-environment happy-dom
// The shared inputs: how the angle input reads and shows an angle under each
// reference and clamps typed numbers; the vector input's labels, parsing and
// unit conversion; the anchor point selector's layout, picking and key steps.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { AngleInput, angleOfShown, normalizeDegrees, shownAngle, type AngleReference } from "./angle_input";
import { anchorColor, anchorPoints, pickAnchor, projectFractions, stepAnchor, type Fractions } from "./anchor_points";
import { axisLabels, VectorInput, vectorInUnit, type VectorFrame } from "./vector_input";

const type = (input: HTMLInputElement, text: string) => {
  input.value = text;
  input.dispatchEvent(new Event("change"));
};

describe("angle input", () => {
  it.each<[AngleReference, number, number]>([
    ["from_x", 30, 30],
    ["from_x_neg", 30, 330],
    ["from_y", 30, 300],
    ["from_y_neg", 30, 60],
    ["from_y", 90, 0],
    ["from_y_neg", 180, 270],
    ["from_x_neg", 0, 0],
  ])("%s shows %f° as %f° and reads it back", (reference, angle, shown) => {
    expect(shownAngle(angle, reference)).toBeCloseTo(shown, 9);
    expect(angleOfShown(shown, reference)).toBeCloseTo(angle, 9);
  });

  it.each<[number, number]>([
    [360, 0],
    [-90, 270],
    [725, 5],
    [359.996, 0],
    [12.346, 12.35],
    [-0.001, 0],
  ])("normalises %f° to %f°", (degrees, normal) => expect(normalizeDegrees(degrees)).toBe(normal));

  it.each<[string, number, string]>([
    ["45", 45, "45.00"],
    ["400", 0, "0.00"],
    ["-30", 0, "0.00"],
    ["1 1/2", 1.5, "1.50"],
    ["abc", 0, "0.00"],
  ])("typing %s reads %f° and shows %s", (text, value, shown) => {
    const input = new AngleInput();
    const field = input.element.querySelector("input")!;
    type(field, text);
    expect(input.value).toBe(value);
    expect(field.value).toBe(shown);
  });

  it("changing the reference keeps the angle and changes the shown number; the arrow keys step", () => {
    const changes: number[] = [];
    const input = new AngleInput({ value: 30, step: 90, onChange: (degrees) => changes.push(degrees) });
    const field = input.element.querySelector("input")!;
    const choice = input.element.querySelector("select")!;
    choice.value = "from_x_neg";
    choice.dispatchEvent(new Event("change"));
    expect([input.value, field.value]).toEqual([30, "330.00"]);
    type(field, "270");
    expect(input.value).toBe(90);
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp" }));
    expect([input.value, field.value]).toEqual([0, "0.00"]);
    expect(changes).toEqual([90, 0]);
  });
});

describe("vector input", () => {
  it.each<[VectorFrame, string]>([
    ["none", "x y z"],
    ["world", "x y z"],
    ["object", "x y z"],
    ["worldDelta", "Δx Δy Δz"],
    ["objectDelta", "Δx Δy Δz"],
  ])("%s labels its fields %s and shows its icon unless none", (frame, labels) => {
    expect(axisLabels(frame).join(" ")).toBe(labels);
    const input = new VectorInput({ name: "v", frame });
    expect([...input.element.querySelectorAll(".vector-input-label")].map((label) => label.textContent).join(" ")).toBe(labels);
    expect(input.element.querySelector(".vector-input-frame") !== null).toBe(frame !== "none");
  });

  it.each<[string, Vec3 | string]>([
    ["mm", new Vec3(10, -20, 2.5)],
    ["cm", new Vec3(1, -2, 0.25)],
    ["m", new Vec3(0.01, -0.02, 0.0025)],
    ["in", new Vec3(10 / 25.4, -20 / 25.4, 2.5 / 25.4)],
    ["°", "cannot get value in different unit: length, angle"],
    ["furlong", "cannot get value in different unit: length, furlong"],
  ])("a length in mm read in %s", (unit, expected) => {
    const result = vectorInUnit(new Vec3(10, -20, 2.5), "length", "mm", unit);
    if (typeof expected === "string") expect(result).toEqual({ ok: false, error: expected });
    else {
      expect(result.ok).toBe(true);
      if (result.ok) expect(result.value.distance(expected)).toBeLessThan(1e-12);
    }
  });

  it("reads typed numbers, keeps a number for text that is none and reports each change", () => {
    const seen: Vec3[] = [];
    const input = new VectorInput({ name: "p", frame: "world", value: new Vec3(1, 2, 3), onChange: (value) => seen.push(value) });
    type(input.element.querySelector<HTMLInputElement>('[data-field="p-x"]')!, "1 1/2");
    type(input.element.querySelector<HTMLInputElement>('[data-field="p-z"]')!, "oops");
    expect(input.value.distance(new Vec3(1.5, 2, 3))).toBe(0);
    expect(seen.length).toBe(1);
    expect(input.element.querySelector<HTMLInputElement>('[data-field="p-z"]')!.value).toBe("3.000");
    expect(input.element.querySelector(".number-input-unit")?.textContent).toBe("mm");
    const result = input.valueIn("cm");
    expect(result.ok && result.value.distance(new Vec3(0.15, 0.2, 0.3)) < 1e-12).toBe(true);
  });
});

describe("anchor point selector", () => {
  it.each<[boolean, boolean, number]>([
    [false, false, 9],
    [false, true, 10],
    [true, false, 27],
    [true, true, 28],
  ])("3-D %s with origin %s offers %i points", (threeD, withOrigin, count) => {
    const points = anchorPoints({ size: 96, threeD, withOrigin });
    expect(points.length).toBe(count);
    expect(points.filter((point) => point.kind === "origin").length).toBe(withOrigin ? 1 : 0);
    for (const point of points) {
      expect(point.x).toBeGreaterThan(0);
      expect(point.x).toBeLessThan(96);
      expect(point.y).toBeGreaterThan(0);
      expect(point.y).toBeLessThan(96);
    }
  });

  it("draws the 2-D grid with y up inside the inset square and the box centre at the canvas centre", () => {
    expect(projectFractions({ x: 0, y: 0, z: 0.5 }, { size: 96, threeD: false, withOrigin: false })).toEqual({ x: 19, y: 77 });
    expect(projectFractions({ x: 1, y: 1, z: 0.5 }, { size: 96, threeD: false, withOrigin: false })).toEqual({ x: 77, y: 19 });
    const centre = projectFractions({ x: 0.5, y: 0.5, z: 0.5 }, { size: 130, threeD: true, withOrigin: false });
    expect([centre.x, centre.y]).toEqual([65, 65]);
    const top = projectFractions({ x: 0.5, y: 0.5, z: 1 }, { size: 130, threeD: true, withOrigin: false });
    expect(top.y).toBeLessThan(65);
  });

  it.each<[{ x: number; y: number }, Fractions | "origin" | undefined]>([
    [{ x: 19, y: 77 }, { x: 0, y: 0, z: 0.5 }],
    [{ x: 60, y: 40 }, { x: 0.5, y: 0.5, z: 0.5 }],
    [{ x: 77 + 10, y: 19 + 10 }, { x: 1, y: 1, z: 0.5 }],
    [{ x: 77 + 11, y: 19 + 11 }, undefined],
    [{ x: 13.2, y: 82.8 }, "origin"],
  ])("a click at %o picks %o", (at, expected) => {
    const picked = pickAnchor(anchorPoints({ size: 96, threeD: false, withOrigin: true }), at);
    if (expected === undefined) expect(picked).toBeUndefined();
    else if (expected === "origin") expect(picked?.kind).toBe("origin");
    else expect(picked?.fractions).toEqual(expected);
  });

  it.each<[Fractions, string, boolean, boolean, Fractions | undefined]>([
    [{ x: 0.5, y: 0.5, z: 0.5 }, "ArrowLeft", false, false, { x: 0, y: 0.5, z: 0.5 }],
    [{ x: 0, y: 0.5, z: 0.5 }, "ArrowLeft", false, false, { x: 0, y: 0.5, z: 0.5 }],
    [{ x: 1, y: 1, z: 0.5 }, "ArrowUp", false, false, { x: 1, y: 1, z: 0.5 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "ArrowDown", false, false, { x: 0.5, y: 0, z: 0.5 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "ArrowUp", true, false, { x: 0.5, y: 1, z: 0.5 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "ArrowUp", false, true, { x: 0.5, y: 1, z: 0.5 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "ArrowUp", true, true, { x: 0.5, y: 0.5, z: 1 }],
    [{ x: 0.5, y: 0.5, z: 0 }, "PageDown", false, true, { x: 0.5, y: 0.5, z: 0 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "PageUp", false, true, { x: 0.5, y: 0.5, z: 1 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "PageUp", false, false, undefined],
    [{ x: 0.3, y: 0.8, z: 0.5 }, "ArrowRight", false, true, { x: 1, y: 1, z: 0.5 }],
    [{ x: 0.5, y: 0.5, z: 0.5 }, "Enter", false, true, undefined],
  ])("from %o, %s (Shift %s, 3-D %s) goes to %o", (from, key, shiftKey, threeD, expected) => {
    expect(stepAnchor(from, { key, shiftKey }, threeD)).toEqual(expected);
  });

  it.each<[number, string]>([
    [0, "#f0a0a0"],
    [0.2, "#f0a0a0"],
    [0.5, "#a4d8a4"],
    [0.75, "#a4d8a4"],
    [1, "#a0c0f0"],
    [-0.1, "#f0a0a0"],
  ])("a point at x %f is drawn %s", (x, colour) => expect(anchorColor({ x, y: 0, z: 0 })).toBe(colour));
});
