// The parts of a train hall (`ParamTrainHall`): per span the roof skin of
// roof and glass bands, the ribs and the end screens with their portal
// beams; girders and columns on the span lines, and side walls with
// windows. The hall runs along x from -L/2 to L/2, its spans side by side
// across y. Lengths in prototype millimetres.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { cylinder } from "../builders/revolved_solids";
import { evenlySpacedWindows, wallFrame, wallWithOpenings } from "./building_kit";

export type HallKind = "arch" | "gable";
export type HallEnds = "glazed" | "glazed_back" | "open";

export interface TrainHall {
  kind: HallKind;
  ends: HallEnds;
  walls: boolean;
  n: number;
  /** Half a span's width. */
  w: number;
  L: number;
  E: number;
  R: number;
  P: number;
  glazing: number;
  rt: number;
  ribSpacing: number;
  ribDepth: number;
  ribWidth: number;
  columnDiameter: number;
  F: number;
  windows?: { width: number; height: number; sill: number };
  materials: { roof: Material; glass: Material; iron: Material; wall: Material; column: Material };
}

const GLASS_OVERLAP = 50;
const RIB_TOP = 50;
const SCREEN_THICKNESS = 40;
const SCREEN_OVERLAP = 50;
const NO_SCREEN_WITHIN = 100;
const BEAM = 300;
const GIRDER_WIDTH = 300;
const GIRDER_HEIGHT = 550;
const GIRDER_BELOW = 500;
const COLUMN_BELOW = 450;
const COLUMN_SEGMENTS = 12;
const WINDOW_PITCH = 6000;
const WINDOW_HEAD_ROOM = 500;

/** The centre of span k across the hall. */
export function spanCentre(hall: TrainHall, k: number): number {
  return (k - (hall.n - 1) / 2) * 2 * hall.w;
}

/** The roof's height at the across-fraction u (-1..1) at depth i under its outer surface. */
export function sectionHeight(hall: TrainHall, u: number, i: number): number {
  const r = Math.max(1, hall.R - i);
  return hall.E + r * (hall.kind === "arch" ? Math.sqrt(Math.max(0, 1 - u * u)) : 1 - Math.abs(u));
}

/** The points of a band from u0 to u1: F per unit of u for arches, 2 per unit for gables. */
function bandFractions(hall: TrainHall, u0: number, u1: number): number[] {
  const m = Math.max(1, Math.round((hall.kind === "arch" ? hall.F : 2) * (u1 - u0)));
  return Array.from({ length: m + 1 }, (_, j) => u0 + ((u1 - u0) * j) / m);
}

/** A band of the span's section from u0 to u1 between depths i0 and i1, extruded along x from x0 to x1. */
function band(hall: TrainHall, k: number, u0: number, u1: number, i0: number, i1: number, x0: number, x1: number, material: Material): TriMesh {
  const yk = spanCentre(hall, k);
  const us = bandFractions(hall, u0, u1);
  const outline = [
    ...us.map((u) => new Vec3(x0, yk + u * (hall.w - i0), sectionHeight(hall, u, i0))),
    ...[...us].reverse().map((u) => new Vec3(x0, yk + u * (hall.w - i1), sectionHeight(hall, u, i1))),
  ];
  return prism(outline, [], x1 - x0, new Vec3(1, 0, 0), material);
}

/** The span's roof skin: roof material, glass, or glass in the middle share overlapping the roof on both sides. */
function skin(hall: TrainHall, k: number): TriMesh[] {
  const s = hall.glazing;
  const strip = (u0: number, u1: number, material: Material) => band(hall, k, u0, u1, 0, hall.rt, -hall.L / 2, hall.L / 2, material);
  if (s <= 0) return [strip(-1, 1, hall.materials.roof)];
  if (s >= 1) return [strip(-1, 1, hall.materials.glass)];
  const v = Math.min(s, GLASS_OVERLAP / hall.w);
  return [strip(-1, -s, hall.materials.roof), strip(s, 1, hall.materials.roof), strip(-s - v, s + v, hall.materials.glass)];
}

/** The ribs' positions along the hall: max(2, round(L / spacing) + 1) of them inside a margin. */
export function ribPositions(hall: TrainHall): number[] {
  const c = Math.max(2, Math.round(hall.L / hall.ribSpacing) + 1);
  const m = Math.min(hall.ribSpacing / 2, hall.L / 4);
  return Array.from({ length: c }, (_, i) => -hall.L / 2 + m + ((hall.L - 2 * m) * i) / (c - 1));
}

/** Every span's ribs: one rib built on the first span at x = 0 and placed by translation, since they are all alike. */
function ribs(hall: TrainHall): TriMesh[] {
  const rib = band(hall, 0, -1, 1, hall.rt - RIB_TOP, hall.rt + hall.ribDepth, -hall.ribWidth / 2, hall.ribWidth / 2, hall.materials.iron);
  const first = spanCentre(hall, 0);
  return Array.from({ length: hall.n }, (_, k) => ribPositions(hall).map((x) => rib.transformed(Mat4.translation(x, spanCentre(hall, k) - first, 0)))).flat();
}

/** Whether the ends have screens: not for open ends, nor for a portal within 100 of the roof's underside. */
export function hasEndScreens(hall: TrainHall): boolean {
  return hall.ends !== "open" && hall.P < sectionHeight(hall, 0, hall.rt) - NO_SCREEN_WITHIN;
}

/** The glass screen over the portal and the portal beam at an end (x the end's face, `inward` +1 or -1 into the hall). */
function endScreen(hall: TrainHall, k: number, x: number, inward: number): TriMesh[] {
  const { E, R, P, rt, w } = hall;
  const yk = spanCentre(hall, k);
  const gPrime = (P - E) / Math.max(1, R - rt);
  const g = P <= E ? 1 : hall.kind === "arch" ? Math.sqrt(Math.max(0, 1 - gPrime * gPrime)) : 1 - gPrime;
  const l = w - rt + SCREEN_OVERLAP;
  const depth = rt - SCREEN_OVERLAP;
  const steps = hall.kind === "arch" ? Math.max(2, Math.round(2 * hall.F * g)) : 2;
  const underside = Array.from({ length: steps + 1 }, (_, j) => -g + (2 * g * j) / steps).map((u) => new Vec3(x, yk + u * (w - depth), sectionHeight(hall, u, depth)));
  const outline = [
    new Vec3(x, yk - g * l, P - SCREEN_OVERLAP),
    ...(P < E ? [new Vec3(x, yk - l, E)] : []),
    ...underside,
    ...(P < E ? [new Vec3(x, yk + l, E)] : []),
    new Vec3(x, yk + g * l, P - SCREEN_OVERLAP),
  ];
  const [bx0, bx1] = inward > 0 ? [x, x + BEAM] : [x - BEAM, x];
  return [
    prism(outline, [], SCREEN_THICKNESS, new Vec3(inward, 0, 0), hall.materials.glass),
    boxFromRanges(bx0, bx1, yk - g * l - 50, yk + g * l + 50, P - BEAM, P, hall.materials.iron),
  ];
}

function endScreens(hall: TrainHall, k: number): TriMesh[] {
  if (!hasEndScreens(hall)) return [];
  const far = endScreen(hall, k, hall.L / 2, -1);
  return hall.ends === "glazed" ? [...endScreen(hall, k, -hall.L / 2, 1), ...far] : far;
}

/** The span lines that carry girders and columns: every boundary, without the outer two when the sides are walls. */
export function columnLines(hall: TrainHall): number[] {
  const lines = Array.from({ length: hall.n + 1 }, (_, m) => -hall.n * hall.w + 2 * hall.w * m);
  return hall.walls ? lines.slice(1, -1) : lines;
}

function columnsAndGirders(hall: TrainHall): TriMesh[] {
  const { E, L } = hall;
  const radius = Math.max(1, hall.columnDiameter / 2);
  const column = cylinder(radius, Math.max(1, E - COLUMN_BELOW), COLUMN_SEGMENTS, undefined, hall.materials.column);
  return columnLines(hall).flatMap((y) => [
    boxFromRanges(-L / 2, L / 2, y - GIRDER_WIDTH / 2, y + GIRDER_WIDTH / 2, E - GIRDER_BELOW, E - GIRDER_BELOW + GIRDER_HEIGHT, hall.materials.iron),
    ...ribPositions(hall).map((x) => column.transformed(Mat4.translation(x, y, 0))),
  ]);
}

/** The walls along both long sides, built inward, with windows every 6000 when they are on. */
function sideWalls(hall: TrainHall): TriMesh[] {
  if (!hall.walls) return [];
  const { L, E, n, w } = hall;
  const t = Math.max(300, hall.columnDiameter);
  const openings = hall.windows === undefined ? [] : evenlySpacedWindows(L, WINDOW_PITCH, hall.windows.width, hall.windows.sill, hall.windows.height);
  const frames = [wallFrame({ x: -L / 2, y: -n * w }, { x: L / 2, y: -n * w }), wallFrame({ x: L / 2, y: n * w }, { x: -L / 2, y: n * w })];
  // Both walls are alike in their frames: built once.
  const wall = wallWithOpenings(0, L, E + 50, t, hall.materials.wall, openings, hall.materials.glass);
  return frames.flatMap((frame) => wall.map((mesh) => mesh.transformed(frame)));
}

/** The highest a side window may reach: 500 under the springing. */
export function sideWindowHeight(E: number, sill: number, height: number): number {
  return Math.max(1, Math.min(height, E - sill - WINDOW_HEAD_ROOM));
}

export function trainHallParts(hall: TrainHall): TriMesh[] {
  // Every span's skin and end screens are the first span's moved across, since they are all alike.
  const first = [...skin(hall, 0), ...endScreens(hall, 0)];
  const y0 = spanCentre(hall, 0);
  const spans = Array.from({ length: hall.n }, (_, k) => (k === 0 ? first : first.map((mesh) => mesh.transformed(Mat4.translation(0, spanCentre(hall, k) - y0, 0))))).flat();
  return [...spans, ...ribs(hall), ...columnsAndGirders(hall), ...sideWalls(hall)];
}
