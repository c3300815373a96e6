// `ParamLadder`: a fixed ladder standing `standoff` in front of the wall
// (y = 0, the ladder at negative y) on two stiles, with round or tread
// rungs, wall brackets and a safety cage of hoops and straps; the mesh is the
// union of its parts.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { lyingCylinder } from "../builders/revolved_solids";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { MID_GREY, rectangle } from "./plan_outlines";

export const LADDER_TYPE = "ParamLadder";
const RUNG_SEGMENTS = 8;
const BRACKET_HEIGHT = 50;
/** The cage: hoops every 900 of 8 pieces 8 thick and 50 high, bulging 700 from the wall, and 5 straps 50 by 8. */
const HOOP_SPACING = 900;
const HOOP_PIECES = 8;
const HOOP_THICKNESS = 8;
const HOOP_HEIGHT = 50;
const CAGE_BULGE = 700;
const STRAPS = 5;
/** Most rungs, brackets and hoops built, whatever a plan asks for. */
const MOST_REPEATS = 1000;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("height", "Height", 3000, { min: 300, max: 30000 }),
  declare.length("width", "Width", 450, { min: 150, max: 2000 }),
  declare.length("rungPitch", "Rung spacing", 280, { min: 150, max: 600 }),
  declare.length("firstRung", "First rung", 280, { min: 0, max: 2000 }),
  declare.choice("rungs", "Rungs", ["round", "tread"], "round"),
  declare.length("standoff", "Distance from wall", 150, { min: 0, max: 1000 }),
  declare.length("extension", "Stile extension", 0, { min: 0, max: 2000 }),
  declare.bool("cage", "Safety cage", false),
  declare.length("cageFrom", "Cage from", 2200, { min: 0, max: 30000 }),
  declare.material("material", "Material", "iron", { role: "fillcolor" }),
  declare.length("bracketSpacing", "Bracket spacing", 1500, { min: 300, max: 10000, details: true }),
  declare.length("stileWidth", "Stile width", 60, { min: 5, max: 300, details: true }),
  declare.length("stileDepth", "Stile depth", 12, { min: 3, max: 300, details: true }),
  declare.length("rungDiameter", "Rung diameter", 25, { min: 5, max: 100, details: true }),
  declare.length("treadDepth", "Tread depth", 140, { min: 20, max: 500, details: true }),
];

/** The heights of the rungs: from the first one every pitch up to the top. */
export function rungHeights(first: number, pitch: number, height: number): number[] {
  const out: number[] = [];
  for (let z = Math.max(0, first); z <= height && out.length < MOST_REPEATS; z += Math.max(1, pitch)) out.push(z);
  return out;
}

/** The heights of the wall brackets: spread from half a pitch above the foot to as far below the top. */
export function bracketHeights(pitch: number, height: number, spacing: number): number[] {
  const b = Math.min(pitch / 2, height / 2);
  const c = height - b;
  const d = Math.min(MOST_REPEATS, Math.max(1, Math.ceil((c - b) / Math.max(1, spacing))));
  return Array.from({ length: d + 1 }, (_, i) => b + ((c - b) * i) / d);
}

/** The cage's half ellipse at the angle (0 and pi at the stiles), around the ladder's line. */
function cagePoint(halfWidth: number, y: number, angle: number): Vec3 {
  return new Vec3(halfWidth * Math.cos(angle), y - CAGE_BULGE * Math.sin(angle), 0);
}

function cage(halfWidth: number, y: number, from: number, top: number, material: Material): TriMesh[] {
  const parts: TriMesh[] = [];
  for (let z = from, count = 0; z <= top && count < MOST_REPEATS; z += HOOP_SPACING, count++) {
    for (let k = 0; k < HOOP_PIECES; k++) {
      const p = cagePoint(halfWidth, y, (Math.PI * k) / HOOP_PIECES);
      const q = cagePoint(halfWidth, y, (Math.PI * (k + 1)) / HOOP_PIECES);
      // Each piece reaches half its thickness past its ends, so that neighbours overlap.
      const along = q.sub(p).normalize().scale(HOOP_THICKNESS / 2);
      const piece = bar(p.sub(along).add(new Vec3(0, 0, z)), q.add(along).add(new Vec3(0, 0, z)), HOOP_THICKNESS, HOOP_HEIGHT, material);
      if (piece !== undefined) parts.push(piece);
    }
  }
  for (let k = 1; k <= STRAPS; k++) {
    const at = cagePoint(halfWidth, y, (Math.PI * k) / (STRAPS + 1));
    parts.push(boxFromRanges(at.x - HOOP_HEIGHT / 2, at.x + HOOP_HEIGHT / 2, at.y - HOOP_THICKNESS / 2, at.y + HOOP_THICKNESS / 2, from, top, material));
  }
  return parts;
}

function buildParts(view: ParameterView): TriMesh[] {
  const material = view.material("material");
  const height = Math.max(1, view.boundedFloat("height"));
  const half = Math.max(1, view.boundedFloat("width")) / 2;
  const standoff = Math.max(0, view.boundedFloat("standoff"));
  const stile = Math.min(Math.max(1, view.boundedFloat("stileWidth")), half);
  const depth = Math.max(1, view.boundedFloat("stileDepth"));
  const y = -standoff;
  const top = height + Math.max(0, view.boundedFloat("extension"));
  const parts = [-1, 1].map((side) => boxFromRanges(side < 0 ? -half : half - stile, side < 0 ? -half + stile : half, y - depth / 2, y + depth / 2, 0, top, material));
  const diameter = Math.max(1, view.boundedFloat("rungDiameter"));
  const tread = view.choice("rungs") === "tread";
  const treadDepth = Math.max(1, view.boundedFloat("treadDepth"));
  for (const z of rungHeights(view.boundedFloat("firstRung"), view.boundedFloat("rungPitch"), height)) {
    // Rungs reach half into the stiles, so that the union joins them.
    if (tread) parts.push(boxFromRanges(-half + stile / 2, half - stile / 2, y - treadDepth / 2, y + treadDepth / 2, z - diameter, z, material));
    else parts.push(lyingCylinder(diameter / 2, 2 * half - stile, RUNG_SEGMENTS, undefined, material).transformed(Mat4.translation(-half + stile / 2, y, z).multiply(Mat4.rotationZ(-Math.PI / 2))));
  }
  if (standoff - depth / 2 > 0) {
    for (const z of bracketHeights(view.boundedFloat("rungPitch"), height, view.boundedFloat("bracketSpacing"))) {
      for (const side of [-1, 1]) parts.push(boxFromRanges(side < 0 ? -half : half - stile, side < 0 ? -half + stile : half, y, 0, z - BRACKET_HEIGHT / 2, z + BRACKET_HEIGHT / 2, material));
    }
  }
  const from = Math.max(0, view.boundedFloat("cageFrom"));
  if (view.bool("cage") && from < height) parts.push(...cage(half, y, from, height, material));
  return parts;
}

function planShapes(view: ParameterView): PlanShape[] {
  const half = Math.max(1, view.boundedFloat("width")) / 2;
  const rung = view.choice("rungs") === "tread" ? view.boundedFloat("treadDepth") : view.boundedFloat("rungDiameter");
  const reach = Math.max(0, view.boundedFloat("standoff")) + Math.max(view.boundedFloat("stileDepth"), rung) / 2;
  return [{ points: rectangle(-half, -reach, half, 0), color: MID_GREY }];
}

const HANDLES: readonly ParameterHandle[] = [
  parameterHandle(1, ["0", "-standoff", "height"], [["height", "z"]]),
  parameterHandle(2, ["width/2", "-standoff", "0"], [["width", "2*x"]]),
];

export const LADDER: ParametricType = {
  typeName: LADDER_TYPE,
  kinds: [{ id: "ladder", label: "Ladder", declarations: DECLARATIONS }],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  handles: () => HANDLES,
  isParameterShown: (name, view) => (name === "cageFrom" ? view.bool("cage") : name === "treadDepth" ? view.choice("rungs") === "tread" : true),
  planShapes,
  linkPoints: () => [{ id: "ladder-foot", kind: 7, name: "foot", position: new Vec3(0, 0, 0), direction: new Vec3(0, 1, 0) }],
  /** Mirrored across its own middle, x -> -x. */
  mirrorFix: () => scaleMatrix(-1, 1, 1),
};
