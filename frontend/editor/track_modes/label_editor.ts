// The piece label editor ("refext-editor") for pieces whose name is shown: a
// handle moves the label (`textpos`); when the label is not horizontal, a
// rotation handle turns it, snapping to 15° steps relative to the piece
// unless snapping is switched off; a panel with "Text horizontal" and "Reset
// text position and rotation". The change is committed on leaving.
import { Plane3 } from "../../platform/core/geometry3";
import { tr } from "../../platform/i18n/page_translator";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { nameLabel } from "../../track/drawing/name_label";
import { RefExt } from "../../track/placed/ref_ext";
import { PointHandle } from "../handles/point_handle";
import { EditorMode, type ModeContext, type ModeViewKind } from "../modes/editor_mode";
import { workingCopy, type TrackModeContext } from "./track_mode_support";

export const ROTATION_STEP_DEGREES = 15;

export function showsName(element: PlanElement): element is RefExt {
  return element instanceof RefExt && (element.nameShown === 1 || element.nameShown === 2);
}

/** An angle in degrees normalised into [0, 360) with two decimals. */
function normalised(degrees: number): number {
  return (Math.round((((degrees % 360) + 360) % 360) * 100) / 100) % 360;
}

export class LabelEditor extends EditorMode {
  readonly name = "refext-editor";
  changed = false;
  readonly working: RefExt;
  private resetButton: HTMLButtonElement | undefined;

  constructor(
    private readonly track: TrackModeContext,
    private readonly piece: RefExt,
  ) {
    super();
    this.working = workingCopy(track.editor, piece);
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.placeHandles();
    this.fillPanel();
  }

  private world(p: Vec3): Vec3 {
    return this.piece.worldTransform(true).applyToPoint(p);
  }

  private local(p: Vec3): Vec3 {
    return this.piece.worldTransform(true).inverse()?.applyToPoint(p) ?? p;
  }

  /** The piece's own direction in the plan, degrees. */
  private pieceAngle(): number {
    const d = this.piece.worldTransform(true).applyToDirection(new Vec3(1, 0, 0));
    return (Math.atan2(d.y, d.x) * 180) / Math.PI;
  }

  private placeHandles(): void {
    const context = this.context;
    const label = nameLabel(this.working);
    if (context === undefined || label === undefined) return;
    const at = this.world(label.position);
    const plane = Plane3.fromPointNormal(at, context.workPlane().normal);
    const handles = [new PointHandle({ plane, position: at, onMove: (p) => void this.moveLabel(this.local(p)), onRelease: () => this.placeHandles() })];
    if (!label.horizontal) {
      const reach = Math.hypot(Math.max(1, label.width), Math.max(1, label.height)) + this.track.editor.handleSize() / (this.pixelScale > 0 ? this.pixelScale : 1);
      const angle = ((label.rotation + this.pieceAngle()) * Math.PI) / 180;
      const position = at.add(new Vec3(Math.cos(angle), Math.sin(angle), 0).scale(reach));
      handles.push(new PointHandle({ plane, position, kind: 1, onMove: (p) => void this.turnTowards(p), onRelease: () => this.placeHandles() }));
    }
    context.setHandles(handles);
  }

  moveLabel(position: Vec3): void {
    this.working.textPosition = position;
    this.touch();
  }

  /** Turns the label towards a world point, in 15° steps relative to the piece unless snapping is off. */
  turnTowards(point: Vec3): void {
    const label = nameLabel(this.working);
    if (label === undefined) return;
    const at = this.world(label.position);
    const world = (Math.atan2(point.y - at.y, point.x - at.x) * 180) / Math.PI;
    let relative = world - this.pieceAngle();
    if (!this.track.editor.modifierToggles.has("disableSnapping")) relative = Math.round(relative / ROTATION_STEP_DEGREES) * ROTATION_STEP_DEGREES;
    this.working.textRotation = normalised(relative);
    this.touch();
  }

  setHorizontal(horizontal: boolean): void {
    this.working.textHorizontal = horizontal;
    this.touch();
    this.placeHandles();
  }

  /** "Reset text position and rotation": clears both. */
  reset(): void {
    this.working.textPosition = undefined;
    this.working.textRotation = undefined;
    this.touch();
    this.placeHandles();
  }

  canReset(): boolean {
    return this.working.textPosition !== undefined || this.working.textRotation !== undefined;
  }

  private touch(): void {
    this.changed = true;
    this.working.markModified(true);
    if (this.resetButton !== undefined) this.resetButton.disabled = !this.canReset();
    this.context?.requestRedraw();
  }

  private fillPanel(): void {
    const container = this.propertyContainer;
    if (container === undefined) return;
    const document = container.ownerDocument;
    const row = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = this.working.textHorizontal;
    box.addEventListener("change", () => this.setHorizontal(box.checked));
    row.append(box, document.createTextNode(tr("label-editor/text-horizontal", "Text horizontal")));
    const button = document.createElement("button");
    button.textContent = tr("label-editor/reset", "Reset text position and rotation");
    button.disabled = !this.canReset();
    button.addEventListener("click", () => this.reset());
    this.resetButton = button;
    container.append(row, button);
  }

  leave(): void {
    if (this.changed) this.track.editor.model.replace(this.piece.id, this.working);
  }
}

export function createLabelEditor(context: TrackModeContext, piece: RefExt): LabelEditor | undefined {
  return showsName(piece) ? new LabelEditor(context, piece) : undefined;
}
