// The gates of an engine shed: two leaves per stand swinging out of the
// building. Each stand's target opening comes from `openWhen` (with "$" the
// stand number, asked of the page's conditions) or, without one, from
// `open`; the current openings live in the element's run-time state (one
// value per stand, never stored, taken along by a copy) and follow the
// targets at one full swing per `openSeconds`. The leaves are moving parts
// of one shared mesh per side, placed by the stand's current opening, so a
// swing never rebuilds the body.
import { Mat4 } from "../../platform/core/mat4";
import type { Ray } from "../../platform/core/geometry3";
import { rayBoxEntry } from "../../platform/core/box_tree";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { ParameterView } from "../framework/parameter_view";
import type { AnimationInputs, MovingPart } from "../framework/parametric_type";
import { doorLeaf, leafPose, type LeafSide } from "./building_kit";
import { gateFrames, type ShedLayout } from "./engine_shed_layout";
import { frameStepMs, noteFrameMoved } from "./frame_step";

export const LEAF_LABEL = "ParamEngineShed/frame.leaf";
const LEAF_THICKNESS = 100;
/** Leaves stop 20 short of the gate's head. */
const LEAF_HEAD_GAP = 20;
const DEFAULT_SECONDS = 8;
const SIDES: readonly LeafSide[] = ["left", "right"];

const openingKey = (stand: number) => `gate${stand}`;

/** The condition of a stand: `openWhen` with every "$" replaced by the stand number (1-based). */
export function standCondition(view: ParameterView, stand: number): string {
  return view.string("openWhen").split("$").join(String(stand + 1));
}

export function hasOpenCondition(view: ParameterView): boolean {
  return view.string("openWhen").trim() !== "";
}

/** Where a stand's gates should stand: 1 open, 0 shut. */
export function targetOpening(view: ParameterView, stand: number, inputs: AnimationInputs): number {
  if (!hasOpenCondition(view)) return view.bool("open") ? 1 : 0;
  const condition = standCondition(view, stand).trim();
  return condition !== "" && inputs.condition(condition) ? 1 : 0;
}

/** The opening a stand shows now: its kept value, else (before the first step) `open` without a condition and shut with one. */
export function currentOpening(view: ParameterView, stand: number): number {
  const kept = view.runtime.get(openingKey(stand));
  if (kept !== undefined && Number.isFinite(kept)) return kept;
  return !hasOpenCondition(view) && view.bool("open") ? 1 : 0;
}

/** Seconds of a full swing: `openSeconds` within its range, 8 when it is 0. */
function swingSeconds(view: ParameterView): number {
  return Math.max(1, view.float("openSeconds") === 0 ? DEFAULT_SECONDS : view.boundedFloat("openSeconds"));
}

/**
 * Moves every stand's opening towards its target by the frame's share of a
 * swing (a frame of 0 ms or less puts each at its target), keeps one value
 * per stand built; true when any stand moved. The frame's time is counted
 * by the rule every moving part shares (`frameStepMs`), so the gates swing
 * over their time after a pause instead of jumping.
 */
export function advanceGates(view: ParameterView, stands: number, milliseconds: number, inputs: AnimationInputs): boolean {
  const step = frameStepMs(view, milliseconds) / 1000 / swingSeconds(view);
  let moved = false;
  let underway = false;
  for (let j = 0; j < stands; j++) {
    const target = targetOpening(view, j, inputs);
    const now = currentOpening(view, j);
    const next = step === 0 ? target : target > now ? Math.min(target, now + step) : Math.max(target, now - step);
    if (next !== now) moved = true;
    if (next !== target) underway = true;
    view.runtime.set(openingKey(j), next);
  }
  for (let j = stands; view.runtime.has(openingKey(j)); j++) view.runtime.delete(openingKey(j));
  noteFrameMoved(view, underway);
  return moved;
}

/** Every stand's opening with three decimals, each followed by a comma. */
export function gatesStateKey(view: ParameterView, stands: number): string {
  let key = "";
  for (let j = 0; j < stands; j++) key += `${currentOpening(view, j).toFixed(3)},`;
  return key;
}

interface PlacedLeaf {
  stand: number;
  side: LeafSide;
  /** The leaf's frame in the element frame for an opening. */
  at(opening: number): Mat4;
}

function placedLeaves(layout: ShedLayout): PlacedLeaf[] {
  return gateFrames(layout).flatMap(({ frame, centre }, stand) =>
    SIDES.map((side) => {
      const hinge = side === "left" ? centre - layout.g / 2 : centre + layout.g / 2;
      return { stand, side, at: (opening: number) => frame.multiply(leafPose(hinge, layout.t, LEAF_THICKNESS, opening, side)) };
    }),
  );
}

function leafHeight(layout: ShedLayout): number {
  return Math.max(1, layout.h - LEAF_HEAD_GAP);
}

/** The leaves as moving parts: one mesh per side shared by all stands, each placed by its stand's current opening. */
export function gateLeaves(view: ParameterView, layout: ShedLayout): MovingPart[] {
  if (!layout.doors) return [];
  const meshes: Record<LeafSide, TriMesh> = {
    left: doorLeaf(layout.g / 2, leafHeight(layout), LEAF_THICKNESS, "left", layout.materials.gate),
    right: doorLeaf(layout.g / 2, leafHeight(layout), LEAF_THICKNESS, "right", layout.materials.gate),
  };
  return placedLeaves(layout).map((leaf) => ({
    label: LEAF_LABEL,
    meshes: [meshes[leaf.side]],
    placement: () => leaf.at(currentOpening(view, leaf.stand)),
  }));
}

/**
 * A click on a leaf (ray in the element frame) turns `open` over when the
 * gates are doors without a condition; true when it was taken.
 */
export function clickGates(view: ParameterView, layout: ShedLayout, ray: Ray): boolean {
  if (!layout.doors || hasOpenCondition(view)) return false;
  const width = layout.g / 2;
  const hit = placedLeaves(layout).some((leaf) => {
    const toLeaf = leaf.at(currentOpening(view, leaf.stand)).inverse();
    if (toLeaf === null) return false;
    const [x0, x1] = leaf.side === "left" ? [0, width] : [-width, 0];
    return rayBoxEntry(toLeaf.applyToPoint(ray.origin), toLeaf.applyToDirection(ray.direction), x0, 0, 0, x1, LEAF_THICKNESS, leafHeight(layout)) !== Infinity;
  });
  if (hit) view.setBool("open", !view.bool("open"));
  return hit;
}
