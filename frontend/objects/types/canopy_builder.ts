// The canopy of canopies, platforms and station canopies: a roof slab over
// a centre line (gable, butterfly, mono or flat), longitudinal beams on rows
// of 12-segment pillars standing on base plates, and fascia boards hanging
// from the eaves. Lengths in prototype millimetres, x along the canopy
// (centred on 0), y across it, z up.
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { cylinder } from "../builders/revolved_solids";
import { declare } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";

export type CanopyRoof = "gable" | "mono" | "butterfly" | "flat";
/** Where the pillars stand: "front" is the lean-to's row near its free eave. */
export type PillarRows = "single" | "double" | "front";

const PILLAR_SEGMENTS = 12;
/** The beam on each pillar row is 160 wide and 310 high, its top 50 above the roof height less 260. */
const BEAM_WIDTH = 160;
const BEAM_HEIGHT = 310;
const BEAM_TOP_BELOW_ROOF = 260 - 50;
/** Pillars start 50 below the base on a plate 90 high; the first and last stand 500 in from the ends. */
const PILLAR_SINK = 50;
const PLATE_HEIGHT = 90;
const END_INSET = 500;
/** A lean-to's pillar row stands 300 in from its free eave. */
const FRONT_ROW_INSET = 300;
const FASCIA_THICKNESS = 30;
const FASCIA_EXTRA = 50;

export interface CanopyInput {
  length: number;
  width: number;
  /** The centre line across the canopy. */
  y0: number;
  base: number;
  eaves: number;
  rise: number;
  roof: CanopyRoof;
  rows: PillarRows;
  pillarRadius: number;
  pillarSpacing: number;
  roofThickness: number;
  overhang: number;
  /** The eaves with a fascia board: -1 the low-y one, +1 the high-y one. */
  fascia: readonly (-1 | 1)[];
  fasciaDepth: number;
  roofMaterial: Material;
  pillarMaterial: Material;
  fasciaMaterial: Material;
}

/** The roof height at a lateral position. */
export function roofHeight(input: CanopyInput, y: number): number {
  const half = input.width / 2;
  const d = Math.min(1, Math.abs(y - input.y0) / half);
  switch (input.roof) {
    case "gable":
      return input.eaves + input.rise * (1 - d);
    case "butterfly":
      return input.eaves + input.rise * d;
    case "mono":
      return input.eaves + input.rise * Math.min(1, Math.max(0, (y - (input.y0 - half)) / input.width));
    default:
      return input.eaves;
  }
}

/** The lateral positions of the pillar rows. */
export function pillarRows(input: CanopyInput): number[] {
  if (input.rows === "front") return [input.y0 - input.width / 2 + FRONT_ROW_INSET];
  if (input.rows === "double") return [input.y0 - 0.3 * input.width, input.y0 + 0.3 * input.width];
  return [input.roof === "mono" ? input.y0 + input.width / 4 : input.y0];
}

/** The pillar positions along x: at least two, 500 in from the ends, about the spacing apart. */
export function pillarPositions(length: number, spacing: number): number[] {
  const usable = Math.max(1, length - 2 * END_INSET);
  const count = Math.max(2, Math.round(usable / Math.max(1, spacing)) + 1);
  return Array.from({ length: count }, (_, i) => -length / 2 + END_INSET + (usable * i) / (count - 1));
}

/** The roof slab: one prism along x over the cross-section of its panels. */
function roofSlab(input: CanopyInput): TriMesh {
  const half = input.width / 2;
  const ys = input.roof === "gable" || input.roof === "butterfly" ? [input.y0 - half, input.y0, input.y0 + half] : [input.y0 - half, input.y0 + half];
  const x0 = -input.length / 2 - input.overhang;
  const under = ys.map((y) => new Vec3(x0, y, roofHeight(input, y)));
  const over = [...ys].reverse().map((y) => new Vec3(x0, y, roofHeight(input, y) + input.roofThickness));
  return prism([...under, ...over], [], input.length + 2 * input.overhang, new Vec3(1, 0, 0), input.roofMaterial);
}

/** The parts of the canopy: roof, beams, pillars with their plates, fascia boards. */
export function canopyParts(input: CanopyInput): TriMesh[] {
  const parts = [roofSlab(input)];
  const radius = Math.max(1, input.pillarRadius);
  const xs = pillarPositions(input.length, input.pillarSpacing);
  for (const y of pillarRows(input)) {
    const beamTop = roofHeight(input, y) - BEAM_TOP_BELOW_ROOF;
    const beamBottom = beamTop - BEAM_HEIGHT;
    parts.push(boxFromRanges(-input.length / 2, input.length / 2, y - BEAM_WIDTH / 2, y + BEAM_WIDTH / 2, beamBottom, beamTop, input.pillarMaterial));
    const foot = input.base - PILLAR_SINK;
    for (const x of xs) {
      if (beamBottom > foot) parts.push(cylinder(radius, beamBottom - foot, PILLAR_SEGMENTS, { x, y, z: foot }, input.pillarMaterial));
      parts.push(boxFromRanges(x - 1.5 * radius, x + 1.5 * radius, y - 1.5 * radius, y + 1.5 * radius, foot, foot + PLATE_HEIGHT, input.pillarMaterial));
    }
  }
  const x0 = -input.length / 2 - input.overhang;
  const x1 = input.length / 2 + input.overhang;
  for (const side of input.fascia) {
    const edge = input.y0 + (side * input.width) / 2;
    const top = roofHeight(input, edge) + input.roofThickness;
    const y0 = side > 0 ? edge : edge - FASCIA_THICKNESS;
    parts.push(boxFromRanges(x0, x1, y0, y0 + FASCIA_THICKNESS, top - input.fasciaDepth - FASCIA_EXTRA, top, input.fasciaMaterial));
  }
  return parts;
}

/** The roof outline with the overhang (x0, y0, x1, y1). */
export function canopyOutline(input: Pick<CanopyInput, "length" | "width" | "y0" | "overhang">): [number, number, number, number] {
  return [-input.length / 2 - input.overhang, input.y0 - input.width / 2, input.length / 2 + input.overhang, input.y0 + input.width / 2];
}


/** The declarations every canopy-carrying type shares, each placed in its own table's order. */
export const CANOPY_DECLARATIONS = {
  pillarStyle: declare.choice("pillarStyle", "Pillars", ["single", "double"], "single"),
  pillarSpacing: declare.length("pillarSpacing", "Pillar spacing", 6000, { min: 1500, max: 20000 }),
  fascia: declare.bool("fascia", "Fascia board", true),
  roofMaterial: declare.material("roofMaterial", "Roof material", "corrugated_iron"),
  pillarMaterial: declare.material("pillarMaterial", "Pillar material", "steel_painted"),
  fasciaMaterial: declare.material("fasciaMaterial", "Fascia material", "wood_painted"),
  pillarDiameter: declare.length("pillarDiameter", "Pillar diameter", 200, { min: 60, max: 1000, details: true }),
  roofThickness: declare.length("roofThickness", "Roof thickness", 80, { min: 20, max: 500, details: true }),
  roofOverhang: declare.length("roofOverhang", "Roof overhang", 600, { min: 0, max: 3000, details: true }),
  fasciaDepth: declare.length("fasciaDepth", "Fascia depth", 300, { min: 50, max: 1500, details: true }),
};

/** The builder inputs read from those shared parameters. */
export function sharedCanopyInput(view: ParameterView): Pick<CanopyInput, "pillarRadius" | "pillarSpacing" | "roofThickness" | "overhang" | "fasciaDepth" | "roofMaterial" | "pillarMaterial" | "fasciaMaterial"> {
  return {
    pillarRadius: view.boundedFloat("pillarDiameter") / 2,
    pillarSpacing: view.boundedFloat("pillarSpacing"),
    roofThickness: Math.max(1, view.boundedFloat("roofThickness")),
    overhang: Math.max(0, view.boundedFloat("roofOverhang")),
    fasciaDepth: Math.max(1, view.boundedFloat("fasciaDepth")),
    roofMaterial: view.material("roofMaterial"),
    pillarMaterial: view.material("pillarMaterial"),
    fasciaMaterial: view.material("fasciaMaterial"),
  };
}
