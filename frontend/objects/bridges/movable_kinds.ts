// The movable kinds of `ParamBridge` in the builders' frame, each as fixed
// parts and moving parts with their placement for an opening fraction:
// `bascule` (one or two leaves turning up about x at their pivots, the far
// ends cut back to clear, counterweights turning down into pivot piers shaped
// to let them pass), `swing` (a truss span with circular deck ends turning
// about the vertical through its centre on a round pivot pier, between
// approach piers with concave faces) and `lift` (a truss span rising between
// four portal towers, their counterweights going down as it rises).
import { Mat4 } from "../../platform/core/mat4";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { cylinder } from "../builders/revolved_solids";
import type { MovingPart } from "../framework/parametric_type";
import type { ParameterView } from "../framework/parameter_view";
import { clamp, deckSlab, pierWidthOf, planPrism, profilePrism, type BridgeLayout } from "./bridge_layout";
import { trussSpan, type TrussSpec } from "./truss_span";

export const BASCULE_DEGREES = 85;
export const SWING_DEGREES = 90;
const CUT_SAMPLES = 6;
const ARC_POINTS = 12;
const PIVOT_SEGMENTS = 24;

export interface MovableStructure {
  fixed: TriMesh[];
  moving: MovingPart[];
}

type Point = { y: number; z: number };

/** Bascule sizes: leaf length, girder depth, web thickness, girder offset, pivot height. */
export function basculeSizes(view: ParameterView, layout: BridgeLayout): { leaf: number; gd: number; wt: number; X: number; pivot: number; double: boolean } {
  const double = view.choice("leaves") === "double";
  const wt = Math.max(1, view.boundedFloat("webThickness"));
  return {
    double,
    leaf: double ? layout.S / 2 : layout.S,
    gd: Math.max(1, view.boundedFloat("girderDepth")),
    wt,
    X: Math.max(2 * wt, layout.b - 2 * wt),
    pivot: -layout.D / 2,
  };
}

/** The pivot pier's depth along the bridge: the counterweight turns inside it. */
export function basculePierDepth(layout: BridgeLayout, gd: number, leaf: number): number {
  return Math.max(layout.P, 1.2 * gd, 0.22 * leaf);
}

function rotationAboutX(z: number, y: number, angle: number): Mat4 {
  return Mat4.translation(0, y, z).multiply(Mat4.rotationX(angle)).multiply(Mat4.translation(0, -y, -z));
}

export function buildBascule(view: ParameterView, layout: BridgeLayout): MovableStructure {
  const { b, D, ground, S } = layout;
  const { double, leaf, gd, wt, X, pivot } = basculeSizes(view, layout);
  const steel = view.material("structureMaterial");
  const deck = view.material("deckMaterial");
  const pierMaterial = view.material("pierMaterial");
  // The far end at depth n below the pivot is cut back so that it clears when raised.
  const endAt = (z: number) => {
    const n = Math.abs(pivot - z);
    return leaf - (Math.sqrt(leaf * leaf + n * n) - leaf) - Math.max(1, 0.02 * n);
  };
  const cutFrom = (z0: number, z1: number): Point[] => Array.from({ length: CUT_SAMPLES }, (_, i) => {
    const z = z0 + ((z1 - z0) * i) / (CUT_SAMPLES - 1);
    return { y: endAt(z), z };
  });
  const tail = view.bool("counterweight") ? 0.22 * leaf : 0;
  const leafMeshes: TriMesh[] = [profilePrism([{ y: -tail, z: 0 }, ...cutFrom(0, -D), { y: -tail, z: -D }], -b, b, deck)];
  const girderTop = -D / 2;
  const girderBottom = -D - gd;
  for (const side of [-1, 1]) {
    const x = side * X;
    leafMeshes.push(profilePrism([{ y: 0, z: girderTop }, ...cutFrom(girderTop, girderBottom), { y: 0, z: girderBottom }], x - wt / 2, x + wt / 2, steel));
    const flangeTop = girderBottom + 2 * wt;
    leafMeshes.push(profilePrism([{ y: 0, z: flangeTop }, ...cutFrom(flangeTop, girderBottom), { y: 0, z: girderBottom }], x - 2 * wt, x + 2 * wt, steel));
  }
  // Every point of the leaf behind the pivot, whose turning radius the pier must clear.
  const behind: Point[] = [{ y: -tail, z: 0 }, { y: -tail, z: -D }, { y: 0, z: girderBottom }];
  if (tail > 0) {
    const weightBottom = -D - 1.6 * gd;
    const weightTop = -D - 0.02 * gd;
    leafMeshes.push(boxFromRanges(-X, X, -tail, 0.05 * leaf, weightBottom, weightTop, steel));
    const smallBottom = weightBottom - 0.6 * gd;
    leafMeshes.push(boxFromRanges(-0.7 * X, 0.7 * X, -0.75 * tail, -0.25 * tail, smallBottom, weightBottom + 0.1 * gd, steel));
    behind.push({ y: -tail, z: weightBottom }, { y: -0.75 * tail, z: smallBottom }, { y: -0.25 * tail, z: smallBottom });
  }
  const radius = (p: Point) => Math.hypot(p.y, p.z - pivot);
  const clearance = Math.max(1, 0.05 * gd);
  const swept = Math.max(...behind.map(radius)) + clearance;
  // The deck's tail corners swing back by their radius; the fixed deck end starts behind them.
  const deckClear = Math.max(radius({ y: -tail, z: 0 }), radius({ y: -tail, z: -D })) + clearance;
  const depth = Math.max(basculePierDepth(layout, gd, leaf), deckClear + Math.max(1, 0.1 * layout.P));
  const floor = pivot - swept;
  const pierOutline: Point[] = floor - ground >= 1
    ? [{ y: -depth, z: ground }, { y: 0, z: ground }, { y: 0, z: floor }, { y: -deckClear, z: floor }, { y: -deckClear, z: -D / 2 }, { y: -depth, z: -D / 2 }]
    : [{ y: -depth, z: ground }, { y: -deckClear, z: ground }, { y: -deckClear, z: -D / 2 }, { y: -depth, z: -D / 2 }];
  const width = pierWidthOf(view, layout);
  const pivotPier = (): TriMesh[] => [
    ...(-D / 2 - ground >= 1 ? [profilePrism(pierOutline, -width / 2, width / 2, pierMaterial)] : []),
    deckSlab(layout, deck, b, -depth, -deckClear),
  ];
  const fixed: TriMesh[] = [...pivotPier()];
  const moving: MovingPart[] = [];
  const angle = (u: number) => (clamp(u, 0, 1) * BASCULE_DEGREES * Math.PI) / 180;
  if (double) {
    const turn = Mat4.translation(0, S, 0).multiply(Mat4.rotationZ(Math.PI));
    const back = turn.inverse()!;
    moving.push({ label: "leaf1", meshes: leafMeshes, placement: (u) => rotationAboutX(pivot, 0, angle(u)) });
    moving.push({ label: "leaf2", meshes: leafMeshes.map((mesh) => mesh.transformed(turn)), placement: (u) => turn.multiply(rotationAboutX(pivot, 0, angle(u))).multiply(back) });
    fixed.push(...pivotPier().map((mesh) => mesh.transformed(turn)));
  } else {
    moving.push({ label: "leaf", meshes: leafMeshes, placement: (u) => rotationAboutX(pivot, 0, angle(u)) });
    const rest = layout.P;
    if (-D / 2 - ground >= 1) fixed.push(boxFromRanges(-width / 2, width / 2, S, S + rest, ground, -D / 2, pierMaterial));
    fixed.push(deckSlab(layout, deck, b, S, S + rest));
  }
  return { fixed, moving };
}

/** The truss of a swing or lift span: chord depth 0.12 and web width 0.08 of the truss depth, through, with portal bracing. */
function movableTruss(view: ParameterView, layout: BridgeLayout, y0: number, y1: number): TrussSpec {
  const d = Math.max(1, view.boundedFloat("trussDepth"));
  return {
    y0,
    y1,
    b: layout.b,
    t: clamp(view.boundedFloat("plateThickness"), 1, layout.b / 2),
    d,
    c: 0.12 * d,
    web: 0.08 * d,
    panels: view.boundedInt("panelCount"),
    pattern: view.choice("pattern"),
    bottom: -layout.D,
    through: true,
    portalBracing: true,
  };
}

/** The swing span's deck-end radius about the span centre. */
export function swingRadius(layout: BridgeLayout): number {
  return Math.max(layout.S / 2, 1.05 * layout.b);
}

/** The swing deck's outline: straight sides at the half-width, circular ends about (0, S/2). */
export function swingDeckOutline(layout: BridgeLayout, half: number): { x: number; y: number }[] {
  const R = swingRadius(layout);
  const centre = layout.S / 2;
  const end = (sign: number) => Array.from({ length: ARC_POINTS }, (_, i) => {
    const x = sign * (-half + (2 * half * i) / (ARC_POINTS - 1));
    return { x, y: centre - sign * Math.sqrt(Math.max(0, R * R - x * x)) };
  });
  return [...end(1), ...end(-1)];
}

export function buildSwing(view: ParameterView, layout: BridgeLayout): MovableStructure {
  const { b, D, ground, S } = layout;
  const steel = view.material("structureMaterial");
  const pierMaterial = view.material("pierMaterial");
  const R = swingRadius(layout);
  const centre = S / 2;
  // The trusses end where the circle meets the deck edges, so that the span turns clear of the approach piers.
  const reach = Math.sqrt(Math.max(0, R * R - b * b));
  const spec = movableTruss(view, layout, centre - reach, centre + reach);
  const meshes = [...trussSpan(spec, steel), planPrism(swingDeckOutline(layout, b - spec.t / 2), -D, 0, view.material("deckMaterial"))];
  const fixed: TriMesh[] = [];
  const pivotHeight = -D - ground;
  if (pivotHeight >= 1) fixed.push(cylinder(Math.max(1, view.boundedFloat("pivotRadius")), pivotHeight, PIVOT_SEGMENTS, { x: 0, y: centre, z: ground }, pierMaterial));
  if (layout.H > 1) {
    const gap = Math.max(1, Math.min(0.06 * b, 0.004 * S));
    const face = R + gap;
    const half = Math.min(pierWidthOf(view, layout) / 2, 0.999 * face);
    for (const sign of [1, -1]) {
      const arc = Array.from({ length: ARC_POINTS }, (_, i) => {
        const x = -half + (2 * half * i) / (ARC_POINTS - 1);
        return { x, y: centre - sign * Math.sqrt(face * face - x * x) };
      });
      const outer = centre - sign * (face + layout.P);
      fixed.push(planPrism([...arc, { x: half, y: outer }, { x: -half, y: outer }], ground, 0, pierMaterial));
    }
  }
  const turn = (u: number) => Mat4.translation(0, centre, 0).multiply(Mat4.rotationZ((clamp(u, -1, 1) * SWING_DEGREES * Math.PI) / 180)).multiply(Mat4.translation(0, -centre, 0));
  return { fixed, moving: [{ label: "swing", meshes, placement: turn }] };
}

/** Lift tower sizes: width, inset of the opening, plate thickness, the gap to the span, the height above the deck. */
export function liftTower(view: ParameterView, layout: BridgeLayout): { width: number; inset: number; t: number; gap: number; top: number; rise: number } {
  const width = Math.max(1, view.boundedFloat("towerWidth"));
  const t = clamp(view.boundedFloat("plateThickness"), 1, layout.b / 2);
  const rise = Math.max(1, view.boundedFloat("towerHeight"));
  const d = Math.max(1, view.boundedFloat("trussDepth"));
  return { width, inset: Math.max(1, 0.35 * width), t, gap: Math.max(1, 0.05 * t), top: rise + d + 0.35 * width, rise };
}

export function buildLift(view: ParameterView, layout: BridgeLayout): MovableStructure {
  const { b, D, ground, S } = layout;
  const steel = view.material("structureMaterial");
  const pierMaterial = view.material("pierMaterial");
  const spec = movableTruss(view, layout, 0, S);
  const span = [...trussSpan(spec, steel), deckSlab(layout, view.material("deckMaterial"), b - spec.t / 2, 0, S)];
  const tower = liftTower(view, layout);
  const { width, inset, t, gap, top, rise } = tower;
  const outerX = b + gap + t;
  const hasPier = -D - ground >= 1;
  const foot = hasPier ? -D - Math.min(D, -D - ground) / 2 : ground;
  const fixed: TriMesh[] = [];
  const weights: TriMesh[][] = [[], []];
  const margin = Math.max(1, 0.05 * inset);
  const weightTop = top - inset - margin;
  const weightHeight = Math.min(0.5 * spec.d, top - foot - 2 * inset - 2 * margin - rise);
  [0, S].forEach((y, end) => {
    const y0 = y - width / 2;
    const y1 = y + width / 2;
    if (hasPier) fixed.push(boxFromRanges(-outerX, outerX, y0, y1, ground, -D, pierMaterial));
    const frame = [{ y: y0, z: foot }, { y: y1, z: foot }, { y: y1, z: top }, { y: y0, z: top }];
    const opening = [{ y: y0 + inset, z: foot + inset }, { y: y1 - inset, z: foot + inset }, { y: y1 - inset, z: top - inset }, { y: y0 + inset, z: top - inset }];
    const hasOpening = y1 - y0 > 2 * inset && top - foot > 2 * inset;
    for (const side of [-1, 1]) {
      const x0 = side * (b + gap);
      const x1 = side * outerX;
      fixed.push(profilePrism(frame, Math.min(x0, x1), Math.max(x0, x1), steel, hasOpening ? [opening] : []));
      const sheave = 0.3 * width;
      const mid = side * (b + gap + t / 2);
      fixed.push(cylinder(sheave, 0.8 * t, PIVOT_SEGMENTS, undefined, steel).transformed(Mat4.translation(mid, y, top).multiply(Mat4.rotationY(Math.PI / 2)).multiply(Mat4.translation(0, 0, -0.4 * t))));
      if (view.bool("counterweight") && hasOpening && weightHeight >= 1) {
        const wx0 = side * (b + gap + 0.1 * t);
        const wx1 = side * (b + gap + 0.9 * t);
        weights[end]!.push(boxFromRanges(wx0, wx1, y0 + inset + margin, y1 - inset - margin, weightTop - weightHeight, weightTop, steel));
      }
    }
    fixed.push(boxFromRanges(-(b + gap + t / 2), b + gap + t / 2, y0 + inset / 4, y1 - inset / 4, top - 0.75 * inset, top - 0.25 * inset, steel));
  });
  const up = (u: number) => Mat4.translation(0, 0, clamp(u, 0, 1) * rise);
  const down = (u: number) => Mat4.translation(0, 0, -clamp(u, 0, 1) * rise);
  const moving: MovingPart[] = [{ label: "lift", meshes: span, placement: up }];
  if (weights[0]!.length > 0) moving.push({ label: "weights1", meshes: weights[0]!, placement: down }, { label: "weights2", meshes: weights[1]!, placement: down });
  return { fixed, moving };
}
