// What the drawing modes share: the point a press or move stands for (the
// snap target unless the snap modifier is held, else the work-plane point),
// the hint of the line drawn so far, and adding the new element in one step
// with the current stroke and fill colours; and `DrawingMode`, the
// base of the modes that draw a new element: clicks beside elements stay in
// the mode, and a double click within 5 pixels of the last click ends it.
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { VectorEditor } from "../core/vector_editor";
import type { PointerModifiers } from "../input/modifiers";
import { EditorMode, type ModeContext, type ModePointerDown } from "../modes/editor_mode";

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

/** Adds the element with the stroke colour (and the fill colour when asked) in one step. */
export function addDrawn(editor: VectorEditor, element: PositionedElement, filled: boolean): void {
  element.context = editor.model.context;
  element.id = editor.model.newId();
  element.lineColor = { ...editor.strokeColor };
  element.fillColor = filled ? { ...editor.fillColor } : undefined;
  editor.addElements(undefined, [element]);
}

/** How near, in pixels, the second press of a double click must be to the last click to end the drawing. */
const END_PIXELS = 5;

export abstract class DrawingMode extends EditorMode {
  constructor(protected readonly editor: VectorEditor) {
    super();
  }

  override staysOnOutsideClick(): boolean {
    return true;
  }
}

/** A drawing that takes a point per click and ends on a double click at the last click's place. */
export abstract class ClickDrawingMode extends DrawingMode {
  /** The screen point of the last click that added a point. */
  protected lastClick: { x: number; y: number } | undefined;

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0) return false;
    const point = drawingPoint(input);
    const screen = input.screenPoints[0];
    if (point === undefined || screen === undefined) return true;
    if (this.endsDrawing(input)) this.leaveSelf();
    else this.pressAt(point, { x: screen.x, y: screen.y });
    return true;
  }

  /** Takes a left press at the drawing point `point`, seen at `screen`, that does not end the drawing. */
  protected abstract pressAt(point: Vec3, screen: { x: number; y: number }): void;

  /** Whether the press is the second of a double click on the last click's place, which ends the drawing. */
  private endsDrawing(input: ModePointerDown): boolean {
    const screen = input.screenPoints[0];
    const last = this.lastClick;
    const scale = this.context?.devicePixelScale() ?? 1;
    return input.isDoubleClick && screen !== undefined && last !== undefined && Math.hypot(screen.x - last.x, screen.y - last.y) <= END_PIXELS * scale;
  }
}
