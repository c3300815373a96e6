// Drives the animated parametric objects of a window: each drawn frame
// brings the page's condition signals up to date, advances every
// animated element (a parent forwards to its children without a `frame`)
// by the elapsed time against the page's conditions, and redraws the moved
// ones; frames keep coming while any of them moved in a way the view shows
// (in the plan view the steps of elements whose plan stands still do not
// count: a walking figure is drawn in its rest pose there).
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { AnimationInputs } from "./parametric_type";
import { ParametricObject } from "./parametric_object";

/** The animated elements no animated parent advances. */
function animationRoots(elements: readonly PlanElement[]): ParametricObject[] {
  return elements.filter((element): element is ParametricObject => {
    if (!(element instanceof ParametricObject) || !element.isAnimated()) return false;
    return !(element.parent instanceof ParametricObject) || element.frame !== "";
  });
}

/** Drops the element's drawings; in the plan view one whose plan stands still keeps its drawing (the editor's cache holds the drawing of the view it shows). */
function dropMovedDrawings(element: ParametricObject, planView: boolean): void {
  const plan = planView && element.descriptor.planStill === true ? element.caches.drawing2d : undefined;
  element.dropCachedDrawings();
  if (plan !== undefined) element.caches.drawing2d = plan;
}

/** Advances the animated elements by the elapsed time; the ones that moved have their drawings dropped (in the plan view not those whose plan stands still). */
export function advanceAnimations(elements: readonly PlanElement[], milliseconds: number, inputs: AnimationInputs, planView = false): ParametricObject[] {
  const moved = animationRoots(elements).filter((element) => element.advance(milliseconds, inputs));
  for (const element of moved) {
    dropMovedDrawings(element, planView);
    for (const child of element.children ?? []) if (child instanceof ParametricObject && child.frame !== "") dropMovedDrawings(child, planView);
  }
  return moved;
}

/** Whether the view shows any of the moves: in the plan view only elements whose plan follows their animation (or that carry others) count. */
function movesShown(moved: readonly ParametricObject[], is3d: boolean): boolean {
  return is3d || moved.some((element) => element.descriptor.planStill !== true || (element.children?.length ?? 0) > 0);
}

/** The page's conditions as animated objects read them. */
export interface PageConditions {
  /** Brings the condition signals up to date (switch buttons, occupied blocks). */
  refresh(): void;
  holds: (condition: string) => boolean;
}

/**
 * Runs the animations with the editor's frames until `remove`, against the
 * page's conditions and the view's simulation time; after a frame in which
 * something moved, `afterDraw` asks for the next.
 */
export function installParametricAnimation(editor: VectorEditor, conditions: PageConditions, afterDraw: (() => void)[] = [], simulationTime?: () => number): () => void {
  const inputs: AnimationInputs = { condition: conditions.holds, ...(simulationTime !== undefined ? { timeMs: simulationTime } : {}) };
  const before = editor.callbacks.clockTick;
  let moved = false;
  editor.callbacks.clockTick = (elapsed) => {
    before?.(elapsed);
    moved = false;
    const elements = editor.model.allElements();
    if (animationRoots(elements).length === 0) return;
    conditions.refresh();
    if (!movesShown(advanceAnimations(elements, elapsed, inputs, !editor.is3d()), editor.is3d())) return;
    moved = true;
    editor.rebuildScene();
  };
  const keepMoving = () => {
    if (moved) editor.requestRedraw();
  };
  afterDraw.push(keepMoving);
  return () => {
    editor.callbacks.clockTick = before;
    afterDraw.splice(afterDraw.indexOf(keepMoving) >>> 0, 1);
  };
}
