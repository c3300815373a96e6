import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { CLOCK, dialSeconds, handTurns } from "./clock";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** 10:08:30 UTC on a day of 2026. */
const AT_10_08_30 = Date.UTC(2026, 5, 1, 10, 8, 30);

describe("Clock", () => {
  it.each<[string, Values]>([
    ["at defaults", {}],
    ["two-sided with minute marks", { bothSided: true, show1MinuteMarks: true }],
  ])("a clock %s unites to a manifold-watertight body of positive volume", async (_name, values) => {
    const report = await client.classify(await finalMesh(typedElement(CLOCK, values)));
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it.each<[string, number, boolean, number, number]>([
    ["epoch time at 10:08:30", AT_10_08_30, false, 0, 10 * 3600 + 8 * 60 + 30],
    ["epoch time 60 minutes ahead", AT_10_08_30, false, 60, 11 * 3600 + 8 * 60 + 30],
    ["a day behind shows the same time", AT_10_08_30, false, -1440, 10 * 3600 + 8 * 60 + 30],
    ["an offset of 1e308 stays finite", AT_10_08_30, false, 1e308, Number.NaN],
    ["a time that is no number reads as the epoch", Number.NaN, false, 0, 0],
  ])("the dial time of %s", (_name, time, local, offset, expected) => {
    const dial = dialSeconds(time, local, offset);
    expect(Number.isFinite(dial) && dial >= 0 && dial < 43200).toBe(true);
    if (!Number.isNaN(expected)) expect(dial).toBeCloseTo(expected, 6);
  });

  it("local time reads the calendar fields of the time", () => {
    const date = new Date(2026, 5, 1, 22, 15, 0);
    expect(dialSeconds(date.getTime(), true, 0)).toBeCloseTo(10 * 3600 + 15 * 60, 6);
  });

  it("a secondary clock's second hand stands at 12 from second 58 to 60 and its minute hand keeps still within a minute", () => {
    const start = 3 * 3600 + 20 * 60;
    for (const second of [58, 58.5, 59.999]) expect(handTurns(start + second, true).second).toBe(0);
    expect(handTurns(start + 29, true).second).toBeCloseTo(0.5, 9);
    expect(handTurns(start + 1, true).minute).toBe(handTurns(start + 59.9, true).minute);
    expect(handTurns(start + 60, true).minute).toBeCloseTo(21 / 60, 9);
    expect(handTurns(start + 30, false)).toEqual({ hour: expect.closeTo((3 + 20.5 / 60) / 12, 9), minute: expect.closeTo(20.5 / 60, 9), second: 0.5 });
  });

  it("ticking and lighting up move the hands and light the face without rebuilding the parts, a change every step while the second hand shows", () => {
    const element = typedElement(CLOCK, { emitWhen: "dusk", localTime: false });
    let now = AT_10_08_30;
    let dusk = false;
    const inputs = { condition: (text: string) => text === "dusk" && dusk, timeMs: () => now };
    element.advance(16, inputs);
    element.mesh();
    const builds = element.buildCount;
    for (let i = 0; i < 600; i++) {
      now += 16;
      expect(element.advance(16, inputs)).toBe(true);
      element.mesh();
    }
    dusk = true;
    expect(element.advance(16, inputs)).toBe(true);
    expect(element.openingFraction()).toBeGreaterThanOrEqual(43200);
    element.mesh();
    expect(element.buildCount).toBe(builds);
    const hidden = typedElement(CLOCK, { localTime: false });
    hidden.parameters.set("secondHandMaterial", "material", { color: { r: 1, g: 0, b: 0, a: 0 }, texture: "", metalness: 0, roughness: 1, emission: 0, texScaleX: 1, texScaleY: 1, repeat: false });
    hidden.advance(16, { ...inputs, timeMs: () => AT_10_08_30 });
    expect(hidden.advance(16, { ...inputs, timeMs: () => AT_10_08_30 + 1000 })).toBe(false);
    expect(hidden.advance(16, { ...inputs, timeMs: () => AT_10_08_30 + 31000 })).toBe(true);
  });

  it("the recess cuts only with recess on and changes only with its own parameters", () => {
    expect(CLOCK.carveBodies!(typedElement(CLOCK).view())).toHaveLength(1);
    expect(CLOCK.carveBodies!(typedElement(CLOCK, { recess: false }).view())).toHaveLength(0);
    expect(["diameter", "recessDepth", "timeOffset", "faceMaterial"].map((name) => CLOCK.affectsCarve!(name))).toEqual([true, true, false, false]);
  });
});
