// The sizes an engine shed is built from, read from its parameters with
// their guards, and where its stands lie: the straight shed's bays side by
// side along its gate wall on y = 0, the roundhouse's fanned out around +y
// from the turntable centre. A roundhouse builds only the stands that fit in
// a full turn, so that no two overlap.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import type { ParameterView } from "../framework/parameter_view";
import { wallFrame } from "./building_kit";

export type ShedRoof = "gable" | "mono" | "flat";
export type ShedVent = "stacks" | "lantern" | "none";

export interface ShedWindows {
  width: number;
  height: number;
  sill: number;
}

export interface ShedLayout {
  ring: boolean;
  roof: ShedRoof;
  vent: ShedVent;
  /** Wall height W, roof height R (0 for flat), gate-wall height Wf. */
  W: number;
  R: number;
  Wf: number;
  /** Stands built. */
  n: number;
  /** Turntable radius, bay angle (radians). */
  r: number;
  a: number;
  /** Pitch of a stand (the inner chord for a roundhouse). */
  p: number;
  d: number;
  o: number;
  /** Gate width and height. */
  g: number;
  h: number;
  t: number;
  rt: number;
  lanternHeight: number;
  gablesAcross: number;
  windows: ShedWindows | undefined;
  doors: boolean;
  materials: { wall: Material; roof: Material; gate: Material; trim: Material; floor: Material; glass: Material };
}

const FULL_TURN = 2 * Math.PI;
/** Stands whose angles add up to a full turn within this much still count as fitting. */
const TURN_TOLERANCE = 1e-9;
const SMALLEST_BAY_ANGLE = 0.01;
/** Gates stay 400 clear of each side of their stand and 300 below the wall top. */
const GATE_SIDE_CLEARANCE = 800;
const GATE_HEAD_CLEARANCE = 300;

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/** How many stands of the angle (radians) fit in a full turn. */
export function standsInTurn(angle: number): number {
  return Math.floor(FULL_TURN / angle + TURN_TOLERANCE);
}

export function shedLayout(view: ParameterView, ring: boolean): ShedLayout {
  const roof = view.choice("roofStyle") as ShedRoof;
  const W = Math.max(1, view.boundedFloat("wallHeight"));
  const R = roof === "flat" ? 0 : Math.max(1, view.boundedFloat("roofHeight"));
  const r = Math.max(1, view.boundedFloat("innerRadius"));
  const a = Math.max(SMALLEST_BAY_ANGLE, (view.boundedFloat("bayAngle") * Math.PI) / 180);
  const bays = Math.max(1, view.boundedInt("bayCount"));
  const n = ring ? Math.max(1, Math.min(bays, standsInTurn(a))) : bays;
  const p = ring ? 2 * r * Math.sin(a / 2) : Math.max(1, view.boundedFloat("bayPitch"));
  const sill = Math.max(0, view.boundedFloat("sillHeight"));
  const vent = view.choice("ventStyle") as ShedVent;
  return {
    ring,
    roof,
    vent: vent === "lantern" && roof !== "gable" ? "stacks" : vent,
    W,
    R,
    Wf: roof === "mono" ? W + R : W,
    n,
    r,
    a,
    p,
    d: Math.max(1, view.boundedFloat("depth")),
    o: Math.max(0, view.boundedFloat("roofOverhang")),
    g: clamp(view.boundedFloat("gateWidth"), 1, Math.max(1, p - GATE_SIDE_CLEARANCE)),
    h: clamp(view.boundedFloat("gateHeight"), 1, Math.max(1, W - GATE_HEAD_CLEARANCE)),
    t: Math.max(1, view.boundedFloat("wallThickness")),
    rt: Math.max(1, view.boundedFloat("roofThickness")),
    lanternHeight: Math.max(1, view.boundedFloat("lanternHeight")),
    gablesAcross: Math.max(1, view.boundedInt("gablesAcross")),
    windows: view.bool("windows")
      ? { width: Math.max(1, view.boundedFloat("windowWidth")), height: clamp(view.boundedFloat("windowHeight"), 1, Math.max(100, W - sill - 300)), sill }
      : undefined,
    doors: view.choice("gateStyle") === "doors",
    materials: {
      wall: view.material("wallMaterial"),
      roof: view.material("roofMaterial"),
      gate: view.material("gateMaterial"),
      trim: view.material("trimMaterial"),
      floor: view.material("floorMaterial"),
      glass: view.material("glassMaterial"),
    },
  };
}

/** Half the straight shed's outer width. */
export function halfWidth(layout: ShedLayout): number {
  return (layout.n * layout.p) / 2 + layout.t;
}

/** The angle of the roundhouse's radial line i (radians). */
export function radialAngle(layout: ShedLayout, i: number): number {
  return Math.PI / 2 + (i - layout.n / 2) * layout.a;
}

/** The point at the angle (radians) and radius. */
export function polar(angle: number, radius: number): Vec2 {
  return new Vec2(radius * Math.cos(angle), radius * Math.sin(angle));
}

/** Whether the roundhouse's stands close a full turn, so that its first and last radial lines coincide. */
export function closesTurn(layout: ShedLayout): boolean {
  return layout.ring && Math.abs(layout.n * layout.a - FULL_TURN) < 1e-6;
}

/** Where a stand's gate sits: its wall frame and the gate centre along it. */
export interface GateFrame {
  frame: Mat4;
  centre: number;
}

/** The gate frames of the stands in order. */
export function gateFrames(layout: ShedLayout): GateFrame[] {
  return Array.from({ length: layout.n }, (_, j) => {
    if (!layout.ring) {
      const k = halfWidth(layout);
      return { frame: wallFrame({ x: -k, y: 0 }, { x: k, y: 0 }), centre: layout.t + (j + 0.5) * layout.p };
    }
    const from = polar(radialAngle(layout, j + 1), layout.r);
    const to = polar(radialAngle(layout, j), layout.r);
    return { frame: wallFrame(from, to), centre: layout.p / 2 };
  });
}
