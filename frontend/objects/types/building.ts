// `PropBuilding`: a box building over x 0..sizeX, y 0..sizeY with a flat,
// shed or gable roof (hipped at both ends when the hip run exceeds the roof
// thickness). The roof surface is the lowest of its planes. The body rises
// to the roof planes lowered by half the roof thickness; the roof is a shell
// of roofThickness under the roof surface, reaching over the walls by the
// overhangs. A hollow building has storeys: its interior, inset by the wall
// thickness and kept under the roof, is split by a floor slab below every
// storey boundary under the eaves, and it carves its inside out of a solid it
// stands in. Without overhangs the building is built at once as one solid
// with its storey cavities; with overhangs body, roof shell and slabs are
// united and the interior subtracted through the mesh operations.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { REFLECT_Y } from "../trackside/pole";
import { hasEntries, positiveEntries } from "./array_entries";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { Material } from "../../render/materials/material";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { LinkPoint, ParametricType, PlanShape } from "../framework/parametric_type";
import { roofHeightAt, solidUnderRoof, type Rectangle, type RoofPlane, type SurfaceMaterials } from "./height_field_solid";

export const BUILDING_TYPE = "PropBuilding";
/** At most this many entries of `floors` are built; later ones stay in the file. */
export const MOST_FLOORS = 200;

const LIGHT_GREY: Rgba = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
const plain = (color: Rgba) => ({ color, metalness: 0, roughness: 0.8 });
const UNDERSIDE = new Material(LIGHT_GREY, undefined, 0, 0.8);

export const BUILDING_DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("sizeX", "Length", 10000, { min: 1, max: 500000 }),
  declare.length("sizeZ", "Height", 3000, { min: 1, max: 500000 }),
  declare.length("sizeY", "Width", 8000, { min: 1, max: 250000 }),
  declare.choice("roofKind", "Roof shape", ["gable_hip", "flat", "shed"], "gable_hip"),
  declare.choice("ridgeAxis", "Ridge axis", ["x", "y"], "x"),
  declare.scalar("ridgePercent", "Ridge length", 1, { min: 0, max: 1, role: "percent" }),
  declare.length("roofHeight", "Roof height", 3000, { min: 0, max: 50000 }),
  declare.length("overhangX", "Overhang X", 0, { min: 0, max: 10000 }),
  declare.length("overhangY", "Overhang Y", 0, { min: 0, max: 10000 }),
  declare.length("overhang", "Overhang", 0, { min: 0, max: 10000 }),
  declare.length("roofThickness", "Roof thickness", 250, { min: 20, max: 2000 }),
  declare.bool("hollow", "Hollow", true),
  { name: "floors", type: "array", label: "floors", item: { type: "f", defaultValue: 3000 }, min: 200, max: 20000, step: 100, unit: "mm", defaultValue: [] },
  declare.int("floorCount", "Storeys", 0, { min: 0, max: 50 }),
  declare.length("floorHeight", "Storey height", 3000, { min: 2200, max: 20000 }),
  declare.length("wallThickness", "Wall thickness", 300, { min: 10, max: 5000 }),
  declare.length("floorThickness", "Floor thickness", 300, { min: 10, max: 5000 }),
  declare.material("front", "Front", plain(LIGHT_GREY)),
  declare.material("back", "Back", plain(LIGHT_GREY)),
  declare.material("left", "Left", plain(LIGHT_GREY)),
  declare.material("right", "Right", plain(LIGHT_GREY)),
  declare.material("roof", "Roof", plain({ r: 1, g: 0, b: 0, a: 1 })),
];

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** What every part of the building derives from its parameters. */
export interface BuildingShape {
  x: number;
  y: number;
  /** Eaves height. */
  z: number;
  roofKind: "gable_hip" | "flat" | "shed";
  alongX: boolean;
  /** Size along and across the ridge axis. */
  length: number;
  breadth: number;
  roofHeight: number;
  thickness: number;
  ox: number;
  oy: number;
  /** The hip run at each end (0 without hips). */
  hipRun: number;
  margin: number;
  planes: RoofPlane[];
}

export function buildingShape(view: ParameterView): BuildingShape {
  const x = view.boundedFloat("sizeX");
  const y = view.boundedFloat("sizeY");
  const z = view.boundedFloat("sizeZ");
  const roofHeight = Math.max(0, view.boundedFloat("roofHeight"));
  const stored = view.choice("roofKind");
  const roofKind = roofHeight <= 0 ? "flat" : stored === "shed" || stored === "flat" ? stored : "gable_hip";
  const alongX = view.choice("ridgeAxis") !== "y";
  const length = alongX ? x : y;
  const breadth = alongX ? y : x;
  const thickness = clamp(view.boundedFloat("roofThickness"), 1, Math.max(2, z / 2));
  const legacy = Math.max(0, view.float("overhang"));
  const ox = Math.max(0, view.float("overhangX") === 0 ? legacy : view.boundedFloat("overhangX"));
  const oy = Math.max(0, view.float("overhangY") === 0 ? legacy : view.boundedFloat("overhangY"));
  // Plane z = sizeZ + k u + l v in the ridge axis' coordinates (u along, v across).
  const plane = (k: number, l: number, c: number): RoofPlane => (alongX ? { a: k, b: l, c: z + c } : { a: l, b: k, c: z + c });
  const planes: RoofPlane[] = [];
  let hipRun = 0;
  if (roofKind === "flat") planes.push(plane(0, 0, 0));
  else if (roofKind === "shed") planes.push(plane(-roofHeight / length, 0, roofHeight));
  else {
    const slope = (2 * roofHeight) / breadth;
    planes.push(plane(0, slope, 0), plane(0, -slope, slope * breadth));
    const run = ((1 - clamp(view.boundedFloat("ridgePercent"), 0, 1)) * length) / 2;
    if (run > thickness) {
      hipRun = run;
      const k = roofHeight / run;
      planes.push(plane(k, 0, 0), plane(-k, 0, k * length));
    }
  }
  return { x, y, z, roofKind, alongX, length, breadth, roofHeight: roofKind === "flat" ? 0 : roofHeight, thickness, ox, oy, hipRun, margin: Math.max(0.5, 0.001 * z), planes };
}

const lowered = (planes: readonly RoofPlane[], by: number): RoofPlane[] => planes.map((p) => ({ ...p, c: p.c - by }));

function materials(view: ParameterView): SurfaceMaterials {
  return { top: view.material("roof"), bottom: UNDERSIDE, sides: [view.material("front"), view.material("right"), view.material("back"), view.material("left")] };
}

/** The storey boundaries under the eaves: running sums of the positive `floors` (up to a bound), else floorCount x floorHeight. */
export function storeyBoundaries(view: ParameterView, eaves: number): number[] {
  let heights = positiveEntries(view, "floors", MOST_FLOORS);
  if (heights.length === 0) {
    const count = view.boundedInt("floorCount");
    heights = count > 0 ? Array.from({ length: count }, () => Math.max(1, view.boundedFloat("floorHeight"))) : [];
  }
  const boundaries: number[] = [];
  let at = 0;
  for (const height of heights) {
    at += height;
    if (at >= eaves) break;
    boundaries.push(at);
  }
  return boundaries;
}

interface Interior {
  rect: Rectangle;
  wall: number;
  floor: number;
  /** The roof planes the interior stays under. */
  planes: RoofPlane[];
}

/** The inside of a hollow building; none when the walls leave no room. */
function interiorOf(view: ParameterView, shape: BuildingShape): Interior | undefined {
  if (!view.bool("hollow")) return undefined;
  const wall = view.boundedFloat("wallThickness");
  const floor = view.boundedFloat("floorThickness");
  if (!(shape.x > 2 * wall && shape.y > 2 * wall)) return undefined;
  return { rect: { x0: wall, x1: shape.x - wall, y0: wall, y1: shape.y - wall }, wall, floor, planes: lowered(shape.planes, shape.thickness + wall) };
}

/** The storey boundaries that get a slab: those under the eaves and under the lowest point of the interior's ceiling. */
function slabLevels(view: ParameterView, shape: BuildingShape, interior: Interior): number[] {
  const { x0, x1, y0, y1 } = interior.rect;
  const ceiling = Math.min(...[[x0, y0], [x1, y0], [x1, y1], [x0, y1]].map(([x, y]) => roofHeightAt(interior.planes, x!, y!)));
  return storeyBoundaries(view, shape.z).filter((level) => level < ceiling);
}

const GREY_SURFACES: SurfaceMaterials = { top: UNDERSIDE, bottom: UNDERSIDE, sides: [UNDERSIDE, UNDERSIDE, UNDERSIDE, UNDERSIDE] };

/**
 * The storey cavities (the interior without the slabs): from the floor to the
 * first slab, between slabs, and from the last slab up under the roof; a
 * storey lower than its slab has none.
 */
function cavities(view: ParameterView, shape: BuildingShape, interior: Interior, inward: boolean): TriMesh[] {
  const levels = [interior.floor, ...slabLevels(view, shape, interior)];
  const meshes: TriMesh[] = [];
  for (let i = 0; i < levels.length; i++) {
    const last = i === levels.length - 1;
    const planes = last ? interior.planes : [...interior.planes, { a: 0, b: 0, c: levels[i + 1]! - interior.floor }];
    const cavity = solidUnderRoof({ rect: interior.rect, planes, floor: levels[i]!, materials: GREY_SURFACES, inward });
    if (cavity !== undefined) meshes.push(cavity);
  }
  return meshes;
}

/** Whether the building is built at once: without overhangs. */
function builtAtOnce(shape: BuildingShape): boolean {
  return shape.ox === 0 && shape.oy === 0;
}

/** Built at once: the solid under the roof with the storey cavities facing inwards, in one mesh. */
function buildAtOnce(view: ParameterView, shape: BuildingShape): TriMesh[] {
  const body = solidUnderRoof({ rect: { x0: 0, x1: shape.x, y0: 0, y1: shape.y }, planes: shape.planes, floor: 0, materials: materials(view) });
  if (body === undefined) return [];
  const interior = interiorOf(view, shape);
  const inside = interior === undefined ? [] : cavities(view, shape, interior, true);
  return [mergeMeshes([body, ...inside])];
}

/** The parts united by the mesh operations: the body under the roof lowered by t/2 and the roof shell with its overhangs. */
export function recipeParts(view: ParameterView, shape: BuildingShape): TriMesh[] {
  const parts: TriMesh[] = [];
  const body = solidUnderRoof({ rect: { x0: 0, x1: shape.x, y0: 0, y1: shape.y }, planes: lowered(shape.planes, shape.thickness / 2), floor: 0, materials: materials(view) });
  if (body !== undefined) parts.push(body);
  const roof = view.material("roof");
  const shell = solidUnderRoof({
    rect: { x0: -shape.ox, x1: shape.x + shape.ox, y0: -shape.oy, y1: shape.y + shape.oy },
    planes: shape.planes,
    thickness: shape.thickness,
    materials: { top: roof, bottom: roof, sides: [roof, roof, roof, roof] },
  });
  if (shell !== undefined) parts.push(shell);
  return parts;
}

/** The interior of a hollow building, under the roof planes lowered by t + wallThickness. */
export function recipeInterior(view: ParameterView, shape: BuildingShape): TriMesh | undefined {
  const interior = interiorOf(view, shape);
  return interior === undefined ? undefined : solidUnderRoof({ rect: interior.rect, planes: interior.planes, floor: interior.floor, materials: GREY_SURFACES });
}

/** The storey slabs, (sizeX - wallThickness) x (sizeY - wallThickness) x floorThickness below each boundary. */
export function storeySlabs(view: ParameterView, shape: BuildingShape): TriMesh[] {
  const interior = interiorOf(view, shape);
  if (interior === undefined) return [];
  const half = interior.wall / 2;
  return slabLevels(view, shape, interior).map((level) => boxFromRanges(half, shape.x - half, half, shape.y - half, level - interior.floor, level, UNDERSIDE));
}

function buildParts(view: ParameterView): TriMesh[] {
  const shape = buildingShape(view);
  return builtAtOnce(shape) ? buildAtOnce(view, shape) : recipeParts(view, shape);
}

/** With overhangs the storey cavities are subtracted: the interior less the slabs. */
function bodySubtrahends(view: ParameterView): TriMesh[] {
  const shape = buildingShape(view);
  const interior = interiorOf(view, shape);
  return builtAtOnce(shape) || interior === undefined ? [] : cavities(view, shape, interior, false);
}

/** A hollow building empties its inside out of a solid it stands in: inset by half the walls, from half the floor up to under the roof. */
function carveBodies(view: ParameterView): TriMesh[] {
  const shape = buildingShape(view);
  if (interiorOf(view, shape) === undefined) return [];
  const wall = view.boundedFloat("wallThickness") / 2;
  const floor = view.boundedFloat("floorThickness") / 2;
  const inside = solidUnderRoof({ rect: { x0: wall, x1: shape.x - wall, y0: wall, y1: shape.y - wall }, planes: lowered(shape.planes, shape.thickness), floor, materials: GREY_SURFACES });
  return inside === undefined ? [] : [inside];
}

const CARVE_PARAMETERS: ReadonlySet<string> = new Set(["sizeX", "sizeY", "sizeZ", "roofKind", "ridgeAxis", "ridgePercent", "roofHeight", "roofThickness", "hollow", "wallThickness", "floorThickness"]);

function linkPoints(view: ParameterView): LinkPoint[] {
  const shape = buildingShape(view);
  const { x, y } = shape;
  const down = new Vec3(0, 0, -1);
  const point = (id: string, name: string, px: number, py: number, pz = 0, kind = 0): LinkPoint => ({ id, kind, name, position: new Vec3(px, py, pz), direction: down });
  const points = [
    point("corner_bottom_bl", "corner_bottom", 0, 0),
    point("corner_bottom_br", "corner_bottom", x, 0),
    point("corner_bottom_tr", "corner_bottom", x, y),
    point("corner_bottom_tl", "corner_bottom", 0, y),
    point("mid_bottom_front", "mid_bottom", x / 2, 0),
    point("mid_bottom_right", "mid_bottom", x, y / 2),
    point("mid_bottom_back", "mid_bottom", x / 2, y),
    point("mid_bottom_left", "mid_bottom", 0, y / 2),
  ];
  if (shape.roofKind === "gable_hip" && shape.roofHeight > 0) {
    const top = shape.z + shape.roofHeight;
    const along = (u: number): [number, number] => (shape.alongX ? [u, y / 2] : [x / 2, u]);
    const ridge = shape.length - 2 * shape.hipRun;
    if (ridge <= 1e-9) points.push(point("ridge_apex", "ridge", ...along(shape.length / 2), top));
    else {
      points.push(point("ridge_start", "ridge", ...along(shape.hipRun), top), point("ridge_end", "ridge", ...along(shape.length - shape.hipRun), top), point("ridge_mid", "ridge", ...along(shape.length / 2), top));
    }
  }
  return points.map((p) => (p.name === "ridge" ? { ...p, direction: new Vec3(0, 0, 1) } : p));
}

/** A legacy `overhang` moves into overhangX and overhangY before either is edited. */
function takeLegacyOverhang(view: ParameterView): void {
  const legacy = view.float("overhang");
  if (!(legacy > 0)) return;
  if (view.float("overhangX") === 0) view.setFloat("overhangX", legacy);
  if (view.float("overhangY") === 0) view.setFloat("overhangY", legacy);
  view.setFloat("overhang", 0);
}

function handles(view: ParameterView): ParameterHandle[] {
  const shape = buildingShape(view);
  const result: ParameterHandle[] = [
    {
      axisSet: 1,
      position: (v) => {
        const s = buildingShape(v);
        // For a shed, at the middle of the low end.
        if (s.roofKind === "shed") return s.alongX ? new Vec3(s.x, s.y / 2, s.z) : new Vec3(s.x / 2, s.y, s.z);
        return new Vec3(0, 0, s.z);
      },
      assignments: (v, p) => void v.setFloat("sizeZ", p.z),
    },
    {
      axisSet: 2,
      position: (v) => {
        const s = buildingShape(v);
        return new Vec3(-s.ox, s.y / 4, roofHeightAt(s.planes, -s.ox, s.y / 4));
      },
      assignments: (v, p) => {
        takeLegacyOverhang(v);
        v.setFloat("overhangX", Math.max(0, -p.x));
      },
    },
    {
      axisSet: 3,
      position: (v) => {
        const s = buildingShape(v);
        return new Vec3(s.x / 4, -s.oy, roofHeightAt(s.planes, s.x / 4, -s.oy));
      },
      assignments: (v, p) => {
        takeLegacyOverhang(v);
        v.setFloat("overhangY", Math.max(0, -p.y));
      },
    },
  ];
  if (shape.roofKind !== "flat") {
    result.push({
      axisSet: 1,
      position: (v) => {
        const s = buildingShape(v);
        const u = s.roofKind === "shed" ? 0 : s.length / 2;
        return s.alongX ? new Vec3(u, s.y / 2, s.z + s.roofHeight) : new Vec3(s.x / 2, u, s.z + s.roofHeight);
      },
      assignments: (v, p) => void v.setFloat("roofHeight", p.z - buildingShape(v).z),
    });
  }
  if (shape.roofKind === "gable_hip") {
    result.push({
      axisSet: shape.alongX ? 2 : 3,
      position: (v) => {
        const s = buildingShape(v);
        const end = s.length / 2 + (clamp(v.float("ridgePercent"), 0, 1) * s.length) / 2;
        return s.alongX ? new Vec3(end, s.y / 2, s.z + s.roofHeight) : new Vec3(s.x / 2, end, s.z + s.roofHeight);
      },
      assignments: (v, p) => {
        const s = buildingShape(v);
        v.setFloat("ridgePercent", clamp((((s.alongX ? p.x : p.y) - s.length / 2) * 2) / s.length, 0, 1));
      },
    });
  }
  return result;
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const hollow = view.bool("hollow");
  const listsFloors = hasEntries(view, "floors");
  switch (name) {
    case "ridgeAxis":
    case "roofHeight":
      return view.choice("roofKind") !== "flat";
    case "ridgePercent":
      return view.choice("roofKind") === "gable_hip";
    case "overhang":
      return false;
    case "floors":
      return hollow;
    case "floorCount":
      return hollow && !listsFloors;
    case "floorHeight":
      return hollow && !listsFloors && view.int("floorCount") !== 0;
    default:
      return true;
  }
}

function planShapes(view: ParameterView): PlanShape[] {
  const { x, y } = buildingShape(view);
  return [{ points: [{ x: 0, y: 0 }, { x, y: 0 }, { x, y }, { x: 0, y }], color: LIGHT_GREY }];
}

/** A mirrored building stands where it stood: its front and back materials change places and the frame is reflected back across y = sizeY / 2. */
function mirrorFix(view: ParameterView): Mat4 {
  const front = view.parameters.get("front", "material");
  const back = view.parameters.get("back", "material");
  for (const [name, value] of [["front", back], ["back", front]] as const) {
    if (value === undefined) view.parameters.delete(name);
    else view.parameters.set(name, "material", value);
  }
  return Mat4.translation(0, buildingShape(view).y, 0).multiply(REFLECT_Y);
}

export const BUILDING: ParametricType = {
  typeName: BUILDING_TYPE,
  kinds: [{ id: "simple_building", label: "Building with a roof", declarations: BUILDING_DECLARATIONS }],
  solid: true,
  carver: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  bodySubtrahends,
  carveBodies,
  affectsCarve: (name) => CARVE_PARAMETERS.has(name),
  handles,
  isParameterShown,
  planShapes,
  linkPoints,
  mirrorFix,
};
