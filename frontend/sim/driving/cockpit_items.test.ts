// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { cockpitRows, gaugeText, readoutText, type CockpitItem } from "./cockpit_items";

describe("cockpit readouts and row values", () => {
  const cases: [string, number, string, number, string][] = [
    ["Hdg", 370, "°", 0, "Hdg 10°"],
    ["Hdg", -10, "°", 0, "Hdg 350°"],
    ["Hdg", 359.6, "°", 0, "Hdg 0°"],
    ["Hdg", -720, "°", 1, "Hdg 0.0°"],
    ["Alt", 2.04, "m", 1, "Alt 2.0 m"],
    ["Alt", Number.NaN, "m", 1, "Alt 0.0 m"],
  ];
  it.each(cases)("%s %d %s with %d decimals reads %s", (label, value, unit, decimals, text) => {
    expect(readoutText(label, value, unit, decimals)).toBe(text);
  });

  it("a row shows its first gauge: with a divisor to two decimals, the model's value in the model display; without one in whole numbers", () => {
    const walker: CockpitItem[] = [{ type: "gauge", value: () => -8.7, maximum: 12.5, unit: "km/h", divisor: 87 }];
    expect([gaugeText(walker, "real"), gaugeText(walker, "model")]).toEqual(["8.70 km/h", "0.10 km/h"]);
    const plain: CockpitItem[] = [
      { type: "readout", label: ["flight/heading", "Hdg"], value: () => 1, unit: "°", decimals: 0 },
      { type: "gauge", value: () => 12.6, maximum: 20, unit: "bar" },
    ];
    expect(gaugeText(plain, "model")).toBe("13 bar");
    expect(gaugeText([], "real")).toBe("");
  });
});

describe("cockpit rows", () => {
  it("group the items: an ungrouped gauge has a row of its own, the flight group its compass beside the readouts stacked; refresh follows the values", () => {
    let heading = 370;
    const items: CockpitItem[] = [
      { type: "gauge", value: () => 50, maximum: 108, unit: "km/h", divisor: 87 },
      { type: "compass", heading: () => 90 - heading, group: "flight" },
      { type: "readout", label: ["flight/altitude", "Alt"], value: () => 2, unit: "m", decimals: 1, group: "flight" },
      { type: "readout", label: ["flight/heading", "Hdg"], value: () => heading, unit: "°", decimals: 0, group: "flight" },
    ];
    const { element, refresh } = cockpitRows(items, "real", new PanelTexts());
    const rows = [...element.querySelectorAll(".cockpit-row")];
    expect(rows.map((row) => [...row.querySelectorAll(".speed-dial, .cockpit-compass, .cockpit-readout")].map((part) => part.getAttribute("class")))).toEqual([
      ["speed-dial"],
      ["cockpit-compass", "cockpit-readout", "cockpit-readout"],
    ]);
    expect(rows[0]!.querySelector(".cockpit-readouts")).toBeNull();
    expect([...element.querySelectorAll(".cockpit-readout")].map((readout) => readout.textContent)).toEqual(["Alt 2.0 m", "Hdg 10°"]);
    // The dial's face for 108 km/h, the needle at 50 of 120.
    expect(element.querySelector(".speed-dial-needle")!.getAttribute("transform")).toBe(`rotate(${-120 + (50 / 120) * 240} 100 88)`);
    heading = 45;
    refresh();
    expect(element.querySelectorAll(".cockpit-readout")[1]!.textContent).toBe("Hdg 45°");
    expect(element.querySelector(".cockpit-compass-needle")!.getAttribute("transform")).toBe("rotate(45 50 50)");
    expect([...element.querySelectorAll(".cockpit-compass text")].map((letter) => letter.textContent)).toEqual(["N", "E", "S", "W"]);
  });

  it("in the model display show a gauge with a divisor on the face for the model's maximum", () => {
    const { element } = cockpitRows([{ type: "gauge", value: () => 5, maximum: 12.5, unit: "km/h", divisor: 87 }], "model", new PanelTexts());
    // 12.5 / 87 km/h: the face 2 (ticks 0.25 and 0.5), its labels 0 to 2.
    expect([...element.querySelectorAll(".speed-dial text")].map((label) => label.textContent)).toEqual(["0", "0.5", "1", "1.5", "2"]);
  });
});
