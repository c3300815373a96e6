// `WaterTreatmentBasin`: a round or rectangular basin of a sewage works,
// filled with water to its level and cut into the ground it stands in. The
// walls and floor are one closed shell (turned for the round basin, built
// face by face for the box), united with the water, the central column and
// the bridge; the optional rake is a moving part, turning about the centre
// of a round basin or travelling to and fro along a box basin, so that its
// motion rebuilds nothing.
import { Mat4 } from "../../platform/core/mat4";
import { reflectionAcrossX, scaleMatrix } from "../../document/elements/pose_matrix";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { BuilderMesh } from "../builders/builder_mesh";
import { cylinder } from "../builders/revolved_solids";
import { lathe } from "../builders/sweep/lathe";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { circleOutline } from "../trackside/plan_outlines";
import { BLACK, rectangle } from "../types/plan_outlines";

export const BASIN_TYPE = "WaterTreatmentBasin";
/** Run-time state: the round rake's angle (radians), the box rake's offset (mm) and heading (+1 or -1). */
const ANGLE = "rakeAngle";
const OFFSET = "rakeOffset";
const HEADING = "rakeHeading";
/** The rake runs this far below the rim and keeps this far from the walls. */
const RAKE_BELOW_RIM = 50;
const RAKE_CLEARANCE = 5;
/** The water reaches this far into the walls and floor, so that no gap shows. */
const WATER_OVERLAP = 1;

const WATER = { color: { r: 0.1, g: 0.35, b: 0.6, a: 0.5 }, metalness: 0, roughness: 0.8, emission: 0, program: "water" };
const lineColor: ParameterDeclaration = { name: "lineColor2d", type: "color", label: "Line color", defaultValue: BLACK, role: "linecolor" };

const rakeDeclarations = (speed: number): ParameterDeclaration[] => [
  declare.bool("addRake", "Add rake", false),
  declare.length("deviceWidth", "Device width", 600, { min: 50, max: 5000 }),
  declare.length("deviceThickness", "Device thickness", 200, { min: 20, max: 1000 }),
  declare.scalar("deviceSpeed", "Device speed", speed, { min: 0, max: 5 }),
  declare.material("deviceMaterial", "Device material", "iron"),
];

const ROUND: readonly ParameterDeclaration[] = [
  declare.length("radius", "Radius", 10000, { min: "wallThickness", max: 36000 }),
  declare.length("sizeZ", "Height", 5000, { min: "max(wallThickness, bottomThickness)", max: 36000 }),
  declare.length("wallThickness", "Wall thickness", 500, { min: 50, max: "radius" }),
  declare.length("bottomThickness", "Bottom thickness", 300, { min: 50, max: "sizeZ" }),
  declare.scalar("waterLevel", "Water level", 0.8, { min: 0, max: 1, role: "percent" }),
  declare.int("segments", "Segments", 64, { min: 16, max: 256 }),
  declare.material("wallMaterial", "Wall material", "concrete", { role: "fillcolor" }),
  declare.material("waterMaterial", "Water material", WATER),
  ...rakeDeclarations(0.5),
  declare.bool("addBridge", "Add bridge", false),
  declare.bool("addCentralColumn", "Add central column", false),
  declare.length("centralColumnRadius", "Central column radius", 400, { min: 100, max: "radius/2" }),
  lineColor,
];

const BOX: readonly ParameterDeclaration[] = [
  declare.length("sizeX", "Length", 10000, { min: "wallThickness*2+0.1", max: 36000 }),
  declare.length("sizeY", "Width", 10000, { min: "wallThickness*2+0.1", max: 36000 }),
  declare.length("sizeZ", "Height", 5000, { min: "bottomThickness", max: 36000 }),
  declare.length("wallThickness", "Wall thickness", 500, { min: 50, max: "min(sizeX, sizeY)/2-0.1" }),
  declare.length("bottomThickness", "Bottom thickness", 300, { min: 50, max: "sizeZ" }),
  declare.scalar("waterLevel", "Water level", 0.8, { min: 0, max: 1, role: "percent" }),
  declare.material("wallMaterial", "Wall material", "concrete", { role: "fillcolor" }),
  declare.material("waterMaterial", "Water material", WATER),
  ...rakeDeclarations(0.3),
  lineColor,
];

const ROUND_HANDLES: readonly ParameterHandle[] = [
  parameterHandle(1, ["0", "radius", "sizeZ"], [["sizeZ", "max(max(wallThickness, bottomThickness), z)"]]),
  parameterHandle(2, ["radius - wallThickness", "0", "sizeZ"], [["wallThickness", "radius - x"]]),
  parameterHandle(1, ["0", "-radius", "bottomThickness"], [["bottomThickness", "min(sizeZ, max(0.05, z))"]]),
];

const BOX_HANDLES: readonly ParameterHandle[] = [
  parameterHandle(1, ["0", "0", "sizeZ"], [["sizeZ", "max(bottomThickness, z)"]]),
  parameterHandle(2, ["wallThickness", "sizeY", "sizeZ"], [["wallThickness", "min(min(sizeX, sizeY)/2, x)"]]),
  parameterHandle(1, ["sizeX", "0", "bottomThickness"], [["bottomThickness", "min(sizeZ, max(0.05, z))"]]),
];

function isBox(view: ParameterView): boolean {
  return view.declarations === BOX;
}

function hasRake(view: ParameterView): boolean {
  return view.bool("addRake");
}

/** The sizes as they are built: wall and floor within the basin, the floor below the rim. */
interface Basin {
  wall: number;
  bottom: number;
  height: number;
  /** The water's height above the floor. */
  water: number;
}

function basinOf(view: ParameterView, across: number): Basin {
  const height = Math.max(0.1, view.boundedFloat("sizeZ"));
  const wall = Math.min(Math.max(0.05, view.boundedFloat("wallThickness")), across / 2 - 0.05);
  const bottom = Math.min(Math.max(0.05, view.boundedFloat("bottomThickness")), height - 0.05);
  const level = Math.min(1, Math.max(0, view.boundedFloat("waterLevel")));
  return { wall, bottom, height, water: level * (height - bottom) };
}

/** The turned shell: outer radius R from 0 to the height, the inside down to the floor; rims sharp. */
function turnedShell(R: number, basin: Basin, segments: number, material: Material): TriMesh {
  const r = R - basin.wall;
  const corners = [new Vec2(R, 0), new Vec2(R, basin.height), new Vec2(r, basin.height), new Vec2(r, basin.bottom)];
  const profile = [new Vec2(0, 0), ...corners.flatMap((p) => [p, p]), new Vec2(0, basin.bottom)];
  const result = lathe([{ outer: profile }], { segments, material });
  return result.ok ? result.mesh : new TriMesh();
}

/** The tube between the radii from z0 to z1 about z, rims sharp. */
function tube(inner: number, outer: number, z0: number, z1: number, segments: number, material: Material): TriMesh {
  const corners = [new Vec2(inner, z0), new Vec2(outer, z0), new Vec2(outer, z1), new Vec2(inner, z1)];
  const result = lathe([{ outer: corners.flatMap((p) => [p, p]) }], { segments, material });
  return result.ok ? result.mesh : new TriMesh();
}

/** The open box from (0, 0, 0) to (x, y, height), its inside down to the floor: one closed shell of flat quads. */
function boxShell(x: number, y: number, basin: Basin, material: Material): TriMesh {
  const out = new BuilderMesh(material);
  const { wall: w, bottom: b, height: h } = basin;
  const outer = (z: number) => [new Vec3(0, 0, z), new Vec3(x, 0, z), new Vec3(x, y, z), new Vec3(0, y, z)];
  const inner = (z: number) => [new Vec3(w, w, z), new Vec3(x - w, w, z), new Vec3(x - w, y - w, z), new Vec3(w, y - w, z)];
  const [o0, oh, ih, ib] = [outer(0), outer(h), inner(h), inner(b)];
  out.quad(o0[0]!, o0[3]!, o0[2]!, o0[1]!, new Vec3(0, 0, -1));
  out.quad(ib[0]!, ib[1]!, ib[2]!, ib[3]!, new Vec3(0, 0, 1));
  const sides = [new Vec3(0, -1, 0), new Vec3(1, 0, 0), new Vec3(0, 1, 0), new Vec3(-1, 0, 0)];
  for (let i = 0; i < 4; i++) {
    const j = (i + 1) % 4;
    const side = sides[i]!;
    out.quad(o0[i]!, o0[j]!, oh[j]!, oh[i]!, side);
    out.quad(oh[i]!, oh[j]!, ih[j]!, ih[i]!, new Vec3(0, 0, 1));
    out.quad(ih[i]!, ih[j]!, ib[j]!, ib[i]!, side.negate());
  }
  return out.mesh;
}

function roundBasin(view: ParameterView): MovingStructure {
  const R = Math.max(0.1, view.boundedFloat("radius"));
  const basin = basinOf(view, 2 * R);
  const segments = Math.round(view.boundedInt("segments"));
  const inner = R - basin.wall;
  const fixed = [turnedShell(R, basin, segments, view.material("wallMaterial"))];
  const column = view.bool("addCentralColumn") ? Math.min(Math.max(1, view.boundedFloat("centralColumnRadius")), inner / 2) : 0;
  if (column > 0) fixed.push(cylinder(column, basin.height - basin.bottom / 2, segments, new Vec3(0, 0, basin.bottom / 2), view.material("wallMaterial")));
  if (basin.water > 0) {
    const water = view.material("waterMaterial");
    const [z0, z1] = [basin.bottom - WATER_OVERLAP, basin.bottom + basin.water];
    fixed.push(column > 0 ? tube(column - WATER_OVERLAP, inner + WATER_OVERLAP, z0, z1, segments, water) : cylinder(inner + WATER_OVERLAP, z1 - z0, segments, new Vec3(0, 0, z0), water));
  }
  const length = 2 * inner - 2 * RAKE_CLEARANCE;
  const width = view.boundedFloat("deviceWidth");
  const thickness = view.boundedFloat("deviceThickness");
  const top = basin.height - RAKE_BELOW_RIM;
  const bar = (z0: number) => boxFromRanges(-length / 2, length / 2, -width / 2, width / 2, z0, z0 + thickness, view.material("deviceMaterial"));
  // The bridge lies just above the rake's path.
  if (view.bool("addBridge")) fixed.push(bar(top + 10));
  const moving: MovingPart[] = hasRake(view) ? [{ label: `${BASIN_TYPE}/frame.rake`, meshes: [bar(top - thickness)], placement: (angle) => Mat4.rotationZ(angle) }] : [];
  return { fixed, moving };
}

/** The box rake's free run along x between the walls. */
function boxRun(view: ParameterView): number {
  const x = Math.max(0.2, view.boundedFloat("sizeX"));
  const basin = basinOf(view, Math.min(x, Math.max(0.2, view.boundedFloat("sizeY"))));
  return Math.max(0, x - 2 * basin.wall - 2 * RAKE_CLEARANCE - view.boundedFloat("deviceWidth"));
}

function boxBasin(view: ParameterView): MovingStructure {
  const x = Math.max(0.2, view.boundedFloat("sizeX"));
  const y = Math.max(0.2, view.boundedFloat("sizeY"));
  const basin = basinOf(view, Math.min(x, y));
  const w = basin.wall;
  const fixed = [boxShell(x, y, basin, view.material("wallMaterial"))];
  if (basin.water > 0) fixed.push(boxFromRanges(w - WATER_OVERLAP, x - w + WATER_OVERLAP, w - WATER_OVERLAP, y - w + WATER_OVERLAP, basin.bottom - WATER_OVERLAP, basin.bottom + basin.water, view.material("waterMaterial")));
  if (!hasRake(view)) return { fixed, moving: [] };
  const width = view.boundedFloat("deviceWidth");
  const thickness = view.boundedFloat("deviceThickness");
  const top = basin.height - RAKE_BELOW_RIM;
  const x0 = w + RAKE_CLEARANCE;
  const rake = boxFromRanges(x0, x0 + Math.min(width, x - 2 * x0), w + RAKE_CLEARANCE, y - w - RAKE_CLEARANCE, top - thickness, top, view.material("deviceMaterial"));
  return { fixed, moving: [{ label: `${BASIN_TYPE}/frame.rake`, meshes: [rake], placement: (offset) => Mat4.translation(offset, 0, 0) }] };
}

function buildMoving(view: ParameterView): MovingStructure {
  return isBox(view) ? boxBasin(view) : roundBasin(view);
}

/** The rake's angle (round) or offset along x (box). */
function rakeFraction(view: ParameterView): number {
  return view.runtime.get(isBox(view) ? OFFSET : ANGLE) ?? 0;
}

/** Turns the round rake by 0.5 x speed radians a second; moves the box rake by 0.1 x speed of its run a second, reversing at the ends. */
function advance(view: ParameterView, milliseconds: number): boolean {
  const speed = Math.max(0, view.boundedFloat("deviceSpeed"));
  const seconds = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) / 1000;
  if (!hasRake(view) || speed === 0 || seconds === 0) return false;
  if (!isBox(view)) {
    view.runtime.set(ANGLE, ((view.runtime.get(ANGLE) ?? 0) + 0.5 * speed * seconds) % (2 * Math.PI));
    return true;
  }
  const run = boxRun(view);
  if (run === 0) return false;
  let heading = view.runtime.get(HEADING) ?? 1;
  let offset = (view.runtime.get(OFFSET) ?? 0) + heading * 0.1 * speed * run * seconds;
  // Reflected at the ends (a long step may reach past both).
  for (let i = 0; i < 4 && (offset < 0 || offset > run); i++) {
    offset = offset < 0 ? -offset : 2 * run - offset;
    heading = -heading;
  }
  view.runtime.set(OFFSET, Math.min(run, Math.max(0, offset)));
  view.runtime.set(HEADING, heading);
  return true;
}

/** The outer volume cut out of the ground: a cylinder at the wall's middle (round) or the box outline. */
function carveBodies(view: ParameterView): TriMesh[] {
  const material = view.material("wallMaterial");
  const height = Math.max(0.1, view.boundedFloat("sizeZ"));
  if (isBox(view)) return [boxFromRanges(0, Math.max(0.2, view.boundedFloat("sizeX")), 0, Math.max(0.2, view.boundedFloat("sizeY")), 0, height, material)];
  const R = Math.max(0.1, view.boundedFloat("radius"));
  return [cylinder(Math.max(0.05, R - basinOf(view, 2 * R).wall / 2), height, Math.round(view.boundedInt("segments")), undefined, material)];
}

const CARVE_PARAMETERS: ReadonlySet<string> = new Set(["radius", "wallThickness", "sizeZ", "sizeX", "sizeY", "segments", "wallMaterial"]);

const closed = (points: readonly { x: number; y: number }[]) => [...points, points[0]!];

/** The wall ring or frame in the wall colour over the water's, outlined in the line colour. */
function planShapes(view: ParameterView): PlanShape[] {
  const fill = view.material("wallMaterial").color;
  const water: Rgba = { ...view.material("waterMaterial").color, a: 1 };
  const line = view.color("lineColor2d");
  let outer: { x: number; y: number }[];
  let inner: { x: number; y: number }[];
  if (isBox(view)) {
    const x = Math.max(0.2, view.boundedFloat("sizeX"));
    const y = Math.max(0.2, view.boundedFloat("sizeY"));
    const w = basinOf(view, Math.min(x, y)).wall;
    [outer, inner] = [rectangle(0, 0, x, y), rectangle(w, w, x - w, y - w)];
  } else {
    const R = Math.max(0.1, view.boundedFloat("radius"));
    [outer, inner] = [circleOutline(0, 0, R), circleOutline(0, 0, R - basinOf(view, 2 * R).wall)];
  }
  return [
    { points: outer, color: fill },
    { points: inner, color: water },
    { points: closed(outer), color: line, open: true },
    { points: closed(inner), color: line, open: true },
  ];
}

export const WATER_TREATMENT_BASIN: ParametricType = {
  typeName: BASIN_TYPE,
  kinds: [
    { id: "round_basin", label: "Round basin", declarations: ROUND, handles: ROUND_HANDLES },
    { id: "box_basin", label: "Rectangular basin", declarations: BOX, handles: BOX_HANDLES },
  ],
  solid: true,
  carver: true,
  buildsByUnion: true,
  animated: (view) => hasRake(view) && view.boundedFloat("deviceSpeed") > 0,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: rakeFraction,
  advance,
  stateKey: (view) => rakeFraction(view).toFixed(4),
  carveBodies,
  affectsCarve: (name) => CARVE_PARAMETERS.has(name),
  planShapes,
  planStill: true,
  mirrorFix: (view) => {
    if (!isBox(view)) return scaleMatrix(-1, 1, 1);
    return hasRake(view) ? undefined : reflectionAcrossX(Math.max(0.2, view.boundedFloat("sizeX")));
  },
};
