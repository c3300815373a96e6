// Drawing a rectangle ("rectangle", started by "New Rectangle"): press and
// drag a box on the work plane; the release adds a closed path of four
// straight sides in the stroke and fill colours, in one step, and ends the
// mode. A box without area adds nothing.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PathElement } from "../../document/drawing/path_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { Path2d } from "../../track/geometry/path2d";
import { pathData } from "../../track/geometry/svg_path_data";
import type { ModePointerDown, ModePointerMove } from "../modes/editor_mode";
import { addDrawn, DrawingMode, drawingPoint, showLine } from "./drawing_support";

/** The outline of the box between two corners, counter-clockwise from the lowest corner. */
export function rectangleOutline(a: Vec2, b: Vec2): Path2d {
  const lo = a.min(b);
  const hi = a.max(b);
  return new Path2d().moveTo(lo).lineTos([new Vec2(hi.x, lo.y), hi, new Vec2(lo.x, hi.y)]).close();
}

export class RectangleMode extends DrawingMode {
  readonly name = "rectangle";
  private start: Vec2 | undefined;
  private end: Vec2 | undefined;

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0) return false;
    const point = drawingPoint(input);
    if (point !== undefined) this.start = new Vec2(point.x, point.y);
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    const point = drawingPoint(input);
    if (this.start === undefined || point === undefined) return false;
    this.end = new Vec2(point.x, point.y);
    const lo = this.start.min(this.end);
    const hi = this.start.max(this.end);
    showLine(this.context, [new Vec3(lo.x, lo.y, 0), new Vec3(hi.x, lo.y, 0), new Vec3(hi.x, hi.y, 0), new Vec3(lo.x, hi.y, 0), new Vec3(lo.x, lo.y, 0)]);
    return true;
  }

  override pointerUp(): boolean {
    if (this.start === undefined) return false;
    this.leaveSelf();
    return true;
  }

  leave(): void {
    this.context?.hints.clear();
    const { start, end } = this;
    this.start = this.end = undefined;
    if (start === undefined || end === undefined || Math.abs(start.x - end.x) < 1e-9 || Math.abs(start.y - end.y) < 1e-9) return;
    const path = elementRegistry.create("Path", this.editor.model.context) as PathElement;
    path.setPathData(pathData(rectangleOutline(start, end)));
    addDrawn(this.editor, path, true);
  }
}
