// `ParamCanopy`: a canopy on pillars ("free", its roof of any style over
// its centre line) or against a wall ("lean_to": a mono roof rising to the
// wall at y = 0, one pillar row near the free eave, a fascia only there, and
// a wall plate under the roof at the wall), built by the shared canopy
// builder; the mesh is the union of its parts.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { CANOPY_DECLARATIONS, canopyOutline, canopyParts, sharedCanopyInput, pillarPositions, pillarRows, type CanopyInput, type CanopyRoof } from "./canopy_builder";
import { DARK_GREY, MID_GREY, outlineBands, rectangle } from "./plan_outlines";

export const CANOPY_TYPE = "ParamCanopy";
/** The lean-to's wall plate: 220 deep and 270 high under the roof. */
const WALL_PLATE_DEPTH = 220;
const WALL_PLATE_HEIGHT = 270;
const OUTLINE_WIDTH = 60;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("roofStyle", "Canopy", ["gable", "mono", "butterfly", "flat"], "gable"),
  CANOPY_DECLARATIONS.pillarStyle,
  declare.length("length", "Length", 36000, { min: 1000, max: 500000 }),
  declare.length("width", "Width", 3600, { min: 1000, max: 30000 }),
  declare.length("height", "Eaves height", 3200, { min: 2200, max: 12000 }),
  declare.length("rise", "Roof rise", 700, { min: 0, max: 6000 }),
  CANOPY_DECLARATIONS.pillarSpacing,
  CANOPY_DECLARATIONS.fascia,
  CANOPY_DECLARATIONS.roofMaterial,
  CANOPY_DECLARATIONS.pillarMaterial,
  CANOPY_DECLARATIONS.fasciaMaterial,
  CANOPY_DECLARATIONS.pillarDiameter,
  CANOPY_DECLARATIONS.roofThickness,
  CANOPY_DECLARATIONS.roofOverhang,
  CANOPY_DECLARATIONS.fasciaDepth,
];
/** The two kinds are told apart by their declaration lists. */
const FREE_DECLARATIONS = [...DECLARATIONS];
const LEAN_TO_DECLARATIONS = [...DECLARATIONS];

function isLeanTo(view: ParameterView): boolean {
  return view.declarations === LEAN_TO_DECLARATIONS;
}

/** The builder's input from the parameters. */
export function canopyInput(view: ParameterView): CanopyInput {
  const leanTo = isLeanTo(view);
  const width = Math.max(1, view.boundedFloat("width"));
  const roof: CanopyRoof = leanTo ? "mono" : (view.choice("roofStyle") as CanopyRoof);
  const fascia: (-1 | 1)[] = !view.bool("fascia") ? [] : leanTo ? [-1] : [-1, 1];
  return {
    length: Math.max(1, view.boundedFloat("length")),
    width,
    y0: leanTo ? -width / 2 : 0,
    base: 0,
    eaves: Math.max(1, view.boundedFloat("height")),
    rise: Math.max(0, view.boundedFloat("rise")),
    roof,
    rows: leanTo ? "front" : view.choice("pillarStyle") === "double" ? "double" : "single",
    ...sharedCanopyInput(view),
    fascia,
  };
}

function buildParts(view: ParameterView): TriMesh[] {
  const input = canopyInput(view);
  const parts = canopyParts(input);
  if (isLeanTo(view)) {
    const top = input.eaves + input.rise;
    const half = input.length / 2 + input.overhang;
    parts.push(boxFromRanges(-half, half, -WALL_PLATE_DEPTH, 0, top - WALL_PLATE_HEIGHT, top, input.pillarMaterial));
  }
  return parts;
}

const handlesFor = (y: string): ParameterHandle[] => [
  parameterHandle(2, ["length/2", y, "height"], [["length", "2*x"]]),
  parameterHandle(1, ["-length/4", y, "height"], [["height", "z"]]),
];

const FREE_HANDLES: readonly ParameterHandle[] = [...handlesFor("0"), parameterHandle(3, ["length/4", "width/2", "height"], [["width", "2*y"]])];
const RISE_HANDLE = parameterHandle(1, ["0", "0", "height+rise"], [["rise", "z-height"]]);
const LEAN_TO_HANDLES: readonly ParameterHandle[] = [...handlesFor("-width/2"), parameterHandle(3, ["length/4", "-width", "height"], [["width", "-y"]]), RISE_HANDLE];

function handles(view: ParameterView): readonly ParameterHandle[] {
  if (isLeanTo(view)) return LEAN_TO_HANDLES;
  return view.choice("roofStyle") === "flat" ? FREE_HANDLES : [...FREE_HANDLES, RISE_HANDLE];
}

function isParameterShown(name: string, view: ParameterView): boolean {
  switch (name) {
    case "roofStyle":
    case "pillarStyle":
      return !isLeanTo(view);
    case "fasciaMaterial":
    case "fasciaDepth":
      return view.bool("fascia");
    default:
      return true;
  }
}

/** The roof outline with its overhang (drawn 60 wide) and a square per pillar. */
export function canopyPlanShapes(input: CanopyInput): PlanShape[] {
  const [x0, y0, x1, y1] = canopyOutline(input);
  const shapes: PlanShape[] = outlineBands(x0, y0, x1, y1, OUTLINE_WIDTH).map((points) => ({ points, color: DARK_GREY }));
  const half = Math.max(60, input.pillarRadius);
  for (const y of pillarRows(input)) {
    for (const x of pillarPositions(input.length, input.pillarSpacing)) {
      shapes.push({ points: rectangle(x - half, y - half, x + half, y + half), color: MID_GREY });
    }
  }
  return shapes;
}

/** Mirrored across its own middle, x -> -x. */
const mirrorX = (): Mat4 => scaleMatrix(-1, 1, 1);

export const CANOPY: ParametricType = {
  typeName: CANOPY_TYPE,
  kinds: [
    { id: "free", label: "Canopy on pillars", declarations: FREE_DECLARATIONS },
    { id: "lean_to", label: "Lean-to canopy", declarations: LEAN_TO_DECLARATIONS },
  ],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  handles,
  isParameterShown,
  planShapes: (view) => canopyPlanShapes(canopyInput(view)),
  linkPoints: (view) => [{ id: "canopy-foot", kind: 7, name: "foot", position: new Vec3(0, canopyInput(view).y0, 0), direction: new Vec3(0, 0, -1) }],
  mirrorFix: mirrorX,
};
