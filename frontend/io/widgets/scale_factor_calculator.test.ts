// @vitest-environment happy-dom
// The scale select (presets within 1e-6, "Custom" otherwise) and the
// scale-factor calculator (from / to, recomputed when either changes).
import { describe, expect, it } from "vitest";
import { ScaleFactorCalculator } from "./scale_factor_calculator";
import { presetOfRatio, scaleSelectText } from "./scale_select";

const labels = { from: "Model scale", to: "Target scale", factor: "Scale factor" };

function type(input: HTMLInputElement, text: string): void {
  input.value = text;
  input.dispatchEvent(new Event("change"));
}

describe("the scale select", () => {
  it.each([
    [87, "HO", "HO (1:87)"],
    [87.1, "custom", "Custom"],
    [87 + 5e-7, "HO", "HO (1:87)"],
    [43.5, "O", "O (1:43.5 / 1:45 / 1:48)"],
    [1, "custom", "Custom"],
  ])("shows %s as %s", (ratio, id, shown) => {
    expect(presetOfRatio(ratio)).toBe(id);
    expect(scaleSelectText(ratio)).toBe(shown);
  });
});

describe("the scale-factor calculator", () => {
  it("starts at 1:1 to 1:1 and recomputes from / to when a list or a ratio changes", () => {
    const reported: number[] = [];
    const calculator = new ScaleFactorCalculator(labels, (factor) => reported.push(factor));
    const [fromList, toList] = Array.from(calculator.element.querySelectorAll("select"));
    const [fromRatio, toRatio, factor] = Array.from(calculator.element.querySelectorAll("input"));
    expect([fromList!.value, toList!.value, calculator.factor]).toEqual(["custom", "custom", 1]);
    type(toRatio!, "87");
    expect(toList!.value).toBe("HO");
    expect(toList!.title).toBe("Most popular worldwide");
    expect(calculator.factor).toBeCloseTo(1 / 87, 12);
    expect(factor!.value).toBe("0.0115");
    fromList!.value = "N";
    fromList!.dispatchEvent(new Event("change"));
    expect(fromRatio!.value).toBe("160.0");
    expect(calculator.factor).toBeCloseTo(160 / 87, 12);
    type(toRatio!, "87.1");
    expect(toList!.value).toBe("custom");
    expect(reported.map((f) => Number(f.toFixed(6)))).toEqual([0.011494, 1.83908, 1.836969]);
  });

  it("takes a typed factor, kept at 0.0001 or more, and names its fields", () => {
    const calculator = new ScaleFactorCalculator(labels);
    const factor = calculator.element.querySelector<HTMLInputElement>("input[aria-label='Scale factor']")!;
    type(factor, "0.5");
    expect(calculator.factor).toBe(0.5);
    type(factor, "0");
    expect(calculator.factor).toBe(0.0001);
    expect(Array.from(calculator.element.querySelectorAll(".scale-factor-label"), (e) => e.textContent)).toEqual(["Model scale", "Target scale", "Scale factor"]);
  });
});
