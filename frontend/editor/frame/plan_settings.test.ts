// The plan setting registry: a setting's value is the stored property of its
// name and type, else its default; the follower hands the values over at
// start, after changes of the plan (undo included) and when asked, each again
// only when it changed.
import { describe, expect, it } from "vitest";
import { PlanModel } from "../../document/plan/plan_model";
import { Properties } from "../../document/plan/properties";
import { planSettingRegistry, settingValue, MIN_TRACK_RADIUS_SETTING } from "./plan_settings";

function scaled(scale: number, radius?: number | string): Properties {
  const properties = new Properties();
  properties.set("scale", "f", scale);
  if (typeof radius === "number") properties.set("minTrackRadius", "f", radius);
  if (typeof radius === "string") properties.set("minTrackRadius", "s", radius);
  return properties;
}

describe("plan settings", () => {
  it.each([
    ["a plan without a radius at 1:87", scaled(87), 762],
    ["a plan without a radius at 1:160", scaled(160), 66294 / 160],
    ["a plan without a scale", scaled(0), 762],
    ["a stored radius", scaled(87, 500), 500],
    ["a stored radius of another type", scaled(87, "500"), 762],
  ])("reads %s", (_name, properties, value) => {
    expect(settingValue(properties, MIN_TRACK_RADIUS_SETTING)).toBeCloseTo(value);
  });

  it("hands the values to the receiver at start, on changes and undo, and once more only when they changed", () => {
    const model = new PlanModel();
    const properties = model.properties();
    properties.set("scale", "f", 87);
    model.resetHistory(true);
    const received: [string, unknown][] = [];
    let redraws = 0;
    const follower = planSettingRegistry().follow(model, (name, value) => received.push([name, value]), () => redraws++);
    expect(received).toEqual([["minTrackRadius", 762]]);
    const copy = properties.clone() as Properties;
    copy.set("scale", "f", 160);
    model.inChangeGroup(() => model.replace(copy.id, copy));
    expect(received.at(-1)![1]).toBeCloseTo(414.3, 1);
    const label = copy.clone() as Properties;
    label.set("author", "s", "Ann");
    model.inChangeGroup(() => model.replace(label.id, label));
    expect([received.length, redraws]).toEqual([2, 1]);
    model.undo();
    model.undo();
    expect([received.at(-1), redraws]).toEqual([["minTrackRadius", 762], 2]);
    // Set outside the history, as a new plan's scale is: handed over when asked.
    model.properties().set("minTrackRadius", "f", 300);
    follower.handOver();
    expect(received.at(-1)).toEqual(["minTrackRadius", 300]);
    follower.stop();
    model.inChangeGroup(() => model.replace(copy.id, copy));
    expect(received).toHaveLength(4);
  });
});
