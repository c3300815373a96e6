import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { meshClient } from "../paths/testing/path_objects";
import type { ParametricType } from "../framework/parametric_type";
import { SolidEvaluator } from "../solids/solid_evaluator";
import type { SolidJobs } from "../solids/solid_source";
import { typedElement, type Values } from "../types/testing/typed_element";
import { CAROUSEL } from "./carousel";
import { CLOCK } from "./clock";
import { LAMP } from "./lamp";
import { SLIDER } from "./slider";
import { WATER_TREATMENT_BASIN } from "./water_treatment_basin";
import { WIND_TURBINE } from "./wind_turbine";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };

describe("animated props", () => {
  it.each<[string, ParametricType, Values, string | undefined]>([
    ["a ticking clock", CLOCK, { localTime: false }, undefined],
    ["a turning carousel", CAROUSEL, {}, undefined],
    ["a running slider", SLIDER, {}, undefined],
    ["a round basin's rake", WATER_TREATMENT_BASIN, { addRake: true }, "round_basin"],
    ["a box basin's rake", WATER_TREATMENT_BASIN, { addRake: true }, "box_basin"],
    ["a horizontal-axis turbine", WIND_TURBINE, {}, "hawt"],
    ["a lamp lit at night", LAMP, {}, undefined],
  ])("%s through 10 s of frames sends no mesh request and makes no buildParts call", async (_name, type, values, kind) => {
    let submitted = 0;
    const jobs: SolidJobs = {
      submit: (_owner, _key, operation, operands) => {
        submitted++;
        return client.boolean(operation, operands);
      },
    };
    const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
    const element = typedElement(type, values, kind);
    let now = Date.UTC(2026, 5, 1, 22, 0, 0);
    const inputs = { condition: (text: string) => text === "night|dusk", timeMs: () => now };
    element.advance(16, inputs);
    evaluator.request(element, "self");
    for (let i = 0; i < 400 && !element.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
    element.mesh();
    const [requests, builds] = [submitted, element.buildCount];
    // Bodies of more than one mesh were united once (the slider's bed and sled are single boxes).
    if (type.buildsByUnion === true && type !== SLIDER) expect(requests).toBeGreaterThan(0);
    for (let frame = 0; frame < 625; frame++) {
      now += 16;
      element.advance(16, inputs);
      evaluator.request(element, "self");
      element.mesh();
    }
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([submitted - requests, element.buildCount - builds]).toEqual([0, 0]);
  });
});
