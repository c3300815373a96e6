// @vitest-environment happy-dom
// The plan setting registry: a setting's value is the stored property of its
// name and type, else its default; the follower hands the values over at
// start, after changes of the plan (undo included) and when asked, each again
// only when it changed. In the frame, the plan's smallest curve radius marks
// reshaped pieces bent tighter.
import { afterAll, describe, expect, it } from "vitest";
import { PlanModel } from "../../document/plan/plan_model";
import { Properties } from "../../document/plan/properties";
import type { RenderGroup } from "../../render/scene/render_object";
import { RefExt } from "../../track/placed/ref_ext";
import { railOf } from "../../track/testing/track_registry";
import type { ApplicationFrame } from "./application_frame";
import { h0Frame, retireFrames } from "../testing/frame_fixture";
import { H0 } from "../testing/track_fixture";
import { planSettingRegistry, settingValue, MIN_TRACK_RADIUS_SETTING } from "./plan_settings";

afterAll(retireFrames);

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


/** Whether the drawing holds the red band of a curve tighter than allowed. */
function marked(drawing: RenderGroup): boolean {
  return drawing.meshes().some((mesh) => {
    for (let v = 0; v < mesh.vertexCount; v++) if (Math.abs(mesh.colors[v * 4]! - 0.9) < 1e-6 && mesh.colors[v * 4 + 1]! < 0.1) return true;
    return false;
  });
}

describe("plan settings in the frame", () => {
  it("a flex piece bent to 300 mm is marked while the plan's smallest radius is larger, and not once it is set lower", async () => {
    const shown = await h0Frame();
    const { editor } = shown;
    const properties = editor.model.properties();
    properties.set("scale", "f", 87);
    shown.planSettingValues.handOver();
    const piece = new RefExt();
    piece.id = "flex";
    piece.moduleName = H0;
    piece.railName = "QH 2901 Flexible track 690 mm";
    piece.setModifiedRail(
      railOf(
        '<Rail name="bent" kind="flex"><Path name="p0" a="c0" b="c1"><CSeg rad="300" arc="40" track="true"/></Path>' +
          '<Connector name="c0" dir="-1,0,0"/><Connector name="c1" pos="192.836,0,70.187" dir="0.766,0,0.643"/></Rail>',
      ),
    );
    editor.addElements(undefined, [piece]);
    const drawing = () => editor.kinds.of(piece).drawing(editor.findElement("flex") as RefExt, "normal") as RenderGroup;
    expect(editor.contextValue("minTrackRadius")).toBeCloseTo(762);
    expect(marked(drawing())).toBe(true);
    editor.rebuildScene();
    const drawn = editor.findElement("flex") as RefExt;
    expect(drawn.caches.drawing2d).toBeDefined();
    const lowered = properties.clone() as Properties;
    lowered.set("minTrackRadius", "f", 250);
    editor.model.inChangeGroup(() => editor.model.replace(lowered.id, lowered));
    expect(editor.contextValue("minTrackRadius")).toBe(250);
    // The piece itself did not change: its kept drawing is dropped, to be drawn with the new radius.
    expect(drawn.caches.drawing2d).toBeUndefined();
    expect(marked(drawing())).toBe(false);
  });
});
