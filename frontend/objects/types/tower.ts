// `ParamTower`: a free-standing tower over 0..sizeX by 0..sizeY with its
// roof (spire, parapet or none), string course, blind dials and a door in
// its front face (y = 0); the mesh is the union of its parts.
import { Vec3 } from "../../platform/core/vec3";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { doorSurround, towerBody, type DoorSurround, type TowerBody, type TowerRoof } from "./building_kit";
import { DARK_GREY, rectangle } from "./plan_outlines";

export const TOWER_TYPE = "ParamTower";
const STRING_COURSE = 200;
const LOWEST_HEIGHT = 3000;
const LOWEST_ROOF = 200;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("roofStyle", "Roof", ["pyramid", "flat", "none"], "pyramid"),
  declare.length("sizeX", "Width", 4500, { min: 1500, max: 20000 }),
  declare.length("sizeY", "Depth", 4500, { min: 1500, max: 20000 }),
  declare.length("height", "Tower height", 16000, { min: 3000, max: 80000 }),
  declare.length("roofHeight", "Roof height", 4000, { min: 200, max: 20000 }),
  declare.bool("dials", "Clock faces", true, { hint: "The blind dials. Off for a tower that carries a real clock element instead." }),
  declare.bool("stringCourse", "String course", true),
  declare.bool("door", "Door", true),
  declare.bool("hollow", "Hollow", true, { hint: "Walls and a floor rather than a solid block, so an installed window opens into a room." }),
  declare.material("wallMaterial", "Wall material", "brick_buff"),
  declare.material("trimMaterial", "Trim material", "sandstone"),
  declare.material("roofMaterial", "Roof material", "tile_slate"),
  declare.material("doorMaterial", "Door material", "wood_painted"),
  declare.material("dialMaterial", "Dial material", "glass_frosted", { details: true }),
  declare.length("roofOverhang", "Roof overhang", 500, { min: 0, max: 2500, details: true }),
  declare.length("dialDiameter", "Dial diameter", 1400, { min: 300, max: 6000, details: true }),
  declare.length("doorHeight", "Door height", 2200, { min: 1800, max: 4000, details: true }),
  declare.length("doorWidth", "Door width", 1200, { min: 700, max: 3000, details: true }),
  declare.length("wallThickness", "Wall thickness", 400, { min: 100, max: 1500, details: true }),
];

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** The tower body the parameters describe. */
export function towerOf(view: ParameterView): TowerBody {
  const roof = view.choice("roofStyle") as TowerRoof;
  const sx = Math.max(1, view.boundedFloat("sizeX"));
  const sy = Math.max(1, view.boundedFloat("sizeY"));
  return {
    x0: 0,
    y0: 0,
    sx,
    sy,
    height: Math.max(1, view.boundedFloat("height")),
    roof,
    overhang: roof === "none" ? 0 : Math.max(0, view.boundedFloat("roofOverhang")),
    roofHeight: Math.max(1, view.boundedFloat("roofHeight")),
    stringCourse: view.bool("stringCourse") ? STRING_COURSE : 0,
    wallThickness: view.bool("hollow") ? Math.max(1, view.boundedFloat("wallThickness")) : 0,
    dialRadius: view.bool("dials") ? Math.min(Math.max(1, view.boundedFloat("dialDiameter")) / 2, 0.35 * Math.min(sx, sy)) : 0,
    materials: { wall: view.material("wallMaterial"), trim: view.material("trimMaterial"), roof: view.material("roofMaterial"), dial: view.material("dialMaterial") },
  };
}

/** The door in the front face, centred on its width; none without a door. */
export function towerDoor(view: ParameterView): DoorSurround | undefined {
  if (!view.bool("door")) return undefined;
  const body = towerOf(view);
  const width = clamp(view.boundedFloat("doorWidth"), 1, 0.6 * body.sx);
  return {
    centre: body.sx / 2,
    width,
    height: clamp(view.boundedFloat("doorHeight"), 1, 0.5 * body.height),
    back: 150,
    surroundFront: -100,
    leafFront: -30,
    jamb: Math.max(120, 0.16 * width),
    head: Math.max(160, 0.2 * width),
    leafMaterial: view.material("doorMaterial"),
    surroundMaterial: view.material("wallMaterial"),
  };
}

const HANDLES: readonly ParameterHandle[] = [
  { axisSet: 1, position: (v) => new Vec3(towerOf(v).sx / 2, 0, towerOf(v).height), assignments: (v, p) => void v.setFloat("height", Math.max(LOWEST_HEIGHT, p.z)) },
  {
    axisSet: 1,
    position: (v) => new Vec3(towerOf(v).sx / 2, towerOf(v).sy / 2, towerOf(v).height + towerOf(v).roofHeight),
    assignments: (v, p) => void v.setFloat("roofHeight", Math.max(LOWEST_ROOF, p.z - towerOf(v).height)),
  },
];

function isParameterShown(name: string, view: ParameterView): boolean {
  switch (name) {
    case "roofHeight":
    case "roofOverhang":
    case "roofMaterial":
      return view.choice("roofStyle") !== "none";
    case "dialDiameter":
    case "dialMaterial":
      return view.bool("dials");
    case "doorMaterial":
    case "doorHeight":
    case "doorWidth":
      return view.bool("door");
    case "wallThickness":
      return view.bool("hollow");
    default:
      return true;
  }
}

/** The footprint and, with a door, the door's rectangle across the front face. */
function planShapes(view: ParameterView): PlanShape[] {
  const body = towerOf(view);
  const shapes: PlanShape[] = [{ points: rectangle(0, 0, body.sx, body.sy), color: DARK_GREY }];
  const door = towerDoor(view);
  if (door !== undefined) shapes.push({ points: rectangle(door.centre - door.width / 2, -150, door.centre + door.width / 2, 150), color: DARK_GREY });
  return shapes;
}

export const TOWER: ParametricType = {
  typeName: TOWER_TYPE,
  kinds: [{ id: "tower", label: "Tower", declarations: DECLARATIONS }],
  solid: true,
  host: true,
  mountMode: "any",
  buildsByUnion: true,
  buildParts: (view) => {
    const door = towerDoor(view);
    return [...towerBody(towerOf(view)), ...(door !== undefined ? doorSurround(door) : [])];
  },
  handles: () => HANDLES,
  isParameterShown,
  planShapes,
  mirrorFix: (view) => reflectionAcrossX(towerOf(view).sx),
};
