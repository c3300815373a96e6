// `ParamSlider`: a sled running to and fro on its bed, waiting at each end,
// and carrying the elements attached to its frame "sled". The bed stands
// still; the sled is a moving part placed by its offset along x, so the
// motion rebuilds nothing.
import { Mat4 } from "../../platform/core/mat4";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { boxFromRanges } from "../builders/box_forms";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { MovingStructure, NamedFrame, ParametricType, PlanShape } from "../framework/parametric_type";
import { BLACK, rectangle } from "../types/plan_outlines";

export const SLIDER_TYPE = "ParamSlider";
/** Run-time state: the sled's offset (mm), its heading (+1 or -1) and the wait left at an end (ms). */
const OFFSET = "sledOffset";
const HEADING = "sledHeading";
const WAIT = "sledWait";

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("length", "Length", 6000, { min: 200, max: 100000 }),
  declare.length("width", "Width", 3000, { min: 100, max: 50000 }),
  declare.length("plateThickness", "Plate thickness", 150, { min: 10, max: 2000 }),
  declare.length("baseHeight", "Bed height", 200, { min: 0, max: 5000 }),
  declare.length("travel", "Travel", 4000, { min: 0, max: 200000 }),
  declare.scalar("travelSeconds", "Travel time (s)", 8, { min: 0, max: 600, step: 1 }),
  declare.scalar("dwellSeconds", "Dwell time (s)", 2, { min: 0, max: 600 }),
  declare.material("plateMaterial", "Plate material", { color: { r: 0.62, g: 0.47, b: 0.3, a: 1 }, metalness: 0.2, roughness: 0.8 }),
  declare.material("baseMaterial", "Bed material", { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0.2, roughness: 0.8 }),
];

function sizes(view: ParameterView) {
  const length = Math.max(1, view.boundedFloat("length"));
  const width = Math.max(1, view.boundedFloat("width"));
  const bed = Math.max(0, view.boundedFloat("baseHeight"));
  const plate = Math.max(0.01, view.boundedFloat("plateThickness"));
  return { length, width, bed, plate, travel: Math.max(0, view.boundedFloat("travel")) };
}

function sledOffset(view: ParameterView): number {
  return view.runtime.get(OFFSET) ?? 0;
}

function moves(view: ParameterView): boolean {
  return view.boundedFloat("travel") > 0 && view.boundedFloat("travelSeconds") > 0;
}

function buildMoving(view: ParameterView): MovingStructure {
  const { length, width, bed, plate, travel } = sizes(view);
  const fixed = bed > 0 ? [boxFromRanges(-(length + travel) / 2, (length + travel) / 2, -width / 2, width / 2, 0, bed, view.material("baseMaterial"))] : [];
  const sled = boxFromRanges(-length / 2, length / 2, -width / 2, width / 2, bed, bed + plate, view.material("plateMaterial"));
  return { fixed, moving: [{ label: `${SLIDER_TYPE}/frame.sled`, meshes: [sled], placement: (offset) => Mat4.translation(offset, 0, 0) }] };
}

/**
 * Moves the sled by travel / travelSeconds a second in its heading; at
 * ±travel/2 it stops, turns and waits dwellSeconds before it runs back.
 */
function advance(view: ParameterView, milliseconds: number): boolean {
  if (!moves(view)) return false;
  let left = Math.max(0, Number.isFinite(milliseconds) ? milliseconds : 0);
  if (left === 0) return false;
  const half = sizes(view).travel / 2;
  const speed = sizes(view).travel / (view.boundedFloat("travelSeconds") * 1000);
  const dwell = Math.max(0, view.boundedFloat("dwellSeconds")) * 1000;
  let offset = Math.min(half, Math.max(-half, sledOffset(view)));
  let heading = view.runtime.get(HEADING) ?? 1;
  let wait = view.runtime.get(WAIT) ?? 0;
  const before = offset;
  // A long step may run through several ends and waits.
  for (let i = 0; i < 8 && left > 0; i++) {
    if (wait > 0) {
      const waited = Math.min(wait, left);
      wait -= waited;
      left -= waited;
      continue;
    }
    const target = heading * half;
    const needed = Math.abs(target - offset) / speed;
    if (needed > left) {
      offset += heading * speed * left;
      left = 0;
    } else {
      offset = target;
      left -= needed;
      heading = -heading;
      wait = dwell;
    }
  }
  view.runtime.set(OFFSET, offset);
  view.runtime.set(HEADING, heading);
  view.runtime.set(WAIT, wait);
  return offset !== before;
}

/** The frame "sled": on the sled's top at its offset. */
function frames(view: ParameterView): NamedFrame[] {
  const { bed, plate } = sizes(view);
  return [{ name: "sled", transform: Mat4.translation(sledOffset(view), 0, bed + plate) }];
}

/** The bed outline and the sled at its offset. */
function planShapes(view: ParameterView): PlanShape[] {
  const { length, width, travel } = sizes(view);
  const offset = sledOffset(view);
  const bed = rectangle(-(length + travel) / 2, -width / 2, (length + travel) / 2, width / 2);
  return [
    { points: [...bed, bed[0]!], color: BLACK, open: true },
    { points: rectangle(offset - length / 2, -width / 2, offset + length / 2, width / 2), color: view.material("plateMaterial").color },
  ];
}

export const SLIDER: ParametricType = {
  typeName: SLIDER_TYPE,
  kinds: [{ id: "slider", label: "Slider", declarations: DECLARATIONS }],
  solid: true,
  buildsByUnion: true,
  animated: moves,
  buildParts: (view) => buildMoving(view).fixed,
  buildMoving,
  openingFraction: sledOffset,
  advance,
  stateKey: (view) => sledOffset(view).toFixed(2),
  frames,
  planShapes,
  mirrorFix: () => scaleMatrix(1, -1, 1),
};
