// The conversions of older plans' scenery elements into their parametric
// successors, handed to the plan document as its `fromLegacyElement` hook:
// a `Pole` (sizes in model millimetres) becomes a plain `PropPole`, a
// `BillboardTree` a billboard `PropTree` and a generated `Building` a
// `PropBuilding`, all at the plan's scale. Other elements are answered
// unchanged. The version-4 export's `toLegacyElement` hook turns them back.
import { BillboardTree } from "../../document/elements/billboard_tree";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import { TriElement } from "../../document/elements/tri_element";
import { newMaterialData, type MaterialData } from "../../document/properties/material_value";
import { formatNumber } from "../../document/syntax/attribute_texts";
import { Vec2 } from "../../platform/core/vec2";
import { ParametricObject } from "../framework/parametric_object";
import { elementInPlaceOf, legacyNumber, successorOf } from "./legacy_common";
import { POLE_TYPE } from "../trackside/pole";
import { BUILDING_TYPE } from "./building";
import { buildingFromLegacy, LEGACY_BUILDING_TYPE, legacyBuildingOf } from "./legacy_building";
import { TREE_TYPE } from "./tree";

export const LEGACY_POLE_TYPE = "Pole";
const MID_GREY = { r: 0.5, g: 0.5, b: 0.5, a: 1 };

function greyWithTexture(texture: string | undefined): MaterialData {
  return { ...newMaterialData(), color: { ...MID_GREY }, texture: texture === "" ? undefined : texture };
}

/** The `PropPole` of kind "simple_pole" an old `Pole` becomes at plan scale `scale`; none when the registry makes no such element. */
export function poleFromLegacy(pole: PlanElement, scale: number, registry: ElementRegistry): ParametricObject | undefined {
  const made = successorOf(POLE_TYPE, "simple_pole", pole, registry);
  if (made === undefined) return undefined;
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
  const made = successorOf(TREE_TYPE, "billboard_tree", tree, registry);
  if (made === undefined) return undefined;
  const color = tree.fillColor ?? tree.lineColor;
  if (color !== undefined) made.parameters.set("color", "color", { ...color });
  made.parameters.set("height", "f", tree.h * scale);
  made.parameters.set("radius", "f", tree.r * scale);
  made.parameters.set("segments", "i", Math.round(tree.seg));
  if (tree.texture !== "") made.parameters.set("texture", "texture", tree.texture);
  return made;
}

/** The plan document's `fromLegacyElement` hook over the registry: old poles become masts, old trees billboard trees, old generated buildings buildings; anything else stays as it is. */
export function legacyObjectConversion(registry: ElementRegistry): (element: PlanElement, scale: number) => PlanElement {
  return (element, scale) => {
    if (element.type === LEGACY_POLE_TYPE) return poleFromLegacy(element, scale, registry) ?? element;
    if (element instanceof BillboardTree) return treeFromLegacy(element, scale, registry) ?? element;
    if (element.type === LEGACY_BUILDING_TYPE) return buildingFromLegacy(element, scale, registry) ?? element;
    return element;
  };
}

const materialTexture = (element: ParametricObject, name: string) => (element.parameters.get(name, "material") as MaterialData | undefined)?.texture ?? "";

/** The old `Pole` of a plain mast at plan scale `scale`: its sizes divided by the scale, double and the three textures. */
export function legacyPoleOf(mast: ParametricObject, scale: number, registry: ElementRegistry): PlanElement {
  const view = mast.view();
  const pole = elementInPlaceOf(LEGACY_POLE_TYPE, mast, registry);
  const sizes = { height: "height", pw: "poleWidth", socketheight: "socketHeight", socketwidth: "socketWidth", boom: "boomLength", bw: "boomWidth" };
  for (const [attribute, parameter] of Object.entries(sizes)) pole.setAttribute(attribute, formatNumber(view.float(parameter) / scale));
  pole.setAttribute("double", view.bool("isDouble") ? "true" : "false");
  const textures = { htex: "poleMaterial", stex: "socketMaterial", btex: "boomMaterial" };
  for (const [attribute, parameter] of Object.entries(textures)) {
    const texture = materialTexture(mast, parameter);
    if (texture !== "") pole.setAttribute(attribute, texture);
  }
  return pole;
}

/** The old `BillboardTree` of a billboard tree at plan scale `scale`: height and radius divided by the scale, segments, colour and texture. */
export function legacyTreeOf(tree: ParametricObject, scale: number, registry: ElementRegistry): PlanElement {
  const view = tree.view();
  const made = elementInPlaceOf("BillboardTree", tree, registry);
  if (!(made instanceof BillboardTree)) return made;
  made.h = view.float("height") / scale;
  made.r = view.float("radius") / scale;
  made.seg = view.int("segments");
  made.fillColor = { ...view.color("color") };
  made.texture = view.texture("texture");
  return made;
}

/**
 * A `Group` of `Tri` elements in the element's place: one per triangle of its
 * 3-D drawing (the mesh it draws now) in its material's colour, textured with
 * the corners' texture coordinates when all three corners share one textured material.
 */
export function legacyTrianglesOf(element: ParametricObject, registry: ElementRegistry): PlanElement {
  const group = elementInPlaceOf("Group", element, registry);
  const mesh = element.mesh();
  const corners = mesh.readTriangles();
  const tris: PlanElement[] = [];
  for (let triangle = 0; triangle < mesh.triangleCount; triangle++) {
    const tri = registry.create("Tri", element.context);
    if (!(tri instanceof TriElement)) continue;
    const indices = [corners[triangle * 3]!, corners[triangle * 3 + 1]!, corners[triangle * 3 + 2]!] as const;
    tri.corners = [mesh.position(indices[0]), mesh.position(indices[1]), mesh.position(indices[2])];
    const material = mesh.materials.get(mesh.triangleMaterial(triangle));
    if (material !== undefined) tri.lineColor = { ...material.color };
    const shared = indices.every((index) => mesh.vertexMaterial(index) === mesh.vertexMaterial(indices[0]));
    if (shared && material?.texture !== undefined && material.texture !== "") {
      tri.texture = material.texture;
      tri.uvs = [mesh.uv(indices[0]) ?? new Vec2(), mesh.uv(indices[1]) ?? new Vec2(), mesh.uv(indices[2]) ?? new Vec2()];
    }
    tris.push(tri);
  }
  group.addChildren(tris);
  return group;
}

/**
 * The version-4 export's `toLegacyElement` hook over the registry: buildings,
 * billboard trees and plain masts become their old elements at plan scale,
 * other trees and masts groups of triangles; anything else is answered unchanged.
 */
export function legacyObjectExport(registry: ElementRegistry): (element: PlanElement, scale: number) => PlanElement {
  return (element, scale) => {
    if (!(element instanceof ParametricObject)) return element;
    if (element.type === BUILDING_TYPE) return legacyBuildingOf(element, scale, registry);
    if (element.type === TREE_TYPE && element.currentKind().id === "billboard_tree") return legacyTreeOf(element, scale, registry);
    if (element.type === POLE_TYPE && element.currentKind().id === "simple_pole") return legacyPoleOf(element, scale, registry);
    if (element.type === TREE_TYPE || element.type === POLE_TYPE) return legacyTrianglesOf(element, registry);
    return element;
  };
}
