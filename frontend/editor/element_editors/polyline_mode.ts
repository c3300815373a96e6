// Drawing a polygon ("polyline"): each click adds a point on the work plane
// (snapped unless the snap modifier is held) and the next point follows the
// pointer; a double click within 5 pixels of the last click ends the line
// without adding the point twice. On ending, a polygon of at least two
// points is added in one step.
import { Vec3 } from "../../platform/core/vec3";
import { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../core/vector_editor";
import { EditorMode, type ModePointerDown, type ModePointerMove } from "../modes/editor_mode";
import { addDrawn, drawingPoint, showLine } from "./drawing_support";

/** How near, in pixels, the second press of a double click must be to the last point to end the line. */
const END_PIXELS = 5;

export class PolylineMode extends EditorMode {
  readonly name = "polyline";
  readonly points: Vec3[] = [];
  private lastPress: { x: number; y: number } | undefined;

  constructor(private readonly editor: VectorEditor) {
    super();
  }

  override staysOnOutsideClick(): boolean {
    return true;
  }

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0) return false;
    const point = drawingPoint(input);
    const screen = input.screenPoints[0];
    if (point === undefined || screen === undefined) return true;
    const last = this.lastPress;
    const scale = this.context?.devicePixelScale() ?? 1;
    if (input.isDoubleClick && last !== undefined && Math.hypot(screen.x - last.x, screen.y - last.y) <= END_PIXELS * scale) {
      this.leaveSelf();
      return true;
    }
    this.lastPress = { x: screen.x, y: screen.y };
    this.points.push(new Vec3(point.x, point.y, 0));
    showLine(this.context, this.points);
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    const point = drawingPoint(input);
    if (point === undefined || this.points.length === 0) return false;
    showLine(this.context, [...this.points, new Vec3(point.x, point.y, 0)]);
    return true;
  }

  leave(): void {
    this.context?.hints.clear();
    if (this.points.length < 2) return;
    const polygon = elementRegistry.create("Polygon", this.editor.model.context) as PolygonElement;
    polygon.points = [...this.points];
    addDrawn(this.editor, polygon, false);
  }
}
