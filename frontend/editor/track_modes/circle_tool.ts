// The circle tool ("circle"): pressing sets the centre (snapped), dragging
// sets the radius; on leaving, a radius above 1e-6 adds a full-circle `CSeg`
// in the stroke colour in the working plane, as one step.
import type { Vec3 } from "../../platform/core/vec3";
import { CSeg } from "../../track/model/track_segments";
import { circlePoints } from "../core/drawing_helpers";
import { EditorMode, type ModePointerDown, type ModePointerMove, type ModePointerUp } from "../modes/editor_mode";
import { fullCircle } from "./cseg_geometry";
import type { TrackModeContext } from "./track_mode_support";

export const MIN_CIRCLE_RADIUS = 1e-6;

export class CircleTool extends EditorMode {
  readonly name = "circle";
  centre: Vec3 | undefined;
  radius = 0;
  private pressed = false;

  constructor(private readonly track: TrackModeContext) {
    super();
  }

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0) return false;
    const point = input.modifiers.noSnapping ? input.worldPoint : (input.snapTarget?.position ?? input.worldPoint);
    if (point === undefined) return false;
    this.centre = point;
    this.radius = 0;
    this.pressed = true;
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    if (!this.pressed || this.centre === undefined || input.worldPoint === undefined) return false;
    this.radius = input.worldPoint.distance(this.centre);
    const hints = this.context?.hints;
    if (hints !== undefined) {
      hints.clear();
      hints.addPath([...circlePoints(this.centre, this.radius, 64), circlePoints(this.centre, this.radius, 64)[0]!]);
      hints.update();
    }
    return true;
  }

  override pointerUp(input: ModePointerUp): boolean {
    if (!this.pressed || input.button !== 0) return false;
    this.pressed = false;
    if (this.radius > MIN_CIRCLE_RADIUS) this.leaveSelf();
    return true;
  }

  leave(): void {
    if (this.centre === undefined || !(this.radius > MIN_CIRCLE_RADIUS)) return;
    const editor = this.track.editor;
    const plane = this.context?.workPlane() ?? editor.workPlaneValue;
    const centre = this.centre.sub(plane.normal.scale(plane.signedDistance(this.centre)));
    const arc = fullCircle(centre, this.radius, plane.normal);
    const seg = new CSeg();
    seg.id = editor.model.newId();
    seg.setPoseParts(arc.pose);
    seg.rad = arc.radius;
    seg.arc = arc.angle;
    seg.lineColor = { ...(this.track.strokeColor?.() ?? editor.strokeColor) };
    editor.model.add([seg]);
    this.centre = undefined;
  }
}

export function createCircleTool(context: TrackModeContext): CircleTool {
  return new CircleTool(context);
}
