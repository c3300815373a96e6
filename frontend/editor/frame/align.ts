// The Align panel's arithmetic and its edit: each of the nine buttons sets,
// for x, y and z, keep (0), align the minimum (1), the centre (2) or the
// maximum (3) to the union box of the selection.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { BoxLike } from "./status_texts";

export type AxisRule = 0 | 1 | 2 | 3;
export type AlignRules = readonly [AxisRule, AxisRule, AxisRule];

export const ALIGN_BUTTONS: readonly { name: string; hint: string; rules: AlignRules }[] = [
  { name: "left", hint: "Align left edges", rules: [1, 0, 0] },
  { name: "mid", hint: "Center horizontally", rules: [2, 0, 0] },
  { name: "right", hint: "Align right edges", rules: [3, 0, 0] },
  { name: "top", hint: "Align top edges", rules: [0, 3, 0] },
  { name: "center", hint: "Center vertically", rules: [0, 2, 0] },
  { name: "bottom", hint: "Align bottom edges", rules: [0, 1, 0] },
  { name: "top3d", hint: "Align top in 3D", rules: [0, 0, 3] },
  { name: "center3d", hint: "Center in 3D", rules: [0, 0, 2] },
  { name: "bottom3d", hint: "Align bottom in 3D", rules: [0, 0, 1] },
];

type Triple = [number, number, number];
const triple = (p: { x: number; y: number; z: number }): Triple => [p.x, p.y, p.z];

/**
 * The offset of each box: first centres on the axes set to 2, then on the axes
 * set to 1 the minimum goes to the union's minimum and on those set to 3 the
 * maximum to the union's maximum.
 */
export function alignOffsets(boxes: readonly BoxLike[], rules: AlignRules): Triple[] {
  if (boxes.length === 0) return [];
  const lower = triple(boxes[0]!.lower);
  const upper = triple(boxes[0]!.upper);
  for (const box of boxes) {
    const l = triple(box.lower);
    const u = triple(box.upper);
    for (let i = 0; i < 3; i++) {
      lower[i] = Math.min(lower[i]!, l[i]!);
      upper[i] = Math.max(upper[i]!, u[i]!);
    }
  }
  return boxes.map((box) => {
    const l = triple(box.lower);
    const u = triple(box.upper);
    const offset: Triple = [0, 0, 0];
    for (let i = 0; i < 3; i++) {
      const rule = rules[i];
      if (rule === 2) offset[i] = (lower[i]! + upper[i]!) / 2 - (l[i]! + u[i]!) / 2;
      else if (rule === 1) offset[i] = lower[i]! - l[i]!;
      else if (rule === 3) offset[i] = upper[i]! - u[i]!;
    }
    return offset;
  });
}

export interface AlignHost {
  selected(): readonly PositionedElement[];
  bounds(element: PositionedElement): BoxLike;
  /** Commits the new poses (copies carrying them) in one undo step and rebuilds. */
  commitPoses(copies: readonly PositionedElement[]): void;
}

/** Moves the selected elements by their offsets; nothing happens without a selection. */
export function alignSelection(host: AlignHost, rules: AlignRules): void {
  const elements = host.selected();
  if (elements.length === 0) return;
  const offsets = alignOffsets(elements.map((e) => host.bounds(e)), rules);
  const copies = elements.map((element, i) => {
    const [dx, dy, dz] = offsets[i]!;
    const copy = element.clone() as PositionedElement;
    const pose = element.pose;
    copy.setPoseParts(new Pose(pose.position.add(new Vec3(dx, dy, dz)), pose.direction, pose.up));
    return copy;
  });
  host.commitPoses(copies);
}
