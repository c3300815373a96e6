// `ParamWaterTower`: a water tank on a masonry tower, steel legs or a timber
// trestle, centred on the origin, with its roof and spout; the mesh is the
// union of its parts.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { band, DARK_GREY, MID_GREY, type Point2 } from "./plan_outlines";
import { SEGMENTS, spoutFoot, waterTowerParts, type StandKind, type TankStyle, type TowerRoof, type WaterTowerInput } from "./water_tower_body";

export const WATER_TOWER_TYPE = "ParamWaterTower";
const TANK_OUTLINE_WIDTH = 40;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("tankStyle", "Tank", ["riveted_steel", "timber_staves", "masonry_drum"], "riveted_steel"),
  declare.choice("roofStyle", "Roof", ["cone", "pyramid", "dome", "flat", "none"], "cone"),
  declare.length("tankDiameter", "Tank diameter", 6000, { min: 500, max: 30000 }),
  declare.length("tankHeight", "Tank height", 5000, { min: 300, max: 20000 }),
  declare.length("standHeight", "Stand height", 8000, { min: 500, max: 60000 }),
  declare.length("roofHeight", "Roof height", 2500, { min: 100, max: 15000 }),
  declare.length("roofOverhang", "Roof overhang", 400, { min: 0, max: 3000 }),
  declare.length("shaftDiameter", "Shaft diameter", 4200, { min: 300, max: 30000 }),
  declare.int("legCount", "Legs", 4, { min: 3, max: 12 }),
  declare.length("legSpread", "Leg spread", 1500, { min: 0, max: 10000 }),
  declare.bool("bracing", "Bracing", true),
  declare.bool("spout", "Spout", true),
  declare.length("spoutLength", "Spout length", 3500, { min: 300, max: 15000 }),
  declare.length("spoutHeight", "Spout height", 4500, { min: 500, max: 20000 }),
  declare.int("windowCount", "Windows", 6, { min: 0, max: 16 }),
  declare.int("hoopCount", "Hoops", 4, { min: 0, max: 12 }),
  declare.material("tankMaterial", "Tank material", "steel_weathered"),
  declare.material("staveMaterial", "Stave material", "wood_weathered"),
  declare.material("drumMaterial", "Drum material", "brick_red_cross"),
  declare.material("shaftMaterial", "Shaft material", "brick_red_cross"),
  declare.material("legMaterial", "Leg material", "steel_weathered"),
  declare.material("postMaterial", "Post material", "wood_creosote"),
  declare.material("roofMaterial", "Roof material", "tile_slate"),
  declare.material("doorMaterial", "Door material", "wood_painted"),
  declare.material("ironMaterial", "Ironwork", "iron", { details: true }),
  declare.material("glassMaterial", "Glass", "glass_tinted_dark", { details: true }),
  declare.length("shaftTaper", "Shaft taper", 150, { min: 0, max: 2000, details: true }),
  declare.length("legWidth", "Leg width", 250, { min: 50, max: 1500, details: true }),
  declare.length("postWidth", "Post width", 300, { min: 50, max: 1500, details: true }),
  declare.length("pipeDiameter", "Pipe diameter", 250, { min: 50, max: 1000, details: true }),
];
/** The kinds are told apart by their declaration lists. */
const KIND_DECLARATIONS: Record<StandKind, readonly ParameterDeclaration[]> = {
  masonry_tower: [...DECLARATIONS],
  steel_legs: [...DECLARATIONS],
  timber_trestle: [...DECLARATIONS],
};

function standOf(view: ParameterView): StandKind {
  const found = (Object.keys(KIND_DECLARATIONS) as StandKind[]).find((kind) => KIND_DECLARATIONS[kind] === view.declarations);
  return found ?? "masonry_tower";
}

export function waterTowerInput(view: ParameterView): WaterTowerInput {
  const roof = view.choice("roofStyle") as TowerRoof;
  const rt = Math.max(1, view.boundedFloat("tankDiameter")) / 2;
  return {
    stand: standOf(view),
    tank: view.choice("tankStyle") as TankStyle,
    roof,
    rt,
    ht: Math.max(1, view.boundedFloat("tankHeight")),
    hs: Math.max(1, view.boundedFloat("standHeight")),
    R: Math.max(1, view.boundedFloat("roofHeight")),
    re: roof === "none" ? rt : rt + Math.max(0, view.boundedFloat("roofOverhang")),
    shaftDiameter: view.boundedFloat("shaftDiameter"),
    shaftTaper: view.boundedFloat("shaftTaper"),
    legCount: view.boundedInt("legCount"),
    legSpread: view.boundedFloat("legSpread"),
    legWidth: view.boundedFloat("legWidth"),
    postWidth: view.boundedFloat("postWidth"),
    bracing: view.bool("bracing"),
    hoopCount: view.boundedInt("hoopCount"),
    windowCount: view.boundedInt("windowCount"),
    spout: view.bool("spout") ? { length: view.boundedFloat("spoutLength"), height: view.boundedFloat("spoutHeight"), pipeDiameter: view.boundedFloat("pipeDiameter") } : undefined,
    materials: {
      tank: view.material("tankMaterial"),
      stave: view.material("staveMaterial"),
      drum: view.material("drumMaterial"),
      shaft: view.material("shaftMaterial"),
      leg: view.material("legMaterial"),
      post: view.material("postMaterial"),
      roof: view.material("roofMaterial"),
      door: view.material("doorMaterial"),
      iron: view.material("ironMaterial"),
      glass: view.material("glassMaterial"),
    },
  };
}

const ROOFS_WITH_HEIGHT: ReadonlySet<string> = new Set(["cone", "pyramid", "dome"]);

function handles(view: ParameterView): readonly ParameterHandle[] {
  const read = (v: ParameterView) => waterTowerInput(v);
  const list: ParameterHandle[] = [
    { axisSet: 2, position: (v) => new Vec3(read(v).rt, 0, read(v).hs + read(v).ht / 2), assignments: (v, p) => void v.setFloat("tankDiameter", 2 * p.x) },
    { axisSet: 1, position: (v) => new Vec3(read(v).rt, 0, read(v).hs), assignments: (v, p) => void v.setFloat("standHeight", p.z) },
    { axisSet: 1, position: (v) => new Vec3(0, 0, read(v).hs + read(v).ht), assignments: (v, p) => void v.setFloat("tankHeight", p.z - read(v).hs) },
  ];
  const input = read(view);
  if (ROOFS_WITH_HEIGHT.has(input.roof)) {
    list.push({ axisSet: 1, position: (v) => new Vec3(0, 0, read(v).hs + read(v).ht + read(v).R), assignments: (v, p) => void v.setFloat("roofHeight", p.z - read(v).hs - read(v).ht) });
  }
  if (input.stand === "masonry_tower") {
    list.push({ axisSet: 2, position: (v) => new Vec3(read(v).shaftDiameter / 2, 0, 0.4 * read(v).hs), assignments: (v, p) => void v.setFloat("shaftDiameter", 2 * p.x) });
  }
  if (input.spout !== undefined) {
    list.push({
      axisSet: 5,
      position: (v) => new Vec3(0, -v.boundedFloat("spoutLength"), v.boundedFloat("spoutHeight")),
      assignments: (v, p) => {
        v.setFloat("spoutLength", -p.y);
        v.setFloat("spoutHeight", p.z);
      },
    });
  }
  return list;
}

const SHOWN_FOR_STAND: Readonly<Record<string, StandKind>> = {
  shaftDiameter: "masonry_tower",
  shaftMaterial: "masonry_tower",
  shaftTaper: "masonry_tower",
  doorMaterial: "masonry_tower",
  legCount: "steel_legs",
  legSpread: "steel_legs",
  bracing: "steel_legs",
  legMaterial: "steel_legs",
  legWidth: "steel_legs",
  postMaterial: "timber_trestle",
  postWidth: "timber_trestle",
};
const SHOWN_FOR_TANK: Readonly<Record<string, TankStyle>> = {
  tankMaterial: "riveted_steel",
  staveMaterial: "timber_staves",
  hoopCount: "timber_staves",
  drumMaterial: "masonry_drum",
  windowCount: "masonry_drum",
};

function isParameterShown(name: string, view: ParameterView): boolean {
  const stand = SHOWN_FOR_STAND[name];
  if (stand !== undefined) return standOf(view) === stand;
  const tank = SHOWN_FOR_TANK[name];
  if (tank !== undefined) return view.choice("tankStyle") === tank;
  const roof = view.choice("roofStyle");
  switch (name) {
    case "glassMaterial":
      return view.choice("tankStyle") === "masonry_drum" && view.boundedInt("windowCount") > 0;
    case "roofHeight":
      return ROOFS_WITH_HEIGHT.has(roof);
    case "roofOverhang":
    case "roofMaterial":
      return roof !== "none";
    case "spoutLength":
    case "spoutHeight":
    case "pipeDiameter":
      return view.bool("spout");
    default:
      return true;
  }
}

function circle(radius: number): Point2[] {
  return Array.from({ length: SEGMENTS }, (_, i) => ({ x: radius * Math.cos((2 * Math.PI * i) / SEGMENTS), y: radius * Math.sin((2 * Math.PI * i) / SEGMENTS) }));
}

/** The roof's circle, the tank's outline when the roof reaches beyond it, and the spout's bar. */
function planShapes(view: ParameterView): PlanShape[] {
  const input = waterTowerInput(view);
  const shapes: PlanShape[] = [{ points: circle(input.re), color: MID_GREY }];
  if (input.re > input.rt + 1) {
    const points = circle(input.rt);
    points.forEach((p, i) => shapes.push({ points: band(p, points[(i + 1) % points.length]!, TANK_OUTLINE_WIDTH), color: DARK_GREY }));
  }
  if (input.spout !== undefined) {
    const y = input.stand === "masonry_tower" ? spoutFoot(input, 0) : 0;
    shapes.push({ points: band({ x: 0, y }, { x: 0, y: y - Math.max(1, input.spout.length) }, input.spout.pipeDiameter), color: DARK_GREY });
  }
  return shapes;
}

export const WATER_TOWER: ParametricType = {
  typeName: WATER_TOWER_TYPE,
  kinds: [
    { id: "masonry_tower", label: "Masonry tower", icon: "M30 95V45h40v50M25 45h50v-25H25Zm25-25V8", declarations: KIND_DECLARATIONS.masonry_tower },
    { id: "steel_legs", label: "Steel legs", icon: "M30 45 20 95m50-50 10 50M25 45h50V15H25Zm5 25h40M32 60l36 20M68 60 32 80", declarations: KIND_DECLARATIONS.steel_legs },
    { id: "timber_trestle", label: "Timber trestle", icon: "M32 48v47m36-47v47M28 48h44V22H28Zm4 20h36M32 68l36 27M68 68 32 95", declarations: KIND_DECLARATIONS.timber_trestle },
  ],
  solid: true,
  host: false,
  mountMode: "any",
  buildsByUnion: true,
  buildParts: (view) => waterTowerParts(waterTowerInput(view)),
  handles,
  isParameterShown,
  planShapes,
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
