// The circular segment editor ("cseg-editor") for a `CSeg` drawing element:
// handles for the end (sets the angle), the start (turns it about the centre
// while the end stays), the radius (at mid-arc), a rotation handle beyond
// mid-arc (turns the arc about its start) and the centre (moves the arc), and
// a panel with "Radius" and "Angle". The change is committed on leaving.
import { Plane3 } from "../../platform/core/geometry3";
import { tr } from "../../platform/i18n/page_translator";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { CSeg } from "../../track/model/track_segments";
import { PointHandle } from "../handles/point_handle";
import { EditorMode, type ModeContext, type ModeViewKind } from "../modes/editor_mode";
import { arcCentre, arcOf, arcPoint, dragEnd, dragRadius, dragStart, moveCentre, turnAboutStart, type ArcShape } from "./cseg_geometry";
import type { TrackModeContext } from "./track_mode_support";

/** How far beyond mid-arc the rotation handle sits, as a share of the radius. */
const ROTATION_HANDLE_REACH = 0.25;

export function isDrawingArc(element: PlanElement): element is CSeg {
  return element instanceof CSeg && !element.isTrack && element.parent?.type !== "Path";
}

export class CSegEditor extends EditorMode {
  readonly name = "cseg-editor";
  changed = false;
  arc: ArcShape;
  private readonly working: CSeg;
  private rotationStart: Vec3 | undefined;

  constructor(
    private readonly track: TrackModeContext,
    private readonly seg: CSeg,
  ) {
    super();
    this.working = seg.clone() as CSeg;
    this.arc = arcOf(seg);
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
    this.fillPanel();
  }

  private rotationHandlePoint(): Vec3 {
    const c = arcCentre(this.arc);
    const mid = arcPoint(this.arc, this.arc.angle / 2);
    return mid.add(mid.sub(c).normalize().scale(this.arc.radius * ROTATION_HANDLE_REACH));
  }

  private placeHandles(): void {
    const context = this.context;
    if (context === undefined) return;
    const plane = Plane3.fromPointNormal(this.arc.pose.position, this.arc.pose.up);
    const handle = (position: Vec3, onMove: (p: Vec3) => void, kind = 0) =>
      new PointHandle({ plane, position, kind, onMove: (p) => (onMove(p), undefined), onRelease: () => this.placeHandles() });
    context.setHandles([
      handle(arcPoint(this.arc, this.arc.angle), (p) => this.apply(dragEnd(this.arc, p))),
      handle(this.arc.pose.position, (p) => this.apply(dragStart(this.arc, p))),
      handle(arcPoint(this.arc, this.arc.angle / 2), (p) => this.apply(dragRadius(this.arc, p))),
      handle(this.rotationHandlePoint(), (p) => this.rotateTowards(p), 1),
      handle(arcCentre(this.arc), (p) => this.apply(moveCentre(this.arc, p)), 2),
    ]);
  }

  /** The rotation handle turns the arc about its start by the change of the handle's direction from the start. */
  private rotateTowards(p: Vec3): void {
    const start = this.arc.pose.position;
    const before = (this.rotationStart ?? this.rotationHandlePoint()).sub(start);
    const after = p.sub(start);
    const up = this.arc.pose.up;
    const turn = Math.atan2(up.dot(before.cross(after)), before.dot(after));
    this.rotationStart = p;
    this.apply(turnAboutStart(this.arc, turn));
  }

  apply(arc: ArcShape): void {
    this.arc = arc;
    this.changed = true;
    this.working.setPoseParts(arc.pose);
    this.working.rad = arc.radius;
    this.working.arc = arc.angle;
    this.working.markModified(true);
    const context = this.context;
    if (context === undefined) return;
    context.hints.clear();
    context.hints.addPath(this.working.polyline().points);
    context.hints.update();
    this.updatePanel();
  }

  private radiusInput: HTMLInputElement | undefined;
  private angleInput: HTMLInputElement | undefined;

  private fillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const field = (label: string, value: number, change: (v: number) => void) => {
      const row = container.ownerDocument.createElement("label");
      row.textContent = label;
      const input = container.ownerDocument.createElement("input");
      input.type = "number";
      input.value = String(Math.round(value * 1000) / 1000);
      input.addEventListener("change", () => {
        const v = Number(input.value);
        if (Number.isFinite(v) && v > 0) change(v);
      });
      row.append(input);
      container.append(row);
      return input;
    };
    this.radiusInput = field(tr("cseg-editor/radius", "Radius"), this.arc.radius, (r) => this.apply(dragRadius(this.arc, arcCentre(this.arc).add(this.arc.pose.position.sub(arcCentre(this.arc)).normalize().scale(r)))));
    this.angleInput = field(tr("cseg-editor/angle", "Angle"), (this.arc.angle * 180) / Math.PI, (degrees) => this.apply({ ...this.arc, angle: (degrees * Math.PI) / 180 }));
  }

  private updatePanel(): void {
    if (this.radiusInput !== undefined) this.radiusInput.value = String(Math.round(this.arc.radius * 1000) / 1000);
    if (this.angleInput !== undefined) this.angleInput.value = String(Math.round(((this.arc.angle * 180) / Math.PI) * 1000) / 1000);
  }

  leave(): void {
    if (!this.changed) return;
    this.track.editor.model.replace(this.seg.id, this.working);
  }
}

export function createCSegEditor(context: TrackModeContext, seg: CSeg): CSegEditor | undefined {
  return isDrawingArc(seg) ? new CSegEditor(context, seg) : undefined;
}
