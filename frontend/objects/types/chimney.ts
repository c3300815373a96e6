// `ParamChimney`: a chimney stack set into a roof — embedded foot, shaft with
// taper, sloping flashing collar (sheared onto a pitched roof), corbel
// courses, a chamfered cap and pots or a hood on posts. Every part is one
// block form (a 20-segment frustum for a round shaft, a rectangular frustum
// otherwise) centred on the shaft; the mesh is their union, with an optional
// bore for printing, and the roof gets a hole 4 % inside the embedded foot.
// Builders read bounded values: a count read from a plan is kept as stored
// but never built beyond its declared range.
import { Mat4 } from "../../platform/core/mat4";
import { reflectionAcrossX } from "../../document/elements/pose_matrix";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import { cylinder, frustum } from "../builders/revolved_solids";
import { declare, parameterHandle, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { LinkPoint, ParametricType, PlanShape } from "../framework/parametric_type";

export const CHIMNEY_TYPE = "ParamChimney";
const SEGMENTS = 20;
/** A pot's flange is this much wider than the pot. */
const FLANGE = 1.24;
const OUTLINE_COLOR = { r: 0.2, g: 0.2, b: 0.2, a: 1 };
const POT_COLOR = { r: 0.5, g: 0.5, b: 0.5, a: 1 };
const CIRCLE_POINTS = 32;

export const CHIMNEY_DECLARATIONS = [
  declare.choice("shaftShape", "Shaft shape", ["rectangular", "round"], "rectangular"),
  declare.choice("capStyle", "Cap", ["none", "crown", "pots", "hood"], "pots"),
  declare.length("sizeX", "Width", 900, { min: 150, max: 6000 }),
  declare.length("sizeY", "Depth", 600, { min: 150, max: 6000 }),
  declare.length("diameter", "Diameter", 700, { min: 150, max: 6000 }),
  declare.length("height", "Shaft height", 1600, { min: 100, max: 60000 }),
  declare.int("flueCount", "Flue count", 2, { min: 1, max: 8 }),
  declare.length("potDiameter", "Pot diameter", 250, { min: 50, max: 1500 }),
  declare.length("potHeight", "Pot height", 450, { min: 50, max: 2500 }),
  declare.length("hoodHeight", "Hood height", 300, { min: 50, max: 2000 }),
  declare.bool("flashing", "Flashing", true),
  declare.length("flashingSize", "Flashing width", 120, { min: 10, max: 1500 }),
  declare.length("embedDepth", "Embedded depth", 3000, { min: 0, max: 60000 }),
  declare.bool("hollow", "Hollow", false, { hint: "A shell instead of a solid block, open at the foot: for printing, which then needs far less material." }),
  declare.material("shaftMaterial", "Shaft material", "brick_red"),
  declare.material("capMaterial", "Cap material", "concrete_precast"),
  declare.material("potMaterial", "Pot material", "tile_clay_red"),
  declare.material("flashingMaterial", "Flashing material", "copper_patina"),
  declare.material("boreMaterial", "Flue material", "plastic_black", { details: true }),
  declare.int("corbelCourses", "Corbel courses", 2, { min: 0, max: 5, details: true }),
  declare.length("corbelStep", "Corbel step", 40, { min: 0, max: 300, details: true }),
  declare.length("capOverhang", "Cap overhang", 60, { min: 0, max: 600, details: true }),
  declare.length("capHeight", "Cap thickness", 90, { min: 10, max: 600, details: true }),
  declare.length("shaftTaper", "Shaft taper", 0, { min: 0, max: 1000, details: true }),
  declare.length("flashingHeight", "Flashing height", 150, { min: 10, max: 1000, details: true }),
  declare.angle("flashingPitch", "Flashing pitch", 0, { min: -60, max: 60, step: 1, details: true }),
  declare.choice("flashingFall", "Fall direction", ["x", "y"], "x", { details: true }),
  declare.length("wallThickness", "Wall thickness", 120, { min: 50, max: 1000, details: true }),
];

const CARVE_PARAMETERS: ReadonlySet<string> = new Set(["shaftShape", "sizeX", "sizeY", "diameter", "embedDepth", "boreMaterial"]);

const RECTANGULAR_HANDLES: readonly ParameterHandle[] = [
  parameterHandle(2, ["sizeX", "sizeY/2", "0"], [["sizeX", "max(1, x)"]]),
  parameterHandle(3, ["sizeX/2", "sizeY", "0"], [["sizeY", "max(1, y)"]]),
  parameterHandle(1, ["sizeX/2", "sizeY/2", "height"], [["height", "max(1, z)"]]),
];

const ROUND_HANDLES: readonly ParameterHandle[] = [
  parameterHandle(2, ["diameter", "diameter/2", "0"], [["diameter", "max(1, x)"]]),
  parameterHandle(1, ["diameter/2", "diameter/2", "height"], [["height", "max(1, z)"]]),
];

/** The values every part of the chimney derives from the parameters. */
interface Shaft {
  round: boolean;
  width: number;
  depth: number;
  cx: number;
  cy: number;
  height: number;
  taper: number;
  embed: number;
}

function shaftOf(view: ParameterView): Shaft {
  const round = view.choice("shaftShape") === "round";
  const width = Math.max(1, round ? view.boundedFloat("diameter") : view.boundedFloat("sizeX"));
  const depth = round ? width : Math.max(1, view.boundedFloat("sizeY"));
  const taper = Math.min(Math.max(0, view.boundedFloat("shaftTaper")), 0.4 * Math.min(width, depth));
  return { round, width, depth, cx: width / 2, cy: depth / 2, height: Math.max(1, view.boundedFloat("height")), taper, embed: Math.max(0, view.boundedFloat("embedDepth")) };
}

/** The block form standing on z0, centred on the shaft: bottom w x d, top inset on each side. */
function block(shaft: Shaft, z0: number, h: number, w: number, d: number, inset: number, material: Material): TriMesh {
  const height = Math.max(0.1, h);
  const mesh = shaft.round
    ? frustum(w / 2, height, Math.max(0, (w - 2 * inset) / 2), SEGMENTS, material)
    : pyramidFrustum(w, d, Math.max(0, w - 2 * inset), Math.max(0, d - 2 * inset), height, material);
  return mesh.transformed(Mat4.translation(shaft.cx, shaft.cy, z0));
}

/** The size on top of the corbels and the cap, and where the cap ends. */
interface Crown {
  width: number;
  depth: number;
  top: number;
}

function corbelsAndCap(view: ParameterView, shaft: Shaft, parts: TriMesh[] | undefined): Crown {
  let width = shaft.width - 2 * shaft.taper;
  let depth = shaft.depth - 2 * shaft.taper;
  let z = shaft.height;
  const step = view.boundedFloat("corbelStep");
  const courses = step > 0 ? view.boundedInt("corbelCourses") : 0;
  const shaftMaterial = parts && view.material("shaftMaterial");
  for (let i = 0; i < courses; i++) {
    width += 2 * step;
    depth += 2 * step;
    parts?.push(block(shaft, z, 1.5 * step, width, depth, 0, shaftMaterial!));
    z += 1.5 * step;
  }
  if (view.choice("capStyle") !== "none") {
    const overhang = Math.max(0, view.boundedFloat("capOverhang"));
    const thickness = Math.max(1, view.boundedFloat("capHeight"));
    width += 2 * overhang;
    depth += 2 * overhang;
    parts?.push(block(shaft, z, thickness, width, depth, Math.min(0.6 * thickness, overhang), view.material("capMaterial")));
    z += thickness;
  }
  return { width, depth, top: z };
}

interface Pot {
  x: number;
  y: number;
  diameter: number;
}

function pots(view: ParameterView, shaft: Shaft, crown: Crown): Pot[] {
  const count = Math.max(1, view.boundedInt("flueCount"));
  const pitch = crown.width / count;
  const diameter = Math.min(Math.max(1, view.boundedFloat("potDiameter")), pitch / FLANGE, crown.depth / FLANGE);
  return Array.from({ length: count }, (_, i) => ({ x: shaft.cx + (i - (count - 1) / 2) * pitch, y: shaft.cy, diameter }));
}

/** One pot's foot, body and rim standing on the origin (all pots of a chimney have the same size). */
function buildPot(diameter: number, height: number, material: Material): TriMesh[] {
  const radius = diameter / 2;
  const flange = (FLANGE * diameter) / 2;
  return [
    frustum(flange, 0.1 * height, radius, SEGMENTS, material),
    cylinder(radius, 0.78 * height, SEGMENTS, { x: 0, y: 0, z: 0.1 * height }, material),
    frustum(radius, 0.12 * height, flange, SEGMENTS, material).transformed(Mat4.translation(0, 0, 0.88 * height)),
  ];
}

function buildHood(view: ParameterView, shaft: Shaft, crown: Crown, parts: TriMesh[]): void {
  const material = view.material("capMaterial");
  const postHeight = Math.max(1, view.boundedFloat("hoodHeight"));
  const post = Math.max(10, 0.14 * Math.min(crown.width, crown.depth));
  const thickness = 0.8 * Math.max(1, view.boundedFloat("capHeight"));
  const m = shaft.round ? Math.SQRT1_2 : 1;
  for (const sx of [-1, 1]) {
    for (const sy of [-1, 1]) {
      const x = shaft.cx + sx * (crown.width / 2 - post) * m - post / 2;
      const y = shaft.cy + sy * (crown.depth / 2 - post) * m - post / 2;
      parts.push(boxFromRanges(x, x + post, y, y + post, crown.top, crown.top + postHeight, material));
    }
  }
  parts.push(block(shaft, crown.top + postHeight, thickness, crown.width, crown.depth, 0.5 * thickness, material));
}

/** The flashing collar, sheared onto the roof pitch along its fall direction. */
function buildFlashing(view: ParameterView, shaft: Shaft): TriMesh | undefined {
  const size = view.boundedFloat("flashingSize");
  if (!view.bool("flashing") || !(size > 0)) return undefined;
  const collar = block(shaft, 0, Math.max(1, view.boundedFloat("flashingHeight")), shaft.width + 2 * size, shaft.depth + 2 * size, size, view.material("flashingMaterial"));
  const pitch = (view.boundedFloat("flashingPitch") * Math.PI) / 180;
  if (pitch === 0) return collar;
  const slope = Math.tan(pitch);
  const alongX = view.choice("flashingFall") === "x";
  const shear = Mat4.fromRows([
    [1, 0, 0, 0],
    [0, 1, 0, 0],
    [alongX ? slope : 0, alongX ? 0 : slope, 1, -slope * (alongX ? shaft.cx : shaft.cy)],
    [0, 0, 0, 1],
  ]);
  return collar.transformed(shear);
}

function buildParts(view: ParameterView): TriMesh[] {
  const shaft = shaftOf(view);
  const shaftMaterial = view.material("shaftMaterial");
  const parts: TriMesh[] = [];
  if (shaft.embed > 0) parts.push(block(shaft, -shaft.embed, shaft.embed, shaft.width, shaft.depth, 0, shaftMaterial));
  parts.push(block(shaft, 0, shaft.height, shaft.width, shaft.depth, shaft.taper, shaftMaterial));
  const flashing = buildFlashing(view, shaft);
  if (flashing !== undefined) parts.push(flashing);
  const crown = corbelsAndCap(view, shaft, parts);
  const cap = view.choice("capStyle");
  if (cap === "pots") {
    const height = Math.max(1, view.boundedFloat("potHeight"));
    const material = view.material("potMaterial");
    const placed = pots(view, shaft, crown);
    const pot = buildPot(placed[0]!.diameter, height, material);
    for (const { x, y } of placed) parts.push(...pot.map((part) => part.transformed(Mat4.translation(x, y, crown.top))));
  } else if (cap === "hood") {
    buildHood(view, shaft, crown, parts);
  }
  return parts;
}

/** The bore of a hollow chimney: closed under the top, open at the foot; none when it would be empty. */
function bore(view: ParameterView): TriMesh[] {
  if (!view.bool("hollow")) return [];
  const shaft = shaftOf(view);
  const wall = Math.min(Math.max(1, view.boundedFloat("wallThickness")), Math.min(shaft.width, shaft.depth) / 3);
  const width = shaft.width - 2 * (wall + shaft.taper);
  const depth = shaft.depth - 2 * (wall + shaft.taper);
  const bottom = -shaft.embed - wall;
  const top = shaft.height - wall;
  if (!(width > 0) || !(depth > 0) || !(top > bottom)) return [];
  return [block(shaft, bottom, top - bottom, width, depth, 0, view.material("boreMaterial"))];
}

function carveBodies(view: ParameterView): TriMesh[] {
  const shaft = shaftOf(view);
  if (shaft.embed === 0) return [];
  const inset = 0.04 * Math.min(shaft.width, shaft.depth);
  return [block(shaft, -shaft.embed, shaft.embed, shaft.width - 2 * inset, shaft.depth - 2 * inset, 0, view.material("boreMaterial"))];
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const round = view.choice("shaftShape") === "round";
  const cap = view.choice("capStyle");
  const flashing = view.bool("flashing");
  switch (name) {
    case "diameter":
      return round;
    case "sizeX":
    case "sizeY":
      return !round;
    case "capOverhang":
    case "capHeight":
      return cap !== "none";
    case "flueCount":
    case "potDiameter":
    case "potHeight":
      return cap === "pots";
    case "hoodHeight":
      return cap === "hood";
    case "flashingSize":
    case "flashingHeight":
    case "flashingPitch":
      return flashing;
    case "flashingFall":
      return flashing && view.float("flashingPitch") !== 0;
    case "wallThickness":
      return view.bool("hollow");
    case "corbelStep":
      return view.int("corbelCourses") > 0;
    default:
      return true;
  }
}

function circle(cx: number, cy: number, diameter: number): { x: number; y: number }[] {
  return Array.from({ length: CIRCLE_POINTS }, (_, i) => {
    const angle = (2 * Math.PI * i) / CIRCLE_POINTS;
    return { x: cx + (diameter / 2) * Math.cos(angle), y: cy + (diameter / 2) * Math.sin(angle) };
  });
}

function planShapes(view: ParameterView): PlanShape[] {
  const shaft = shaftOf(view);
  const cap = view.choice("capStyle");
  const step = view.boundedFloat("corbelStep");
  const reach = view.boundedInt("corbelCourses") * step - shaft.taper + (cap === "none" ? 0 : view.boundedFloat("capOverhang"));
  const w = shaft.width + 2 * reach;
  const d = shaft.depth + 2 * reach;
  const outline = shaft.round
    ? circle(shaft.cx, shaft.cy, w)
    : [
        { x: shaft.cx - w / 2, y: shaft.cy - d / 2 },
        { x: shaft.cx + w / 2, y: shaft.cy - d / 2 },
        { x: shaft.cx + w / 2, y: shaft.cy + d / 2 },
        { x: shaft.cx - w / 2, y: shaft.cy + d / 2 },
      ];
  const shapes: PlanShape[] = [{ points: outline, color: OUTLINE_COLOR }];
  if (cap === "pots") {
    const crown = corbelsAndCap(view, shaft, undefined);
    for (const pot of pots(view, shaft, crown)) shapes.push({ points: circle(pot.x, pot.y, pot.diameter), color: POT_COLOR });
  }
  return shapes;
}

function linkPoints(view: ParameterView): LinkPoint[] {
  const shaft = shaftOf(view);
  return [{ id: "chimney-base", kind: 7, name: "base", position: new Vec3(shaft.cx, shaft.cy, 0), direction: new Vec3(0, 0, -1) }];
}

/** A pitched flashing falling along x flips its pitch; the stack is reflected across its own plane x = W/2. */
function mirrorFix(view: ParameterView): Mat4 {
  const shaft = shaftOf(view);
  if (view.bool("flashing") && view.choice("flashingFall") === "x") view.parameters.set("flashingPitch", "f", -view.float("flashingPitch"));
  return reflectionAcrossX(shaft.width);
}

export const CHIMNEY: ParametricType = {
  typeName: CHIMNEY_TYPE,
  kinds: [{ id: "chimney", label: "Chimney", declarations: CHIMNEY_DECLARATIONS }],
  solid: true,
  carver: true,
  host: false,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  bodySubtrahends: bore,
  carveBodies,
  affectsCarve: (name) => CARVE_PARAMETERS.has(name),
  handles: (view) => (view.choice("shaftShape") === "round" ? ROUND_HANDLES : RECTANGULAR_HANDLES),
  isParameterShown,
  planShapes,
  linkPoints,
  mirrorFix,
};

