// The layout of a station building (`ParamStation`): the main block on its
// platform face (y = 0, centred on x), the wings beside it, the tower at
// the back of a town station, the bays with their windows and doors, and
// the canopy along the platform face. Lengths in prototype millimetres.
import type { Material } from "../../render/materials/material";
import type { ParameterView } from "../framework/parameter_view";
import type { LeafSide, Opening } from "./building_kit";

export type StationKind = "country" | "halt" | "town";
export type StationRoof = "hip" | "gable" | "flat";

export interface StationBlock {
  x0: number;
  y0: number;
  length: number;
  depth: number;
  height: number;
  storeys: number;
  main: boolean;
  /** Whether the block's end at x0 (start) and at x0 + length (end) stand free. */
  startExposed: boolean;
  endExposed: boolean;
  /** A wing's end that meets the main block. */
  meets?: "start" | "end";
}

export interface StationLayout {
  kind: StationKind;
  roof: StationRoof;
  /** Storey height, storeys, length and depth of the main block. */
  s: number;
  n: number;
  L: number;
  D: number;
  /** Roof height: 0 for a flat roof. */
  R: number;
  overhang: number;
  roofThickness: number;
  bayWidth: number;
  t: number;
  plinth: number;
  windows: boolean;
  windowWidth: number;
  windowHeight: number;
  doorCount: number;
  doorsTowards: "start" | "end";
  chimneys: number;
  /** Wing storeys (1 for a halt, which has no wings). */
  wingStoreys: number;
  blocks: StationBlock[];
  tower?: { size: number; height: number; clocks: boolean; overhang: number };
  canopy?: { depth: number; height: number };
  materials: { wall: Material; roof: Material; trim: Material; door: Material; glass: Material; floor: Material; canopy: Material };
}

/** Station doors are 1500 wide and 2400 high. */
export const DOOR_WIDTH = 1500;
export const DOOR_HEIGHT = 2400;
/** Windows start 900 above their storey's floor and leave 1400 of it free. */
const WINDOW_SILL = 900;
const WINDOW_MARGIN = 1400;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function stationKind(view: ParameterView, kinds: Readonly<Record<StationKind, unknown>>): StationKind {
  const found = (Object.keys(kinds) as StationKind[]).find((kind) => kinds[kind] === view.declarations);
  return found ?? "country";
}

export function stationLayout(view: ParameterView, kind: StationKind): StationLayout {
  const roof = view.choice("roofStyle") as StationRoof;
  const s = Math.max(1, view.boundedFloat("storeyHeight"));
  const n = Math.max(1, view.boundedInt("storeys"));
  const L = view.boundedFloat("length");
  const D = view.boundedFloat("depth");
  const R = roof === "flat" ? 0 : Math.max(1, view.boundedFloat("roofHeight"));
  const bayWidth = view.boundedFloat("bayWidth");
  const wings = kind !== "halt";
  const wingStoreys = wings ? clamp(view.boundedInt("wingStoreys"), 1, n) : 1;
  const blocks: StationBlock[] = [{ x0: -L / 2, y0: 0, length: L, depth: D, height: n * s, storeys: n, main: true, startExposed: true, endExposed: true }];
  if (wings) {
    const Lw = Math.max(1, view.boundedFloat("wingLength"));
    const Dw = clamp(view.boundedFloat("wingDepth"), 1, D);
    const wing = { y0: 0, length: Lw, depth: Dw, height: wingStoreys * s, storeys: wingStoreys, main: false };
    blocks.push({ ...wing, x0: -L / 2 - Lw, startExposed: true, endExposed: false, meets: "end" }, { ...wing, x0: L / 2, startExposed: false, endExposed: true, meets: "start" });
  }
  const layout: StationLayout = {
    kind,
    roof,
    s,
    n,
    L,
    D,
    R,
    overhang: view.boundedFloat("roofOverhang"),
    roofThickness: view.boundedFloat("roofThickness"),
    bayWidth,
    t: view.boundedFloat("wallThickness"),
    plinth: view.boundedFloat("plinthHeight"),
    windows: view.bool("windows"),
    windowWidth: clamp(view.boundedFloat("windowWidth"), 1, 0.8 * bayWidth),
    windowHeight: clamp(view.boundedFloat("windowHeight"), 1, s - WINDOW_MARGIN),
    doorCount: view.boundedInt("doorCount"),
    doorsTowards: view.choice("doorsTowards") === "end" ? "end" : "start",
    chimneys: view.boundedInt("chimneys"),
    wingStoreys,
    blocks,
    materials: {
      wall: view.material("wallMaterial"),
      roof: view.material("roofMaterial"),
      trim: view.material("trimMaterial"),
      door: view.material("doorMaterial"),
      glass: view.material("glassMaterial"),
      floor: view.material("floorMaterial"),
      canopy: view.material("canopyMaterial"),
    },
  };
  if (kind === "town") {
    const size = Math.min(Math.max(1, view.boundedFloat("towerSize")), L, D);
    layout.tower = { size, height: Math.max(n * s + R + s, view.boundedFloat("towerHeight")), clocks: view.bool("towerClocks"), overhang: layout.overhang };
  }
  if (view.bool("canopy")) layout.canopy = { depth: Math.max(1, view.boundedFloat("canopyDepth")), height: clamp(view.boundedFloat("canopyHeight"), 1, n * s - 200) };
  return layout;
}

/** The bay centres along a run of the length: max(1, floor(length / bay width)) bays. */
export function bayCentres(length: number, bayWidth: number): number[] {
  const b = Math.max(1, Math.floor(length / bayWidth));
  return Array.from({ length: b }, (_, j) => (length * (j + 0.5)) / b);
}

/** The main block's door bays (0-based): doorCount of them, moved towards `doorsTowards` when they cannot stand in the middle. */
export function doorBays(layout: StationLayout): number[] {
  const b = bayCentres(layout.L, layout.bayWidth).length;
  const k = clamp(layout.doorCount, 0, b);
  const first = layout.doorsTowards === "start" ? Math.floor((b - k) / 2) : Math.ceil((b - k) / 2);
  return Array.from({ length: k }, (_, i) => first + i);
}

/** The window of storey i at bay centre c. */
export function windowAt(layout: StationLayout, storey: number, c: number): Opening {
  const bottom = storey * layout.s + WINDOW_SILL;
  return { x0: c - layout.windowWidth / 2, x1: c + layout.windowWidth / 2, bottom, top: bottom + layout.windowHeight };
}

/** A door opening at bay centre c, from the plinth up to 2400 above it. */
export function doorAt(layout: StationLayout, c: number): Opening {
  return { x0: c - DOOR_WIDTH / 2, x1: c + DOOR_WIDTH / 2, bottom: layout.plinth, top: layout.plinth + DOOR_HEIGHT, door: true };
}

/** Which side the door leaves hang on: left-hinged at the opening's start for "start", right-hinged at its end for "end". */
export function doorSide(layout: StationLayout): LeafSide {
  return layout.doorsTowards === "start" ? "left" : "right";
}
