// What the drawing modes share: the point a press or move stands for (the
// snap target unless the snap modifier is held, else the work-plane point),
// the hint of the line drawn so far, and adding the new element in one step
// with the current stroke and fill colours, selected.
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { VectorEditor } from "../core/vector_editor";
import type { PointerModifiers } from "../input/modifiers";
import type { ModeContext } from "../modes/editor_mode";

export const DRAWING_HINT = { r: 0.1, g: 0.6, b: 1, a: 1 };

export function drawingPoint(input: { worldPoint: Vec3 | undefined; snapTarget: LinkAnchor | undefined; modifiers: PointerModifiers }): Vec3 | undefined {
  if (input.snapTarget !== undefined && !input.modifiers.noSnapping) return input.snapTarget.position;
  return input.worldPoint;
}

export function showLine(context: ModeContext | undefined, points: readonly Vec3[]): void {
  if (context === undefined) return;
  context.hints.clear();
  if (points.length > 1) context.hints.addPath(points, DRAWING_HINT);
  context.hints.update();
}

/** Adds the element with the stroke colour (and the fill colour when asked) in one step and selects it. */
export function addDrawn(editor: VectorEditor, element: PositionedElement, filled: boolean): void {
  element.context = editor.model.context;
  element.id = editor.model.newId();
  element.lineColor = { ...editor.strokeColor };
  element.fillColor = filled ? { ...editor.fillColor } : undefined;
  editor.addElements(undefined, [element], true);
}
