// The flex straight editor ("flex-straight-editor"): for a flex piece whose
// rail has one route of one straight, two handles at the ends slide along the
// piece's axis (snapping to other pieces' connectors, projected onto the
// axis); each end stays at least 1 from the other. The piece gets a modified
// rail, a copy of its rail trimmed to the new ends, committed on leaving.
import { Plane3 } from "../../platform/core/geometry3";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { Rail } from "../../track/model/rail";
import { LSeg } from "../../track/model/track_segments";
import { clampTrim, singleSegment, trimmedStraight } from "../../track/placed/flex_geometry";
import { RefExt } from "../../track/placed/ref_ext";
import { PointHandle } from "../handles/point_handle";
import type { ModeContext, ModeViewKind } from "../modes/editor_mode";
import { FlexReshapeEditor } from "./flex_reshape_editor";
import type { TrackModeContext } from "./track_mode_support";

/** A flex piece with one route of one straight. */
export function isStraightFlex(element: PlanElement): element is RefExt {
  if (!(element instanceof RefExt)) return false;
  const rail = element.sourceRail();
  return rail?.kind === "flex" && singleSegment(rail) instanceof LSeg;
}

export class FlexStraightEditor extends FlexReshapeEditor {
  readonly name = "flex-straight-editor";
  start = 0;
  end = 0;

  protected startRail(): Rail | undefined {
    return this.piece.sourceRail();
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    const segment = singleSegment(this.base);
    if (!(segment instanceof LSeg)) return;
    this.start = 0;
    this.end = segment.len;
    this.placeHandles();
  }

  /** The world point at a distance along the segment, and the segment's world axis. */
  private axisPoint(t: number): { point: Vec3; axis: Vec3 } | undefined {
    const segment = singleSegment(this.base);
    if (!(segment instanceof LSeg)) return undefined;
    const world = this.piece.worldTransform(true);
    return { point: world.applyToPoint(segment.position.add(segment.direction.scale(t))), axis: world.applyToDirection(segment.direction).normalize() };
  }

  private placeHandles(): void {
    const context = this.context;
    const a = this.axisPoint(this.start);
    const b = this.axisPoint(this.end);
    if (context === undefined || a === undefined || b === undefined) return;
    const plane = Plane3.fromPointNormal(a.point, context.workPlane().normal);
    const handle = (which: "start" | "end", position: Vec3) =>
      new PointHandle({
        plane,
        position,
        axis: a.axis,
        onMove: (p) => {
          const origin = this.axisPoint(0)!;
          this.moveEnd(which, p.sub(origin.point).dot(origin.axis));
          return this.axisPoint(which === "start" ? this.start : this.end)!.point;
        },
      });
    context.setHandles([handle("start", a.point), handle("end", b.point)]);
  }

  /** Moves one end to a distance along the segment (clamped to 1 before the other end). */
  moveEnd(which: "start" | "end", distance: number): void {
    [this.start, this.end] = clampTrim(this.start, this.end, which, distance);
    const rail = this.base === undefined ? undefined : trimmedStraight(this.base, this.start, this.end);
    if (rail === undefined || this.working === undefined) return;
    const segment = singleSegment(this.base) as LSeg;
    const origin = segment.position;
    for (const [name, c] of this.base!.connectors) {
      const atStart = c.position.distance(origin) <= c.position.distance(origin.add(segment.direction.scale(segment.len)));
      if ((atStart && which === "start") || (!atStart && which === "end")) this.moved.add(name);
    }
    this.showRail(rail);
  }
}

export function createFlexStraightEditor(context: TrackModeContext, piece: RefExt): FlexStraightEditor | undefined {
  return isStraightFlex(piece) ? new FlexStraightEditor(context, piece) : undefined;
}
