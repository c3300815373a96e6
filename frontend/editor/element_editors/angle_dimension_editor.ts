// The angle dimension editor ("angle-dimension-editor") for a
// `DimensionLine` of kind "angle": handles at the arm ends a and b, at the
// vertex m and at the label, whose drag along the angle's bisector sets the
// label offset; "Label offset", "Text height" and "Show radius" in the panel
// (an angle dimension has no extension lines, so none of their settings).
// The edit is a working copy written in one step when the mode ends (see
// `DimensionEditor`).
import { Vec3 } from "../../platform/core/vec3";
import { DimensionLine } from "../../document/drawing/dimension_line";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import { DimensionEditor, type DimensionGrip, flatMove } from "./dimension_editor";
import { checkRow } from "./panel_rows";

const LABEL_OFFSET_LIMIT = 10_000;

function vertex(dimension: DimensionLine): Vec3 {
  return dimension.posM ?? new Vec3();
}

/** The middle of the label, in the element's frame. */
export function labelPoint(dimension: DimensionLine): Vec3 {
  const { center } = dimension.layout().layout.label;
  return new Vec3(center.x, center.y, vertex(dimension).z);
}

/**
 * The label offset that puts the label's middle level with the point on the
 * angle's bisector: the label stands off the vertex by a distance that grows
 * one for one with the offset, so the offset is the point's distance along
 * the bisector less the label's distance at offset 0.
 */
export function labelOffsetThrough(dimension: DimensionLine, local: Vec3): number {
  const probe = dimension.clone() as DimensionLine;
  probe.parameters.silentSet("labelOffset", "f", 0);
  const m = vertex(probe);
  const base = labelPoint(probe).sub(m);
  const distance = Math.hypot(base.x, base.y);
  const along = (local.x - m.x) * (base.x / distance) + (local.y - m.y) * (base.y / distance);
  return Math.min(LABEL_OFFSET_LIMIT, Math.max(-LABEL_OFFSET_LIMIT, along - distance));
}

export class AngleDimensionEditor extends DimensionEditor {
  readonly name = "angle-dimension-editor";

  protected grips(): DimensionGrip[] {
    const working = this.working;
    return [
      { at: working.posA, move: (p) => (working.posA = flatMove(p, working.posA.z)) },
      { at: working.posB, move: (p) => (working.posB = flatMove(p, working.posB.z)) },
      { at: vertex(working), move: (p) => (working.posM = flatMove(p, vertex(working).z)) },
      { at: labelPoint(working), move: (p) => working.parameters.set("labelOffset", "f", labelOffsetThrough(working, p)), snapping: false },
    ];
  }

  protected hintPoints(): Vec3[] {
    return [this.working.posA, vertex(this.working), this.working.posB];
  }

  protected fillPanel(container: HTMLElement): void {
    this.numberField(container, "dimension-editor/label-offset", "Label offset", "labelOffset", -LABEL_OFFSET_LIMIT, LABEL_OFFSET_LIMIT);
    this.numberField(container, "dimension-editor/text-height", "Text height", "textHeight", 0.5, 1000);
    checkRow(container, "angle-dimension-editor/show-radius", "Show radius", this.working.style().showRadius, (on) => {
      this.working.parameters.set("showRadius", "b", on);
      this.touched();
      this.placeHandles();
    });
  }
}

export function createAngleDimensionEditor(editor: VectorEditor, element: PlanElement): AngleDimensionEditor | undefined {
  return element instanceof DimensionLine && element.measureType() === "angle" && !editor.is3d() ? new AngleDimensionEditor(editor, element) : undefined;
}
