// Drawing a path ("start-path", started by "New Path"): each click adds a
// straight segment to the point; pressing and dragging makes the segment to
// the pressed point a cubic whose control there mirrors the drag, so that the
// next segment leaves along the drag. A double click within 5 pixels of the
// last point ends the path; on ending, a path of at least one segment is
// added in one step.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PathElement } from "../../document/drawing/path_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { CubicSegment } from "../../track/geometry/bezier_segments";
import { Path2d } from "../../track/geometry/path2d";
import { pathData } from "../../track/geometry/svg_path_data";
import type { ModePointerMove } from "../modes/editor_mode";
import { addDrawn, ClickDrawingMode, drawingPoint, showLine } from "./drawing_support";

export class StartPathMode extends ClickDrawingMode {
  readonly name = "start-path";
  readonly path = new Path2d();
  private start: Vec2 | undefined;
  /** The control the next segment leaves along (from the last drag). */
  private leaving: Vec2 | undefined;
  private pressed: { point: Vec2; screen: { x: number; y: number } } | undefined;
  private cursor: Vec2 | undefined;

  private last(): Vec2 | undefined {
    return this.path.subPaths.length > 0 ? this.path.currentPoint : this.start;
  }

  protected override pressAt(point: Vec3, screen: { x: number; y: number }): void {
    this.pressed = { point: new Vec2(point.x, point.y), screen };
  }

  override pointerMove(input: ModePointerMove): boolean {
    const point = drawingPoint(input);
    if (point === undefined) return false;
    this.cursor = new Vec2(point.x, point.y);
    this.showDrawing();
    return true;
  }

  override pointerUp(): boolean {
    const pressed = this.pressed;
    if (pressed === undefined) return false;
    this.pressed = undefined;
    this.lastClick = pressed.screen;
    const release = this.cursor ?? pressed.point;
    const dragged = release.distance(pressed.point) > 1e-9 ? release : undefined;
    this.addPoint(pressed.point, dragged);
    this.showDrawing();
    return true;
  }

  /** Adds the segment to the point; a drag to `handle` makes it a cubic arriving against the drag. */
  addPoint(point: Vec2, handle: Vec2 | undefined): void {
    const from = this.last();
    if (from === undefined) {
      this.start = point;
      this.path.moveTo(point);
      this.leaving = handle;
      return;
    }
    if (point.distance(from) < 1e-9) return;
    const arriving = handle === undefined ? undefined : point.scale(2).sub(handle);
    if (this.leaving === undefined && arriving === undefined) this.path.lineTo(point);
    else this.path.cubicTo(this.leaving ?? from.lerp(point, 1 / 3), arriving ?? from.lerp(point, 2 / 3), point);
    this.leaving = handle;
  }

  private showDrawing(): void {
    const context = this.context;
    if (context === undefined) return;
    const points: Vec3[] = [];
    for (const sub of this.path.subPaths) {
      for (const segment of sub.segments) {
        const samples = segment instanceof CubicSegment ? segment.samplePoints(true) : [segment.a, segment.b];
        for (const p of points.length === 0 ? samples : samples.slice(1)) points.push(new Vec3(p.x, p.y, 0));
      }
    }
    const last = this.last();
    if (points.length === 0 && last !== undefined) points.push(new Vec3(last.x, last.y, 0));
    if (this.cursor !== undefined && this.pressed === undefined) points.push(new Vec3(this.cursor.x, this.cursor.y, 0));
    showLine(context, points);
  }

  leave(): void {
    this.context?.hints.clear();
    if (!this.path.subPaths.some((sub) => sub.segments.length > 0)) return;
    const element = elementRegistry.create("Path", this.editor.model.context) as PathElement;
    element.setPathData(pathData(this.path));
    addDrawn(this.editor, element, false);
  }
}
