// `ParamTelescope`: a telescopic stick of nested polygonal tubes printed
// collapsed in one piece, in the printed object's own millimetres; its
// mesh is its stages and print aids side by side (no union).
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { DARK_GREY, MID_GREY, type Point2 } from "./plan_outlines";
import { stageApothem, telescopeOf, telescopeParts, type PrintAid, type Telescope } from "./telescope_body";

export const TELESCOPE_TYPE = "ParamTelescope";

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("width", "Width across flats", 16, { min: 4, max: 200, step: 0.5 }),
  declare.length("length", "Collapsed length", 60, { min: 10, max: 400, step: 1 }),
  declare.int("stages", "Stages", 4, { min: 2, max: 8 }),
  declare.int("sides", "Facets", 6, { min: 3, max: 64 }),
  declare.length("wall", "Wall thickness", 0.8, { min: 0.4, max: 5, step: 0.1 }),
  declare.length("clearance", "Side clearance", 0.25, { min: 0.05, max: 1, step: 0.05 }),
  declare.length("stop", "Catch depth", 0.7, { min: 0.2, max: 3, step: 0.1 }),
  declare.choice("filler", "Print aid", ["dots", "soluble", "none"], "dots"),
  declare.int("dotCount", "Tacks per stage", 3, { min: 1, max: 24, details: true }),
  declare.length("dotDiameter", "Tack diameter", 0.6, { min: 0.2, max: 3, step: 0.1, details: true }),
  declare.length("layerGap", "Layer gap", 0.2, { min: 0.05, max: 1, step: 0.05, details: true }),
  declare.length("base", "Floor thickness", 1.2, { min: 0.4, max: 10, step: 0.2, details: true }),
  declare.length("flangeHeight", "Flange height", 1.5, { min: 0.4, max: 10, step: 0.2, details: true }),
  declare.length("lipHeight", "Collar height", 1.5, { min: 0.4, max: 10, step: 0.2, details: true }),
  declare.material("material", "Material", "plastic_white"),
  declare.material("fillerMaterial", "Filler material", "plastic_black"),
];

export function telescopeOfView(view: ParameterView): Telescope {
  return telescopeOf({
    width: view.boundedFloat("width"),
    length: view.boundedFloat("length"),
    stages: view.boundedInt("stages"),
    sides: view.boundedInt("sides"),
    wall: view.boundedFloat("wall"),
    clearance: view.boundedFloat("clearance"),
    stop: view.boundedFloat("stop"),
    aid: view.choice("filler") as PrintAid,
    dotCount: view.boundedInt("dotCount"),
    dotDiameter: view.boundedFloat("dotDiameter"),
    layerGap: view.boundedFloat("layerGap"),
    base: view.boundedFloat("base"),
    flangeHeight: view.boundedFloat("flangeHeight"),
    lipHeight: view.boundedFloat("lipHeight"),
    material: view.material("material"),
    filler: view.material("fillerMaterial"),
  });
}

const HANDLES: readonly ParameterHandle[] = [
  { axisSet: 2, position: (v) => new Vec3(v.boundedFloat("width") / 2, 0, 0), assignments: (v, p) => void v.setFloat("width", 2 * p.x) },
  { axisSet: 1, position: (v) => new Vec3(0, 0, v.boundedFloat("length")), assignments: (v, p) => void v.setFloat("length", p.z) },
];

function isParameterShown(name: string, view: ParameterView): boolean {
  switch (name) {
    case "dotCount":
    case "dotDiameter":
      return view.choice("filler") === "dots";
    case "fillerMaterial":
      return view.choice("filler") === "soluble";
    default:
      return true;
  }
}

/** The polygon of n sides with its flats at the apothem, corners at angles 360 k / n. */
function polygon(n: number, apothem: number): Point2[] {
  const r = apothem / Math.cos(Math.PI / n);
  return Array.from({ length: n }, (_, k) => ({ x: r * Math.cos((2 * Math.PI * k) / n), y: r * Math.sin((2 * Math.PI * k) / n) }));
}

function planShapes(view: ParameterView): PlanShape[] {
  const t = telescopeOfView(view);
  return [
    { points: polygon(t.n, t.A), color: DARK_GREY },
    { points: polygon(t.n, stageApothem(t, t.N - 1)), color: MID_GREY },
  ];
}

/** The reflection across the vertical plane through the axis at 180 / sides degrees from +x, a symmetry plane of the polygon. */
function mirrorFix(view: ParameterView): Mat4 {
  const angle = (2 * Math.PI) / telescopeOfView(view).n;
  const [c, s] = [Math.cos(angle), Math.sin(angle)];
  return Mat4.fromRows([
    [c, s, 0, 0],
    [s, -c, 0, 0],
    [0, 0, 1, 0],
    [0, 0, 0, 1],
  ]);
}

export const TELESCOPE: ParametricType = {
  typeName: TELESCOPE_TYPE,
  kinds: [{ id: "telescope", label: "Telescopic stick", declarations: DECLARATIONS }],
  solid: true,
  host: true,
  mountMode: "any",
  planUnits: true,
  buildParts: (view) => telescopeParts(telescopeOfView(view)),
  handles: () => HANDLES,
  isParameterShown,
  planShapes,
  mirrorFix,
};
