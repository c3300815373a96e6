// Scaling the selection by one factor about an anchor: the first element's
// origin or a point of the selection's bounds given as fractions of the box.
// Every element yields a copy scaled in its parent's frame; only when all of
// them do are they replaced, in one undo step, and the copies selected;
// joins that no longer meet are cut in the same step.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { Box3 } from "../../platform/core/box";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { VectorEditor } from "../core/vector_editor";
import type { AnchorChoice } from "./inputs/anchor_points";

/** Elements higher than this are scaled about points of a 3-D box. */
export const FLAT_HEIGHT = 0.001;

/** The selection the tool works on: positioned elements only, each able to scale; none otherwise. */
export function scalableSelection(selected: readonly PlanElement[]): PositionedElement[] | undefined {
  if (selected.length === 0) return undefined;
  const positioned = selected.filter((e): e is PositionedElement => e instanceof PositionedElement);
  if (positioned.length !== selected.length) return undefined;
  return positioned.every((e) => e.scalingMode() !== "none") ? positioned : undefined;
}

/** The union of the elements' world bounds. */
export function selectionBounds(editor: VectorEditor, elements: readonly PositionedElement[]): Box3 {
  const box = new Box3();
  for (const element of elements) box.addBox(editor.kinds.bounds(element));
  return box;
}

/** The world point the scale keeps in place: the chosen fractions of the selection's bounds, or the first element's origin. */
export function anchorPoint(anchor: AnchorChoice, elements: readonly PositionedElement[], bounds: Box3): Vec3 {
  if (anchor.kind === "origin") {
    const first = elements[0]!;
    return first.worldTransform(false).applyToPoint(first.pose.position);
  }
  const size = bounds.size();
  const f = anchor.fractions;
  return bounds.lower.add(new Vec3(size.x * f.x, size.y * f.y, size.z * f.z));
}

/** The world transform scaling by `factor` about `point`. */
export function scalingAbout(point: Vec3, factor: number): Mat4 {
  return Mat4.translation(point.x, point.y, point.z).multiply(scaleMatrix(factor)).multiply(Mat4.translation(-point.x, -point.y, -point.z));
}

/** Copies scaled by the world transform, each in its parent's frame; none when one element cannot take it. */
export function scaledCopies(elements: readonly PositionedElement[], world: Mat4): PositionedElement[] | undefined {
  const copies: PositionedElement[] = [];
  for (const element of elements) {
    const parentFrame = element.worldTransform(false);
    const inverse = parentFrame.inverse();
    if (inverse === null) return undefined;
    const copy = element.transformedCopy(inverse.multiply(world).multiply(parentFrame));
    if (copy === undefined) return undefined;
    copies.push(copy);
  }
  return copies;
}

/**
 * Scales the elements by a factor above 0 about the anchor in one undo step
 * and selects the copies; an error text when nothing was changed.
 */
export function scaleElements(editor: VectorEditor, elements: readonly PositionedElement[], factor: number, anchor: AnchorChoice): { ok: true } | { ok: false; error: string } {
  if (!(factor > 0) || !Number.isFinite(factor)) return { ok: false, error: "scale elements: the factor must be a number above 0" };
  if (elements.length === 0) return { ok: false, error: "scale elements: nothing selected" };
  const point = anchorPoint(anchor, elements, selectionBounds(editor, elements));
  const copies = scaledCopies(elements, scalingAbout(point, factor));
  if (copies === undefined) return { ok: false, error: "scale elements: an element cannot be scaled" };
  const model = editor.model;
  model.inChangeGroup(() => {
    for (const copy of copies) model.replace(copy.id, copy);
    // Joins to elements that were not scaled along no longer meet.
    const find = (id: string) => model.find(id);
    const placed = copies.map((copy) => find(copy.id)).filter((e): e is PositionedElement => e instanceof PositionedElement);
    const stale = placed.flatMap((e) => editor.kinds.of(e).staleLinks(e, find));
    if (stale.length > 0) model.unlink(stale);
  });
  editor.select(copies.map((copy) => model.find(copy.id)).filter((e): e is PlanElement => e !== undefined), true);
  return { ok: true };
}
