// `SolarRoofHorizon`: a fold-out solar roof. Rows of panel cells hang on
// ropes between booms carried by lines of inclined pole legs; a click rolls
// the cells out (or back in) over `animationTime` seconds. Each cell column
// of a section is one moving part placed by the rollout stage: folded
// together in the housing at the section's fold end at stage 0, spread out
// in a zig-zag at the target angle at stage 1, so rolling rebuilds nothing.
// The stage is stored (a static parameter, redrawn without a rebuild) so a
// plan opened mid-way carries on towards the stored target.
import { Mat4 } from "../../platform/core/mat4";
import type { Ray } from "../../platform/core/geometry3";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { colorMaterial, Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { bar, boxFromRanges } from "../builders/box_forms";
import { declare, parameterHandle, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingPart, MovingStructure, ParametricType, PlanShape } from "../framework/parametric_type";
import { BLACK, LIGHT_GREY, MID_GREY, rectangle } from "../types/plan_outlines";
import { GOLDENROD, peakPowerText, signPicture, signTextureName } from "./solar_roof_sign";

export const SOLAR_ROOF_TYPE = "SolarRoofHorizon";
/** The most cells along one section. */
const MAX_CELLS = 40;
const CELL_THICKNESS = 40;
const ROPE_THICKNESS = 30;
/** Run-time state: the rollout speed now, stage share a second. */
const SPEED = "rolloutSpeed";
const WHITE = { r: 1, g: 1, b: 1, a: 1 };
/** The panels' picture in the texture folder. */
export const CELLS_TEXTURE = "cells.png";
/** The info sign: half its board's side, and the height of the board's lower edge. */
const SIGN_HALF = 2000;
const SIGN_BOTTOM = 2500;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.section("Dimensions", "Dimensions"),
  declare.length("sectionLeftLength", "Left section length", 28900, { min: 100, max: 28900 }),
  declare.length("sectionRightLength", "Right section length", 28900, { min: 100, max: 28900 }),
  declare.length("sizeY", "Depth (Y)", 22000, { min: 1000, max: 100000 }),
  declare.length("sizeZ", "Height (Z)", 10000, { min: 1000, max: 100000 }),
  declare.bool("twoSided", "Two-sided", false),
  declare.length("leftExtensionLength", "Left extension length", 0, { min: 0, max: 28900 }),
  declare.length("rightExtensionLength", "Right extension length", 0, { min: 0, max: 28900 }),
  declare.section("Scaffolding", "Scaffolding"),
  declare.length("poleWidth", "Pole width", 300, { min: 100, max: 10000 }),
  declare.length("boomWidth", "Boom width", 1000, { min: 100, max: 10000 }),
  declare.length("toRopeOffset", "Rope offset", 2000, { min: 0, max: 20000 }),
  declare.length("toEndOffset", "End offset", 500, { min: 0, max: 20000 }),
  declare.int("yPoles", "Pole columns (Y)", 2, { min: 1, max: 10 }),
  declare.bool("disableRightSide", "Disable right side", false),
  declare.bool("twoSidedInverted", "Two-sided inverted", false),
  declare.material("poleMaterial", "Pole material", "iron"),
  declare.material("boomMaterial", "Boom material", "aluminium"),
  declare.material("housingMaterial", "Housing material", "plastic_white"),
  declare.section("Housing", "Housing"),
  declare.length("housingDownDepth", "Housing drop depth", 3000, { min: 500, max: 10000 }),
  declare.section("Foundation", "Foundation"),
  declare.length("foundationHeight", "Foundation height", 300, { min: 0, max: 5000 }),
  declare.material("foundationMaterial", "Foundation material", "concrete"),
  declare.section("Cell Config", "Cell Config"),
  declare.length("cellWidth", "Cell width", 4300, { min: 100, max: 10000 }),
  declare.length("cellLength", "Cell length", 1500, { min: 100, max: 10000 }),
  declare.length("cellXDist", "Cell X distance", 0, { min: 0, max: 1000 }),
  declare.length("cellYDist", "Cell Y distance", 100, { min: 0, max: 1000 }),
  declare.angle("targetAngleDeg", "Target angle", 15, { min: 0, max: 60 }),
  declare.length("minFoldedProjection", "Min folded projection", 2000, { min: 0, max: 10000 }),
  declare.material("panelMaterial", "Panel material", { color: { r: 0x0e / 255, g: 0x2a / 255, b: 0x57 / 255, a: 1 }, metalness: 0.2, roughness: 0.15, texture: CELLS_TEXTURE }),
  declare.bool("showInfoBox", "Show info box", true),
  declare.section("Animation", "Animation"),
  declare.scalar("animationTime", "Animation time", 30, { min: 1, max: 600 }),
  declare.scalar("rolloutStage", "Rollout stage", 0, { min: 0, max: 1, role: "percent" }),
  declare.scalar("rolloutTarget", "Rollout target", 1, { min: 0, max: 1, role: "percent" }),
];

/** A stretch of cells: from its fold end (where the housing is) towards its far end. */
export interface RoofSection {
  foldAt: number;
  farEnd: number;
}

/** The sections and the pole lines (x) of the roof. */
export function roofLayout(view: ParameterView): { sections: RoofSection[]; poleLines: number[] } {
  const right = view.boundedFloat("sectionRightLength");
  if (!view.bool("twoSided")) {
    return { sections: [{ foldAt: -right, farEnd: right }], poleLines: view.bool("disableRightSide") ? [-right] : [-right, right] };
  }
  const left = -view.boundedFloat("sectionLeftLength");
  const leftEnd = left - view.boundedFloat("leftExtensionLength");
  const rightEnd = right + view.boundedFloat("rightExtensionLength");
  // Each stretch folds towards its outer end; inverted, towards the middle.
  const stretch = (inner: number, outer: number): RoofSection => (view.bool("twoSidedInverted") ? { foldAt: inner, farEnd: outer } : { foldAt: outer, farEnd: inner });
  const sections = [stretch(0, left), stretch(0, right)];
  const poleLines = [left, 0, right];
  if (leftEnd < left) {
    sections.push(stretch(left, leftEnd));
    poleLines.unshift(leftEnd);
  }
  if (rightEnd > right) {
    sections.push(stretch(right, rightEnd));
    poleLines.push(rightEnd);
  }
  return { sections, poleLines };
}

function cellPitch(view: ParameterView): number {
  return view.boundedFloat("cellLength") + view.boundedFloat("cellXDist");
}

/** Cells along a section of the length: as many as fit at the target angle beside the folded pack, at most 40, even, none below 2. */
export function cellsAlong(view: ParameterView, length: number): number {
  const projected = cellPitch(view) * Math.cos((view.boundedFloat("targetAngleDeg") * Math.PI) / 180);
  const fit = Math.min(MAX_CELLS, Math.floor((length - view.boundedFloat("minFoldedProjection")) / projected));
  const even = fit - (fit % 2);
  return even >= 2 ? even : 0;
}

/** Cell rows across y: whole cells with their gaps. */
function cellRows(view: ParameterView): number {
  return Math.floor(view.boundedFloat("sizeY") / (view.boundedFloat("cellWidth") + view.boundedFloat("cellYDist")));
}

/** The y of each row of poles, spread over the depth. */
function poleRows(view: ParameterView): number[] {
  const depth = view.boundedFloat("sizeY");
  const count = Math.max(1, Math.round(view.boundedInt("yPoles")));
  return count === 1 ? [depth / 2] : Array.from({ length: count }, (_, i) => (i * depth) / (count - 1));
}

/** The rope height: just under the booms. */
function ropeZ(view: ParameterView): number {
  return view.boundedFloat("sizeZ") - view.boundedFloat("boomWidth");
}

function defined(mesh: TriMesh | undefined): TriMesh[] {
  return mesh === undefined ? [] : [mesh];
}

/** Each pole line: per row two inclined legs on foundations, and one boom across y on top. */
function scaffolding(view: ParameterView, sections: readonly RoofSection[], poleLines: readonly number[]): TriMesh[] {
  const poleWidth = view.boundedFloat("poleWidth");
  const boomWidth = view.boundedFloat("boomWidth");
  const sizeY = view.boundedFloat("sizeY");
  const sizeZ = view.boundedFloat("sizeZ");
  const foundation = view.boundedFloat("foundationHeight");
  const [pole, boom, ground] = [view.material("poleMaterial"), view.material("boomMaterial"), view.material("foundationMaterial")];
  const meshes: TriMesh[] = [];
  for (const x of poleLines) {
    // A leg on the side a section reaches stands at the rope offset, on the open side at the end offset.
    const feet = [-1, 1].map((side) => {
      const ropeSide = sections.some((s) => (s.foldAt === x && Math.sign(s.farEnd - x) === side) || (s.farEnd === x && Math.sign(s.foldAt - x) === side));
      return x + side * view.boundedFloat(ropeSide ? "toRopeOffset" : "toEndOffset");
    });
    for (const y of poleRows(view)) {
      for (const foot of feet) {
        if (foundation > 0) meshes.push(boxFromRanges(foot - poleWidth, foot + poleWidth, y - poleWidth, y + poleWidth, 0, foundation, ground));
        meshes.push(...defined(bar({ x: foot, y, z: foundation }, { x, y, z: sizeZ - boomWidth / 2 }, poleWidth, poleWidth, pole)));
      }
    }
    meshes.push(boxFromRanges(x - boomWidth / 2, x + boomWidth / 2, -poleWidth / 2, sizeY + poleWidth / 2, sizeZ - boomWidth, sizeZ, boom));
  }
  return meshes;
}

/** Per section: its ropes along each pole row and its housing under the boom at the fold end. */
function ropesAndHousings(view: ParameterView, sections: readonly RoofSection[]): TriMesh[] {
  const z = ropeZ(view);
  const sizeY = view.boundedFloat("sizeY");
  const housingLength = Math.max(view.boundedFloat("minFoldedProjection"), view.boundedFloat("poleWidth"));
  const rope = view.material("poleMaterial");
  const housing = view.material("housingMaterial");
  return sections.flatMap((s) => {
    const toward = Math.sign(s.farEnd - s.foldAt);
    const ropes = poleRows(view).flatMap((y) => defined(bar({ x: s.foldAt, y, z }, { x: s.farEnd, y, z }, ROPE_THICKNESS, ROPE_THICKNESS, rope)));
    const [x0, x1] = [s.foldAt, s.foldAt + toward * housingLength].sort((a, b) => a - b) as [number, number];
    return [...ropes, boxFromRanges(x0, x1, 0, sizeY, z - view.boundedFloat("housingDownDepth"), z, housing)];
  });
}

/** The peak power text of the roof's cells: every section's cells in every row. */
function powerText(view: ParameterView): string {
  const cells = roofLayout(view).sections.reduce((sum, s) => sum + cellsAlong(view, Math.abs(s.farEnd - s.foldAt)), 0) * cellRows(view);
  return peakPowerText(cells);
}

/** The info sign in front of the left end: a square goldenrod board on a post, its front showing the sign's picture. */
function infoSign(view: ParameterView, left: number): TriMesh[] {
  const poleWidth = view.boundedFloat("poleWidth");
  const y = -3 * poleWidth - 1000;
  const [x0, x1, z0, z1] = [left - SIGN_HALF, left + SIGN_HALF, SIGN_BOTTOM, SIGN_BOTTOM + 2 * SIGN_HALF];
  const post = defined(bar({ x: left, y, z: 0 }, { x: left, y, z: SIGN_BOTTOM }, 150, 150, view.material("poleMaterial")));
  const board = boxFromRanges(x0, x1, y - 150, y - 75, z0, z1, colorMaterial(GOLDENROD));
  // The face in front carries the picture: a box's front takes the picture's columns upwards and its rows to the right.
  const face = boxFromRanges(x0, x1, y - 175, y - 150, z0, z1, new Material(WHITE, signTextureName(view.elementId), 0, 0.8, 0));
  return [...post, board, face];
}

/** One column of cells across the rows: a flat panel per row, centred on the origin along x. */
function cellColumn(view: ParameterView, material: Material): TriMesh[] {
  const half = view.boundedFloat("cellLength") / 2;
  const rowPitch = view.boundedFloat("cellWidth") + view.boundedFloat("cellYDist");
  const gap = view.boundedFloat("cellYDist") / 2;
  return Array.from({ length: cellRows(view) }, (_, j) => boxFromRanges(-half, half, j * rowPitch + gap, (j + 1) * rowPitch - gap, -CELL_THICKNESS / 2, CELL_THICKNESS / 2, material));
}

/**
 * The cell columns of a section. At stage s each column takes the pitch
 * folded + s (extended - folded) along x; its tilt is the one at which the
 * cell's length projects onto that pitch; neighbours tilt the opposite way,
 * hanging from the rope in a zig-zag.
 */
function cellParts(view: ParameterView, section: RoofSection): MovingPart[] {
  const toward = Math.sign(section.farEnd - section.foldAt);
  const count = cellsAlong(view, Math.abs(section.farEnd - section.foldAt));
  if (count === 0 || cellRows(view) === 0) return [];
  const length = cellPitch(view);
  const cell = view.boundedFloat("cellLength");
  const extended = length * Math.cos((view.boundedFloat("targetAngleDeg") * Math.PI) / 180);
  const folded = Math.min(extended, view.boundedFloat("minFoldedProjection") / count);
  const z = ropeZ(view) - CELL_THICKNESS / 2;
  const meshes = cellColumn(view, view.material("panelMaterial"));
  return Array.from({ length: count }, (_, i) => ({
    label: `${SOLAR_ROOF_TYPE}/frame.cells`,
    meshes,
    placement: (stage: number) => {
      const pitch = folded + Math.min(1, Math.max(0, stage)) * (extended - folded);
      const tilt = Math.acos(Math.min(1, pitch / length));
      const drop = (cell * Math.sin(tilt)) / 2;
      return Mat4.translation(section.foldAt + toward * (i + 0.5) * pitch, 0, z - drop).multiply(Mat4.rotationY(toward * (i % 2 === 0 ? tilt : -tilt)));
    },
  }));
}

function buildMoving(view: ParameterView): MovingStructure {
  const { sections, poleLines } = roofLayout(view);
  const fixed = [...scaffolding(view, sections, poleLines), ...ropesAndHousings(view, sections)];
  if (view.bool("showInfoBox")) fixed.push(...infoSign(view, Math.min(...poleLines)));
  return { fixed, moving: sections.flatMap((section) => cellParts(view, section)) };
}

function stage(view: ParameterView): number {
  return Math.min(1, Math.max(0, view.boundedFloat("rolloutStage")));
}

function target(view: ParameterView): number {
  return Math.min(1, Math.max(0, view.boundedFloat("rolloutTarget")));
}

/** The x range of the field: from the outermost section end to the other. */
function fieldSpan(view: ParameterView): [number, number] {
  const ends = roofLayout(view).sections.flatMap((s) => [s.foldAt, s.farEnd]);
  return [Math.min(...ends), Math.max(...ends)];
}

/** A click on the roof's box turns the target round (to 0 from at least 0.5, else to 1) and starts the motion from rest. */
function click(view: ParameterView, ray: Ray): boolean {
  const [x0, x1] = fieldSpan(view);
  const pad = view.boundedFloat("poleWidth") / 2;
  if (rayBoxEntry(ray.origin, ray.direction, x0 - pad, -pad, 0, x1 + pad, view.boundedFloat("sizeY") + pad, view.boundedFloat("sizeZ")) === Infinity) return false;
  view.setFloat("rolloutTarget", target(view) >= 0.5 ? 0 : 1);
  view.runtime.set(SPEED, 0);
  return true;
}

/**
 * Moves the stage towards the target at up to 1 / animationTime a second,
 * speeding up and slowing down at four times that a second, and stores it.
 * True while it moved.
 */
function advance(view: ParameterView, milliseconds: number): boolean {
  const seconds = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0) / 1000;
  const left = target(view) - stage(view);
  if (seconds === 0 || left === 0) return false;
  const top = 1 / view.boundedFloat("animationTime");
  const acceleration = 4 * top;
  const speed = Math.min(top, (view.runtime.get(SPEED) ?? 0) + acceleration * seconds, Math.sqrt(2 * acceleration * Math.abs(left)));
  const step = Math.min(Math.abs(left), speed * seconds);
  const arrived = step >= Math.abs(left) - 1e-9;
  view.setFloat("rolloutStage", arrived ? target(view) : stage(view) + Math.sign(left) * step);
  if (arrived) view.runtime.delete(SPEED);
  else view.runtime.set(SPEED, speed);
  return true;
}

/** One-sided: the right section length, the depth in whole cell rows and the height; two-sided adds the left section and the extensions. */
function handles(view: ParameterView): readonly ParameterHandle[] {
  const depth = parameterHandle(3, ["3*poleWidth", "sizeY", "0"], [["sizeY", "floor(y / (cellWidth + cellYDist)) * (cellWidth + cellYDist) + 0.01"]]);
  const height = parameterHandle(1, ["0", "-2.6*poleWidth", "sizeZ"], [["sizeZ", "z"]]);
  const right = (assign: readonly (readonly [string, string])[]) => parameterHandle(2, ["sectionRightLength + poleWidth/2", "-2.6*poleWidth", "0"], assign);
  if (!view.bool("twoSided")) return [right([["sectionRightLength", "x - poleWidth/2"]]), depth, height];
  if (view.bool("twoSidedInverted")) return [right([["sectionRightLength", "x - poleWidth/2"], ["sectionLeftLength", "x - poleWidth/2"]]), depth, height];
  return [
    right([["sectionRightLength", "x - poleWidth/2"]]),
    parameterHandle(2, ["-sectionLeftLength - poleWidth/2", "-2.6*poleWidth", "0"], [["sectionLeftLength", "-x - poleWidth/2"]]),
    parameterHandle(2, ["sectionRightLength + rightExtensionLength + poleWidth/2", "-2.6*poleWidth", "0"], [["rightExtensionLength", "max(0, x - sectionRightLength - poleWidth/2)"]]),
    parameterHandle(2, ["-sectionLeftLength - leftExtensionLength - poleWidth/2", "-2.6*poleWidth", "0"], [["leftExtensionLength", "max(0, -x - sectionLeftLength - poleWidth/2)"]]),
    depth,
    height,
  ];
}

/** The field filled light grey, each pole line as a mid grey strip across y, the field's outline in black. */
function planShapes(view: ParameterView): PlanShape[] {
  const [x0, x1] = fieldSpan(view);
  const sizeY = view.boundedFloat("sizeY");
  const poleWidth = view.boundedFloat("poleWidth");
  const field = rectangle(x0, 0, x1, sizeY);
  return [
    { points: field, color: LIGHT_GREY },
    ...roofLayout(view).poleLines.map((x) => ({ points: rectangle(x - poleWidth / 2, -poleWidth / 2, x + poleWidth / 2, sizeY + poleWidth / 2), color: MID_GREY })),
    { points: [...field, field[0]!], color: BLACK, open: true },
  ];
}

/** Only a two-sided roof mirrors: its section and extension lengths change sides, which reflects it across x = 0. */
function mirrorFix(view: ParameterView): Mat4 | undefined {
  if (!view.bool("twoSided")) return undefined;
  for (const [a, b] of [["sectionLeftLength", "sectionRightLength"], ["leftExtensionLength", "rightExtensionLength"]] as const) {
    const [left, right] = [view.float(a), view.float(b)];
    view.setFloat(a, right);
    view.setFloat(b, left);
  }
  return scaleMatrix(-1, 1, 1);
}

export const SOLAR_ROOF: ParametricType = {
  typeName: SOLAR_ROOF_TYPE,
  kinds: [{ id: "standard", label: "Standard", declarations: DECLARATIONS }],
  interactive: true,
  animated: (view) => stage(view) !== target(view),
  staticParameters: ["rolloutStage", "rolloutTarget"],
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: stage,
  advance,
  stateKey: (view) => stage(view).toFixed(4),
  click,
  handles,
  planShapes,
  mirrorFix,
  pictures: (view) => (view.bool("showInfoBox") ? [signPicture(view.elementId, powerText(view))] : []),
};
