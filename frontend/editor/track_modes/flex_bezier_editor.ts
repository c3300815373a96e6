// The flex Bezier editor ("flex-editor"): for a reshaped piece whose rail has
// one Bezier segment (made cubic first when it has fewer than four control
// points). Handles: every control point; a direction handle 100 units out
// along each end tangent that turns the end; the control points next to the
// ends slide along the end tangent. An end dragged near another piece's
// connector snaps to it and takes its direction (not with the alternative
// modifier), keeping the distance to its neighbour. The connectors follow the
// ends, and the dashed control polygon is drawn while editing.
import { Plane3 } from "../../platform/core/geometry3";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { splitDashes } from "../../track/geometry/dashes";
import type { Rail } from "../../track/model/rail";
import { BezSeg } from "../../track/model/track_segments";
import { bezierSegment, cubicControls, railWithSegment, singleSegment } from "../../track/placed/flex_geometry";
import { RefExt } from "../../track/placed/ref_ext";
import type { Handle } from "../handles/handle";
import { PointHandle } from "../handles/point_handle";
import type { ModeContext, ModePointerMove, ModeViewKind } from "../modes/editor_mode";
import { FlexReshapeEditor } from "./flex_reshape_editor";
import { nearestConnector, type TrackModeContext } from "./track_mode_support";

export const DIRECTION_HANDLE_DISTANCE = 100;
const POLYGON_DASHES = [6, 4];
const POLYGON_COLOR = { r: 0.3, g: 0.3, b: 0.9, a: 1 };

export function isBezierFlex(element: PlanElement): element is RefExt {
  return element instanceof RefExt && element.modifiedRail !== undefined && singleSegment(element.modifiedRail) instanceof BezSeg;
}

export class FlexBezierEditor extends FlexReshapeEditor {
  readonly name = "flex-editor";
  /** Control points in the piece's frame. */
  controls: Vec3[] = [];
  private alternative = false;

  protected startRail(): Rail | undefined {
    return this.piece.modifiedRail;
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const segment = singleSegment(this.base);
    this.controls = cubicControls(segment, new Pose());
    if (segment instanceof BezSeg && segment.controls.length < 4) this.rebuild();
    this.placeHandles();
    this.drawPolygon();
  }

  override pointerMove(input: ModePointerMove): boolean {
    this.alternative = input.modifiers.angleConstraint;
    return false;
  }

  private world(p: Vec3): Vec3 {
    return this.piece.worldTransform(true).applyToPoint(p);
  }

  private local(p: Vec3): Vec3 {
    const inverse = this.piece.worldTransform(true).inverse();
    return inverse === null ? p : inverse.applyToPoint(p);
  }

  /** Outward unit direction at an end (0 or the last index). */
  private outward(end: number): Vec3 {
    const last = this.controls.length - 1;
    const neighbour = end === 0 ? 1 : last - 1;
    const d = this.controls[end]!.sub(this.controls[neighbour]!);
    return d.length() > 1e-12 ? d.normalize() : end === 0 ? new Vec3(-1, 0, 0) : new Vec3(1, 0, 0);
  }

  private placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const plane = Plane3.fromPointNormal(this.world(this.controls[0]!), context.workPlane().normal);
    const last = this.controls.length - 1;
    const handles: Handle[] = this.controls.map((p, i) => {
      const isEnd = i === 0 || i === last;
      const slides = i === 1 || i === last - 1;
      const end = i === 1 ? 0 : last;
      return new PointHandle({
        plane,
        position: this.world(p),
        kind: isEnd ? 0 : 2,
        snapping: false,
        ...(slides && !isEnd ? { axis: this.piece.worldTransform(true).applyToDirection(this.outward(end).negate()) } : {}),
        onMove: (q) => this.world(isEnd ? this.moveEnd(i, this.local(q)) : slides ? this.slide(i, end, this.local(q)) : this.moveControl(i, this.local(q))),
        onRelease: () => this.placeHandles(),
      });
    });
    for (const end of [0, last]) {
      handles.push(
        new PointHandle({
          plane,
          position: this.world(this.controls[end]!.add(this.outward(end).scale(DIRECTION_HANDLE_DISTANCE))),
          kind: 1,
          snapping: false,
          onMove: (q) => this.world(this.turnEnd(end, this.local(q))),
          onRelease: () => this.placeHandles(),
        }),
      );
    }
    context.setHandles(handles);
  }

  moveControl(i: number, p: Vec3): Vec3 {
    this.controls[i] = p;
    this.rebuild();
    return p;
  }

  /** A control point next to an end slides along the end tangent, at least 1 from the end. */
  slide(i: number, end: number, p: Vec3): Vec3 {
    const inward = this.outward(end).negate();
    const t = Math.max(1, p.sub(this.controls[end]!).dot(inward));
    this.controls[i] = this.controls[end]!.add(inward.scale(t));
    this.rebuild();
    return this.controls[i]!;
  }

  /** Moves an end; near another piece's connector it snaps there and takes its direction. */
  moveEnd(end: number, p: Vec3): Vec3 {
    const last = this.controls.length - 1;
    const neighbour = end === 0 ? 1 : last - 1;
    const distance = this.controls[end]!.distance(this.controls[neighbour]!);
    const snap = nearestConnector(this.track.editor, this.world(p), new Set([this.piece.id]));
    if (snap !== undefined) {
      const target = this.local(snap.pose.position);
      this.controls[end] = target;
      if (!this.alternative) {
        const inverse = this.piece.worldTransform(true).inverse();
        const theirs = inverse === null ? snap.pose.direction : inverse.applyToDirection(snap.pose.direction);
        const out = new Vec3(-theirs.x, -theirs.y, 0).normalize();
        this.controls[neighbour] = target.sub(out.scale(distance));
      }
    } else {
      const delta = p.sub(this.controls[end]!);
      this.controls[end] = p;
      this.controls[neighbour] = this.controls[neighbour]!.add(delta);
    }
    this.moved.add(end === 0 ? "c0" : "c1");
    this.rebuild();
    return this.controls[end]!;
  }

  /** Turns an end towards the direction handle, keeping the neighbour's distance. */
  turnEnd(end: number, p: Vec3): Vec3 {
    const last = this.controls.length - 1;
    const neighbour = end === 0 ? 1 : last - 1;
    const out = p.sub(this.controls[end]!);
    const flat = new Vec3(out.x, out.y, 0);
    if (flat.length() < 1e-9) return p;
    const distance = this.controls[end]!.distance(this.controls[neighbour]!);
    this.controls[neighbour] = this.controls[end]!.sub(flat.normalize().scale(distance));
    this.moved.add(end === 0 ? "c0" : "c1");
    this.rebuild();
    return this.controls[end]!.add(flat.normalize().scale(DIRECTION_HANDLE_DISTANCE));
  }

  /** The connector poses: at the ends minus their profile height, facing out, horizontal without a height profile. */
  private connectorPose(name: "c0" | "c1"): Pose {
    const last = this.controls.length - 1;
    const end = name === "c0" ? 0 : last;
    const record = this.piece.heights.get(name);
    const out = this.outward(end);
    const direction = record === undefined ? new Vec3(out.x, out.y, 0) : out;
    return new Pose(this.controls[end]!.sub(new Vec3(0, 0, record?.height ?? 0)), direction);
  }

  private rebuild(): void {
    if (this.base === undefined || this.working === undefined) return;
    this.showRail(railWithSegment(this.base, bezierSegment(this.controls), this.connectorPose("c0"), this.connectorPose("c1")));
    this.drawPolygon();
  }

  private drawPolygon(): void {
    const context = this.context;
    if (context === undefined) return;
    context.hintsBelow.clear();
    for (const dash of splitDashes(this.controls.map((p) => this.world(p)), POLYGON_DASHES)) context.hintsBelow.addPath(dash, POLYGON_COLOR);
    context.hintsBelow.update();
  }
}

export function createFlexBezierEditor(context: TrackModeContext, piece: RefExt): FlexBezierEditor | undefined {
  return isBezierFlex(piece) ? new FlexBezierEditor(context, piece) : undefined;
}
