// The conversions of older plans' scenery elements into their parametric
// successors, handed to the plan document as its `fromLegacyElement` hook:
// a `Pole` (sizes in model millimetres) becomes a plain `PropPole` and a
// `BillboardTree` a billboard `PropTree`, both at the plan's scale. Other
// elements are answered unchanged.
import { BillboardTree } from "../../document/elements/billboard_tree";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { newMaterialData, type MaterialData } from "../../document/properties/material_value";
import { ParametricObject } from "../framework/parametric_object";
import { POLE_TYPE } from "../trackside/pole";
import { TREE_TYPE } from "./tree";

export const LEGACY_POLE_TYPE = "Pole";
/** What a number of an old pole reads as when it does not parse. */
const UNREADABLE = 3;
const MID_GREY = { r: 0.5, g: 0.5, b: 0.5, a: 1 };

/** A number attribute of an old element: its default when absent, 3 when it does not parse. */
export function legacyNumber(element: PlanElement, name: string, absent = UNREADABLE): number {
  const text = element.getAttribute(name);
  if (text === undefined) return absent;
  const value = Number(text.trim());
  return text.trim() !== "" && Number.isFinite(value) ? value : UNREADABLE;
}

function greyWithTexture(texture: string | undefined): MaterialData {
  return { ...newMaterialData(), color: { ...MID_GREY }, texture: texture === "" ? undefined : texture };
}

/** The `PropPole` of kind "simple_pole" an old `Pole` becomes at plan scale `scale`; none when the registry makes no such element. */
export function poleFromLegacy(pole: PlanElement, scale: number, registry: ElementRegistry): ParametricObject | undefined {
  const made = registry.create(POLE_TYPE, pole.context);
  if (!(made instanceof ParametricObject)) return undefined;
  made.id = pole.id;
  made.setKind("simple_pole");
  if (pole instanceof PositionedElement) {
    made.layer = pole.layer;
    made.setPoseParts(pole.pose);
  }
  const length = (parameter: string, attribute: string, absent?: number) => made.parameters.set(parameter, "f", legacyNumber(pole, attribute, absent) * scale);
  length("height", "height");
  length("poleWidth", "pw", 7);
  length("socketHeight", "socketheight");
  length("socketWidth", "socketwidth");
  length("boomLength", "boom");
  length("boomWidth", "bw", 7);
  made.parameters.set("isDouble", "b", pole.getAttribute("double") === "true");
  made.parameters.set("poleMaterial", "material", greyWithTexture(pole.getAttribute("htex")));
  made.parameters.set("socketMaterial", "material", greyWithTexture(pole.getAttribute("stex")));
  made.parameters.set("boomMaterial", "material", greyWithTexture(pole.getAttribute("btex")));
  return made;
}

/** The billboard `PropTree` an old `BillboardTree` becomes at plan scale `scale`; none when the registry makes no such element. */
export function treeFromLegacy(tree: BillboardTree, scale: number, registry: ElementRegistry): ParametricObject | undefined {
  const made = registry.create(TREE_TYPE, tree.context);
  if (!(made instanceof ParametricObject)) return undefined;
  made.id = tree.id;
  made.setKind("billboard_tree");
  made.layer = tree.layer;
  made.setPoseParts(tree.pose);
  const color = tree.fillColor ?? tree.lineColor;
  if (color !== undefined) made.parameters.set("color", "color", { ...color });
  made.parameters.set("height", "f", tree.h * scale);
  made.parameters.set("radius", "f", tree.r * scale);
  made.parameters.set("segments", "i", Math.round(tree.seg));
  if (tree.texture !== "") made.parameters.set("texture", "texture", tree.texture);
  return made;
}

/** The plan document's `fromLegacyElement` hook over the registry: old poles become masts, old trees billboard trees; anything else stays as it is. */
export function legacyObjectConversion(registry: ElementRegistry): (element: PlanElement, scale: number) => PlanElement {
  return (element, scale) => {
    if (element.type === LEGACY_POLE_TYPE) return poleFromLegacy(element, scale, registry) ?? element;
    if (element instanceof BillboardTree) return treeFromLegacy(element, scale, registry) ?? element;
    return element;
  };
}
