import { describe, expect, it } from "vitest";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { MaterialData } from "../../document/properties/material_value";
import { PlanDocument, readPlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { registerPlanTypes } from "../../document/plan/plan_types";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { ParametricObject } from "../framework/parametric_object";
import { legacyObjectConversion } from "./legacy_objects";
import { registerParametricTypes } from "./register_types";

const registry = new ElementRegistry();
registerElementTypes(registry);
registerPlanTypes(registry);
registerParametricTypes(registry);

function open(text: string): PlanDocument {
  const plan = new PlanDocument(new PlanModel(), { registry, fromLegacyElement: legacyObjectConversion(registry) });
  readPlanDocument(readDocumentText(text)!, plan);
  return plan;
}

const scaleProperty = (scale: string) => `<PlanProperties><Scale defaultScale="${scale}"/></PlanProperties>`;

describe("legacy poles", () => {
  it.each([
    ["a pole of height 100 at the default scale 87 is 8700 high", "", 'height="100"', { height: 8700 }],
    ["scale 1:160 multiplies every size", scaleProperty("1:160"), 'height="10" pw="2" socketheight="1" socketwidth="4" boom="30" bw="1"', { height: 1600, poleWidth: 320, socketHeight: 160, socketWidth: 640, boomLength: 4800, boomWidth: 160 }],
    ["absent widths read 7, other absent or unparsable numbers 3", "", 'height="tall" boom=""', { height: 261, poleWidth: 609, boomWidth: 609, socketHeight: 261, socketWidth: 261, boomLength: 261 }],
  ])("%s", (_name, properties, attributes, sizes) => {
    const plan = open(`<Plan version="4">${properties}<Pole name="7" layer="rails" pos="100,0,200" ${attributes}/></Plan>`);
    const mast = plan.model.elements.find((element) => element.type === "PropPole") as ParametricObject;
    expect(mast).toBeInstanceOf(ParametricObject);
    expect([mast.id, mast.kind, mast.layer]).toEqual(["7", "simple_pole", "rails"]);
    for (const [name, value] of Object.entries(sizes)) expect([name, mast.view().float(name)]).toEqual([name, value]);
    expect(mast.view().bool("isDouble")).toBe(false);
  });

  it("keeps the pose, takes double and the three textures on plain mid-grey materials", () => {
    const plan = open('<Plan version="4"><Group name="1"><Pole name="2" pos="10,20,30" height="80" double="true" htex="steel" stex="concrete" btex="rust"/></Group></Plan>');
    const mast = plan.model.elements[0]!.children![0] as ParametricObject;
    expect(mast.type).toBe("PropPole");
    expect((mast as PositionedElement).pose.position).toMatchObject({ x: 10, y: 30, z: 20 });
    expect(mast.view().bool("isDouble")).toBe(true);
    const textures = ["poleMaterial", "socketMaterial", "boomMaterial"].map((name) => mast.parameters.get(name, "material") as MaterialData);
    expect(textures.map((material) => material.texture)).toEqual(["steel", "concrete", "rust"]);
    expect(textures.map((material) => material.color)).toEqual(Array(3).fill({ r: 0.5, g: 0.5, b: 0.5, a: 1 }));
  });

  it("a plan of the current version keeps a Pole as it is", () => {
    const plan = open('<Plan version="5"><Pole id="3" height="100"/></Plan>');
    expect(plan.model.elements.map((element) => element.type)).toEqual(["Pole"]);
  });
});

describe("legacy billboard trees", () => {
  it.each([
    ["h 10 at scale 1:160 is 1600 high", scaleProperty("1:160"), 'h="10" r="2" seg="4" tex="oak"', { height: 1600, radius: 320 }, 4, "oak"],
    ["absent sizes read h 350, r 50, seg 3", "", "", { height: 350 * 87, radius: 50 * 87 }, 3, ""],
  ])("%s", (_name, properties, attributes, sizes, segments, texture) => {
    const plan = open(`<Plan version="4">${properties}<BillboardTree name="5" fillcolor="00ff00" ${attributes}/></Plan>`);
    const tree = plan.model.elements.find((element) => element.type === "PropTree") as ParametricObject;
    expect([tree.id, tree.kind]).toEqual(["5", "billboard_tree"]);
    const view = tree.view();
    expect([view.float("height"), view.float("radius"), view.int("segments"), view.texture("texture")]).toEqual([sizes.height, sizes.radius, segments, texture]);
    expect(view.color("color")).toEqual({ r: 0, g: 1, b: 0, a: 1 });
  });
});
