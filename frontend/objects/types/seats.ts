// `ParamSeats`: rows of seats along x, one bay per pitch: a seat of the ten
// point side profile extruded across the width, with "facing" a second seat
// facing it from the bay's far end and, with tables, a table between them.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { declare, parameterHandle, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { MID_GREY, rectangle } from "./plan_outlines";

export const SEATS_TYPE = "ParamSeats";
/** A seat is 500 long and starts 20 in from its end of the bay. */
const SEAT_LENGTH = 500;
const SEAT_INSET = 20;
/** A table top 640 long from 710 to 740 high on a leg 80 square. */
const TABLE_LENGTH = 640;
const TABLE_BOTTOM = 710;
const TABLE_TOP = 740;
const TABLE_LEG = 80;

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.int("bays", "Bays", 4, { min: 1, max: 60 }),
  declare.length("pitch", "Pitch", 1800, { min: 600, max: 4000 }),
  declare.choice("arrangement", "Arrangement", ["facing", "rows"], "facing"),
  declare.length("width", "Width", 1000, { min: 400, max: 4000 }),
  declare.length("backHeight", "Back height", 1150, { min: 600, max: 1600 }),
  declare.bool("tables", "Tables", false),
  declare.material("material", "Upholstery", { color: { r: 0.2, g: 0.25, b: 0.35, a: 1 }, metalness: 0.08, roughness: 0.9 }, { role: "fillcolor" }),
  declare.material("tableMaterial", "Table top", { color: { r: 0.82, g: 0.78, b: 0.7, a: 1 }, metalness: 0.05, roughness: 0.5 }),
];

/** The seat's side profile (x, z) from x0 facing s = ±1. */
export function seatProfile(x0: number, s: 1 | -1, backHeight: number): [number, number][] {
  return [
    [x0 + 80 * s, 0],
    [x0 + 400 * s, 0],
    [x0 + 400 * s, 380],
    [x0 + 500 * s, 400],
    [x0 + 500 * s, 470],
    [x0 + 120 * s, 470],
    [x0 + 100 * s, backHeight],
    [x0, backHeight],
    [x0 + 20 * s, 400],
    [x0 + 80 * s, 380],
  ];
}

/** Where the seats of a bay start and which way they face. */
function seatsOf(view: ParameterView): { x0: number; s: 1 | -1 }[] {
  const pitch = Math.max(1, view.boundedFloat("pitch"));
  const facing = view.choice("arrangement") === "facing";
  const seats: { x0: number; s: 1 | -1 }[] = [];
  for (let b = 0; b < Math.max(1, view.boundedInt("bays")); b++) {
    seats.push({ x0: b * pitch + SEAT_INSET, s: 1 });
    if (facing) seats.push({ x0: (b + 1) * pitch - SEAT_INSET, s: -1 });
  }
  return seats;
}

function buildParts(view: ParameterView): TriMesh[] {
  const width = Math.max(1, view.boundedFloat("width"));
  const back = Math.max(471, view.boundedFloat("backHeight"));
  const material = view.material("material");
  const parts = seatsOf(view).map(({ x0, s }) => {
    const section = seatProfile(x0, s, back).map(([x, z]) => new Vec3(x, -width / 2, z));
    return prism(section, [], width, new Vec3(0, 1, 0), material);
  });
  if (view.choice("arrangement") === "facing" && view.bool("tables")) {
    const pitch = Math.max(1, view.boundedFloat("pitch"));
    const top = view.material("tableMaterial");
    const half = Math.max(1, width / 2 - 50);
    for (let b = 0; b < Math.max(1, view.boundedInt("bays")); b++) {
      const mid = (b + 0.5) * pitch;
      parts.push(boxFromRanges(mid - TABLE_LENGTH / 2, mid + TABLE_LENGTH / 2, -half, half, TABLE_BOTTOM, TABLE_TOP, top));
      parts.push(boxFromRanges(mid - TABLE_LEG / 2, mid + TABLE_LEG / 2, -TABLE_LEG / 2, TABLE_LEG / 2, 0, TABLE_BOTTOM, top));
    }
  }
  return parts;
}

function planShapes(view: ParameterView): PlanShape[] {
  const width = Math.max(1, view.boundedFloat("width"));
  return seatsOf(view).map(({ x0, s }) => ({ points: rectangle(Math.min(x0, x0 + s * SEAT_LENGTH), -width / 2, Math.max(x0, x0 + s * SEAT_LENGTH), width / 2), color: MID_GREY }));
}

function isParameterShown(name: string, view: ParameterView): boolean {
  if (name === "tables") return view.choice("arrangement") === "facing";
  if (name === "tableMaterial") return view.choice("arrangement") === "facing" && view.bool("tables");
  return true;
}

export const SEATS: ParametricType = {
  typeName: SEATS_TYPE,
  kinds: [{ id: "seats", label: "Seats", declarations: DECLARATIONS }],
  solid: true,
  mountMode: "surface",
  buildsByUnion: true,
  buildParts,
  handles: () => [parameterHandle(2, ["pitch", "0", "0"], [["pitch", "x"]]), parameterHandle(3, ["0", "width/2", "0"], [["width", "2*y"]])],
  isParameterShown,
  planShapes,
  linkPoints: () => [{ id: "seats-foot", kind: 7, name: "foot", position: new Vec3(0, 0, 0), direction: new Vec3(0, 0, -1) }],
  mirrorFix: () => scaleMatrix(1, -1, 1),
};
