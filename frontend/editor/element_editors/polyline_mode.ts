// Drawing a polygon ("polyline"): each click adds a point on the work plane
// (snapped unless the snap modifier is held) and the next point follows the
// pointer; a double click within 5 pixels of the last click ends the line
// without adding the point twice. On ending, a polygon of at least two
// points is added in one step.
import { Vec3 } from "../../platform/core/vec3";
import { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { ModePointerMove } from "../modes/editor_mode";
import { addDrawn, ClickDrawingMode, drawingPoint, showLine } from "./drawing_support";

export class PolylineMode extends ClickDrawingMode {
  readonly name = "polyline";
  readonly points: Vec3[] = [];

  protected override pressAt(point: Vec3, screen: { x: number; y: number }): void {
    this.lastClick = screen;
    this.points.push(new Vec3(point.x, point.y, 0));
    showLine(this.context, this.points);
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
