// `ParamPlatform`: a railway platform beside the track ("side": its track
// edge on y = 0, the platform on the positive side) or between two tracks
// ("island", centred on y = 0): a wall block, coping strips along the track
// edges, paving between them, ramps at both ends and an optional canopy
// from the shared canopy builder ("mono" on an island becomes "gable").
// The mesh is the union of its parts.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { CANOPY_DECLARATIONS, canopyParts, sharedCanopyInput, type CanopyInput, type CanopyRoof } from "./canopy_builder";
import { canopyPlanShapes } from "./canopy";
import { DARK_GREY, MID_GREY, outlineBands, rectangle } from "./plan_outlines";

export const PLATFORM_TYPE = "ParamPlatform";
/** Coping and paving are 30 thick. */
const TOP_LAYER = 30;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("canopyStyle", "Canopy", ["gable", "mono", "butterfly", "none"], "gable"),
  CANOPY_DECLARATIONS.pillarStyle,
  declare.length("length", "Length", 60000, { min: 2000, max: 500000 }),
  declare.length("width", "Width", 4000, { min: 1000, max: 30000 }),
  declare.length("platformHeight", "Height above rail", 550, { min: 50, max: 2000 }),
  declare.length("rampLength", "Ramp length", 4000, { min: 0, max: 30000 }),
  declare.length("canopyLength", "Canopy length", 36000, { min: 1000, max: 500000 }),
  declare.length("canopyWidth", "Canopy width", 3600, { min: 1000, max: 30000 }),
  declare.length("canopyHeight", "Eaves height", 3200, { min: 2200, max: 8000 }),
  declare.length("roofRise", "Roof rise", 700, { min: 100, max: 4000 }),
  declare.length("canopyOffset", "Canopy offset", 2000, { min: 0, max: 30000 }),
  CANOPY_DECLARATIONS.pillarSpacing,
  CANOPY_DECLARATIONS.fascia,
  declare.material("surfaceMaterial", "Paving", "asphalt_worn"),
  declare.material("copingMaterial", "Coping", "concrete_precast"),
  declare.material("wallMaterial", "Wall material", "brick_engineering"),
  CANOPY_DECLARATIONS.roofMaterial,
  CANOPY_DECLARATIONS.pillarMaterial,
  CANOPY_DECLARATIONS.fasciaMaterial,
  declare.length("copingWidth", "Coping width", 400, { min: 100, max: 2000, details: true }),
  CANOPY_DECLARATIONS.pillarDiameter,
  CANOPY_DECLARATIONS.roofThickness,
  CANOPY_DECLARATIONS.roofOverhang,
  CANOPY_DECLARATIONS.fasciaDepth,
];
const SIDE_DECLARATIONS = [...DECLARATIONS];
const ISLAND_DECLARATIONS = [...DECLARATIONS];

const CANOPY_PARAMETERS = new Set(["pillarStyle", "canopyLength", "canopyWidth", "canopyHeight", "roofRise", "canopyOffset", "pillarSpacing", "fascia", "roofMaterial", "pillarMaterial", "fasciaMaterial", "pillarDiameter", "roofThickness", "roofOverhang", "fasciaDepth"]);

function isIsland(view: ParameterView): boolean {
  return view.declarations === ISLAND_DECLARATIONS;
}

interface Body {
  length: number;
  width: number;
  height: number;
  /** The platform's extent across: track edge(s) at y0 (side) or both ends (island). */
  y0: number;
  y1: number;
  coping: number;
  ramp: number;
}

function bodyOf(view: ParameterView): Body {
  const width = Math.max(1, view.boundedFloat("width"));
  const island = isIsland(view);
  return {
    length: Math.max(1, view.boundedFloat("length")),
    width,
    height: Math.max(TOP_LAYER + 1, view.boundedFloat("platformHeight")),
    y0: island ? -width / 2 : 0,
    y1: island ? width / 2 : width,
    coping: Math.min(Math.max(1, view.boundedFloat("copingWidth")), width / 2),
    ramp: Math.max(0, view.boundedFloat("rampLength")),
  };
}

/** The canopy's builder input, or none without a canopy. */
export function platformCanopy(view: ParameterView): CanopyInput | undefined {
  const style = view.choice("canopyStyle");
  if (style === "none") return undefined;
  const body = bodyOf(view);
  const island = isIsland(view);
  const overhang = Math.max(0, view.boundedFloat("roofOverhang"));
  const roof: CanopyRoof = island && style === "mono" ? "gable" : (style as CanopyRoof);
  return {
    length: Math.min(Math.max(1, view.boundedFloat("canopyLength")), body.length),
    width: Math.min(Math.max(1, view.boundedFloat("canopyWidth")), body.width + 2 * overhang),
    y0: island ? 0 : Math.min(Math.max(0, view.boundedFloat("canopyOffset")), body.width),
    base: body.height,
    eaves: body.height + Math.max(1, view.boundedFloat("canopyHeight")),
    rise: Math.max(1, view.boundedFloat("roofRise")),
    roof,
    rows: view.choice("pillarStyle") === "double" ? "double" : "single",
    ...sharedCanopyInput(view),
    fascia: view.bool("fascia") ? [-1, 1] : [],
  };
}

/** The coping strips' y ranges along the track edge(s). */
function copingStrips(body: Body, island: boolean): [number, number][] {
  const strips: [number, number][] = [[body.y0, body.y0 + body.coping]];
  if (island) strips.push([body.y1 - body.coping, body.y1]);
  return strips;
}

function buildParts(view: ParameterView): TriMesh[] {
  const body = bodyOf(view);
  const island = isIsland(view);
  const wall = view.material("wallMaterial");
  const x0 = -body.length / 2;
  const x1 = body.length / 2;
  const top = body.height;
  const parts = [boxFromRanges(x0, x1, body.y0, body.y1, 0, top - TOP_LAYER, wall)];
  const strips = copingStrips(body, island);
  for (const [a, b] of strips) parts.push(boxFromRanges(x0, x1, a, b, top - TOP_LAYER, top, view.material("copingMaterial")));
  const pavingFrom = body.y0 + body.coping;
  const pavingTo = island ? body.y1 - body.coping : body.y1;
  if (pavingTo > pavingFrom) parts.push(boxFromRanges(x0, x1, pavingFrom, pavingTo, top - TOP_LAYER, top, view.material("surfaceMaterial")));
  if (body.ramp > 0) {
    for (const end of [-1, 1]) {
      const at = end * x1;
      const section = [new Vec3(at, body.y0, 0), new Vec3(at + end * body.ramp, body.y0, 0), new Vec3(at, body.y0, top)];
      parts.push(prism(section, [], body.width, new Vec3(0, 1, 0), wall));
    }
  }
  const canopy = platformCanopy(view);
  if (canopy !== undefined) parts.push(...canopyParts(canopy));
  return parts;
}

function handles(view: ParameterView): readonly ParameterHandle[] {
  const island = isIsland(view);
  const edge = island ? "width/2" : "width";
  const list = [
    parameterHandle(2, ["length/2", edge, "platformHeight"], [["length", "2*x"]]),
    parameterHandle(3, ["0", edge, "platformHeight"], [["width", island ? "2*y" : "y"]]),
    parameterHandle(1, ["length/2", "0", "platformHeight"], [["platformHeight", "z"]]),
    parameterHandle(2, ["length/2+rampLength", island ? "-width/2" : "0", "0"], [["rampLength", "x-length/2"]]),
  ];
  if (view.choice("canopyStyle") === "none") return list;
  const centre = island ? "0" : "canopyOffset";
  return [
    ...list,
    parameterHandle(2, ["canopyLength/2", centre, "platformHeight+canopyHeight"], [["canopyLength", "2*x"]]),
    parameterHandle(1, ["-canopyLength/4", centre, "platformHeight+canopyHeight"], [["canopyHeight", "z-platformHeight"]]),
    parameterHandle(3, ["0", `${centre}+canopyWidth/2`, "platformHeight+canopyHeight"], [["canopyWidth", island ? "2*y" : "2*(y-canopyOffset)"]]),
  ];
}

function isParameterShown(name: string, view: ParameterView): boolean {
  if (name === "canopyOffset") return !isIsland(view) && view.choice("canopyStyle") !== "none";
  if (CANOPY_PARAMETERS.has(name)) return view.choice("canopyStyle") !== "none" && (name !== "fasciaMaterial" && name !== "fasciaDepth" ? true : view.bool("fascia"));
  return true;
}

/** The footprint with its ramps, the coping strips, and the canopy outline. */
function planShapes(view: ParameterView): PlanShape[] {
  const body = bodyOf(view);
  const x1 = body.length / 2 + body.ramp;
  const shapes: PlanShape[] = [{ points: rectangle(-x1, body.y0, x1, body.y1), color: MID_GREY }];
  for (const [a, b] of copingStrips(body, isIsland(view))) shapes.push({ points: rectangle(-body.length / 2, a, body.length / 2, b), color: DARK_GREY });
  const canopy = platformCanopy(view);
  if (canopy !== undefined) shapes.push(...canopyPlanShapes(canopy).filter((shape) => shape.color === DARK_GREY));
  return shapes;
}

export const PLATFORM: ParametricType = {
  typeName: PLATFORM_TYPE,
  kinds: [
    { id: "side", label: "Side platform", declarations: SIDE_DECLARATIONS },
    { id: "island", label: "Island platform", declarations: ISLAND_DECLARATIONS },
  ],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  handles,
  isParameterShown,
  planShapes,
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
