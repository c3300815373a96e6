// `ParamStation`: a station building on its platform face (y = 0, centred
// on x) with wings, a tower for a town station and a platform canopy; the
// mesh is the union of its parts.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { DARK_GREY, MID_GREY, outlineBands, rectangle } from "./plan_outlines";
import { stationParts } from "./station_body";
import { stationKind, stationLayout, type StationKind, type StationLayout } from "./station_layout";

export const STATION_TYPE = "ParamStation";
/** The canopy's outline in the plan is a hairline. */
const HAIRLINE = 30;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("roofStyle", "Roof", ["hip", "gable", "flat"], "hip"),
  declare.int("storeys", "Storeys", 2, { min: 1, max: 5 }),
  declare.length("length", "Length", 16000, { min: 4000, max: 100000 }),
  declare.length("depth", "Depth", 10000, { min: 4000, max: 40000 }),
  declare.length("storeyHeight", "Storey height", 3600, { min: 2400, max: 6000 }),
  declare.length("roofHeight", "Roof height", 3500, { min: 300, max: 12000 }),
  declare.length("wingLength", "Wing length", 8000, { min: 2000, max: 60000 }),
  declare.length("wingDepth", "Wing depth", 8000, { min: 3000, max: 40000 }),
  declare.int("wingStoreys", "Wing storeys", 1, { min: 1, max: 4 }),
  declare.length("towerSize", "Tower size", 4500, { min: 2000, max: 12000 }),
  declare.length("towerHeight", "Tower height", 16000, { min: 4000, max: 60000 }),
  declare.bool("towerClocks", "Clock faces", true, { hint: "The tower’s blind dials. Off for a real clock element on the face instead." }),
  declare.bool("canopy", "Platform canopy", true),
  declare.length("canopyDepth", "Canopy depth", 3000, { min: 1000, max: 12000 }),
  declare.int("chimneys", "Chimneys", 2, { min: 0, max: 6 }),
  declare.bool("windows", "Windows", true, { hint: "Off leaves the walls blank, for window elements you set yourself." }),
  declare.material("wallMaterial", "Wall material", "brick_buff"),
  declare.material("roofMaterial", "Roof material", "tile_slate"),
  declare.material("trimMaterial", "Trim material", "sandstone"),
  declare.material("doorMaterial", "Door material", "wood_painted"),
  declare.material("glassMaterial", "Glass", "glass_clear", { details: true }),
  declare.material("floorMaterial", "Floor", "concrete_old", { details: true }),
  declare.material("canopyMaterial", "Canopy ironwork", "steel_painted", { details: true }),
  declare.length("bayWidth", "Bay width", 3200, { min: 1500, max: 8000, details: true }),
  declare.length("windowWidth", "Window width", 1200, { min: 400, max: 3000, details: true }),
  declare.length("windowHeight", "Window height", 1900, { min: 400, max: 4000, details: true }),
  declare.int("doorCount", "Doors", 2, { min: 0, max: 6, details: true }),
  declare.choice("doorsTowards", "Doors towards", ["start", "end"], "start", {
    details: true,
    hint: "The side the door leaves hang on, and the end the doors move to when they cannot stand exactly in the middle. Start is the left end seen from the platform.",
  }),
  declare.length("roofOverhang", "Roof overhang", 500, { min: 0, max: 2500, details: true }),
  declare.length("roofThickness", "Roof thickness", 220, { min: 50, max: 800, details: true }),
  declare.length("plinthHeight", "Plinth height", 600, { min: 0, max: 2000, details: true }),
  declare.length("wallThickness", "Wall thickness", 450, { min: 100, max: 1500, details: true }),
  declare.length("canopyHeight", "Canopy height", 3300, { min: 2200, max: 6000, details: true }),
];
/** The kinds are told apart by their declaration lists. */
const KIND_DECLARATIONS: Record<StationKind, readonly ParameterDeclaration[]> = {
  country: [...DECLARATIONS],
  halt: [...DECLARATIONS],
  town: [...DECLARATIONS],
};

export function stationLayoutOf(view: ParameterView): StationLayout {
  return stationLayout(view, stationKind(view, KIND_DECLARATIONS));
}

const height = (layout: StationLayout) => layout.n * layout.s;

function handles(view: ParameterView): readonly ParameterHandle[] {
  const read = stationLayoutOf;
  const layout = read(view);
  const list: ParameterHandle[] = [
    { axisSet: 2, position: (v) => new Vec3(read(v).L / 2, read(v).D / 2, 0), assignments: (v, p) => void v.setFloat("length", 2 * p.x) },
    { axisSet: 3, position: (v) => new Vec3(0, read(v).D, 0), assignments: (v, p) => void v.setFloat("depth", p.y) },
    { axisSet: 1, position: (v) => new Vec3(read(v).L / 2, 0, height(read(v))), assignments: (v, p) => void v.setFloat("storeyHeight", p.z / Math.max(1, read(v).n)) },
  ];
  if (layout.roof !== "flat") {
    list.push({ axisSet: 1, position: (v) => new Vec3(0, read(v).D / 2, height(read(v)) + read(v).R), assignments: (v, p) => void v.setFloat("roofHeight", p.z - height(read(v))) });
  }
  if (layout.kind !== "halt") {
    const wing = (v: ParameterView) => read(v).blocks[2]!;
    list.push(
      { axisSet: 2, position: (v) => new Vec3(read(v).L / 2 + wing(v).length, wing(v).depth / 2, 0), assignments: (v, p) => void v.setFloat("wingLength", p.x - read(v).L / 2) },
      { axisSet: 3, position: (v) => new Vec3(read(v).L / 2 + wing(v).length / 2, wing(v).depth, 0), assignments: (v, p) => void v.setFloat("wingDepth", p.y) },
    );
  }
  if (layout.tower !== undefined) {
    list.push({ axisSet: 1, position: (v) => new Vec3(0, read(v).D - read(v).tower!.size / 2, v.boundedFloat("towerHeight")), assignments: (v, p) => void v.setFloat("towerHeight", p.z) });
  }
  if (layout.canopy !== undefined) {
    list.push({ axisSet: 3, position: (v) => new Vec3(0, -v.boundedFloat("canopyDepth"), v.boundedFloat("canopyHeight")), assignments: (v, p) => void v.setFloat("canopyDepth", -p.y) });
  }
  return list;
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const kind = stationKind(view, KIND_DECLARATIONS);
  switch (name) {
    case "wingLength":
    case "wingDepth":
    case "wingStoreys":
      return kind !== "halt";
    case "towerSize":
    case "towerHeight":
    case "towerClocks":
      return kind === "town";
    case "roofHeight":
      return view.choice("roofStyle") !== "flat";
    case "canopyDepth":
    case "canopyHeight":
    case "canopyMaterial":
      return view.bool("canopy");
    case "windowWidth":
    case "windowHeight":
      return view.bool("windows");
    case "doorsTowards":
      return view.boundedInt("doorCount") > 0;
    default:
      return true;
  }
}

/** Each block's wall ring, the tower's square and the canopy's outline. */
function planShapes(view: ParameterView): PlanShape[] {
  const layout = stationLayoutOf(view);
  const shapes: PlanShape[] = layout.blocks.flatMap((b) => outlineBands(b.x0, b.y0, b.x0 + b.length, b.y0 + b.depth, layout.t).map((points) => ({ points, color: MID_GREY })));
  if (layout.tower !== undefined) {
    const T = layout.tower.size;
    shapes.push({ points: rectangle(-T / 2, layout.D - T, T / 2, layout.D), color: DARK_GREY });
  }
  if (layout.canopy !== undefined) {
    for (const points of outlineBands(-layout.L / 2, -layout.canopy.depth, layout.L / 2, 0, HAIRLINE)) shapes.push({ points, color: DARK_GREY });
  }
  return shapes;
}

export const STATION: ParametricType = {
  typeName: STATION_TYPE,
  kinds: [
    { id: "country", label: "Country station", icon: "M30 90V40l20-14 20 14v50ZM6 90V60h24M70 60h24v30M40 90V72h10v18", declarations: KIND_DECLARATIONS.country },
    { id: "halt", label: "Halt", icon: "M20 90V50l30-20 30 20v40ZM6 62h40M44 70v20M12 62v28", declarations: KIND_DECLARATIONS.halt },
    { id: "town", label: "Town station", icon: "M30 90V44l20-14 20 14v46ZM6 90V62h24M70 62h24v28M44 44V12l6-6 6 6v32M45 22h10", declarations: KIND_DECLARATIONS.town },
  ],
  solid: true,
  host: true,
  mountMode: "any",
  buildsByUnion: true,
  buildParts: (view) => stationParts(stationLayoutOf(view)),
  handles,
  isParameterShown,
  planShapes,
  /** The reflection swaps the doors' end, so that they keep their places and hang on the same side. */
  mirrorFix: (view) => {
    view.setChoice("doorsTowards", view.choice("doorsTowards") === "end" ? "start" : "end");
    return scaleMatrix(-1, 1, 1);
  },
};
