// The length dimension editor ("length-dimension-editor") for a
// `DimensionLine` of kind "length": handles at its ends a and b and one at the
// middle of the dimension line that sets how far the line stands off the
// measured points (its extension length); "Extension length", "Label offset"
// and "Text height" in the panel; "Switch dimension side" (a and b swapped
// with their links, so the line stands on the other side) and, for labels
// along the line, "Toggle text direction" in the context menu. The edit is a
// working copy written in one step when the mode ends (see `DimensionEditor`).
import { Vec3 } from "../../platform/core/vec3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { DimensionLine } from "../../document/drawing/dimension_line";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../core/vector_editor";
import { DimensionEditor, type DimensionGrip, flatMove } from "./dimension_editor";

const PREFIX = "length-dimension-editor";

/** The unit vector from a to b in the element's plane and its left normal (the side the line stands on). */
function lineAxes(dimension: DimensionLine): { along: Vec3; normal: Vec3 } {
  const d = dimension.posB.sub(dimension.posA);
  const length = Math.hypot(d.x, d.y);
  const along = length > 1e-12 ? new Vec3(d.x / length, d.y / length, 0) : new Vec3(1, 0, 0);
  return { along, normal: new Vec3(-along.y, along.x, 0) };
}

function style(dimension: DimensionLine): { gap: number; extension: number; scale: number } {
  const s = dimension.style();
  return { gap: s.gap, extension: s.extensionLength, scale: dimension.context?.annotationScale ?? 1 };
}

/** The middle of the dimension line, in the element's frame. */
export function offsetPoint(dimension: DimensionLine): Vec3 {
  const { gap, extension, scale } = style(dimension);
  const middle = dimension.posA.add(dimension.posB).scale(0.5);
  return middle.add(lineAxes(dimension).normal.scale((gap + extension) * scale));
}

/** The extension length that puts the dimension line through the point (in the element's frame); never below 0. */
export function extensionThrough(dimension: DimensionLine, local: Vec3): number {
  const { gap, scale } = style(dimension);
  const standOff = local.sub(dimension.posA).dot(lineAxes(dimension).normal) / scale;
  return Math.max(0, standOff - gap);
}

/** Swaps the ends a and b with their links: the line then stands on the other side. */
export function switchDimensionSide(dimension: DimensionLine): void {
  [dimension.posA, dimension.posB] = [dimension.posB, dimension.posA];
  const a = dimension.linkRefs.get("a")?.target;
  const b = dimension.linkRefs.get("b")?.target;
  dimension.connect("a", b);
  dimension.connect("b", a);
}

export class LengthDimensionEditor extends DimensionEditor {
  readonly name = "length-dimension-editor";

  protected grips(): DimensionGrip[] {
    const working = this.working;
    return [
      { at: working.posA, move: (p) => (working.posA = flatMove(p, working.posA.z)) },
      { at: working.posB, move: (p) => (working.posB = flatMove(p, working.posB.z)) },
      { at: offsetPoint(working), move: (p) => working.parameters.set("extensionLength", "f", extensionThrough(working, p)) },
    ];
  }

  protected hintPoints(): Vec3[] {
    return [this.working.posA, offsetPoint(this.working), this.working.posB];
  }

  private entry(key: string, title: string, change: () => void): MenuTreeEntry {
    return {
      id: key,
      key,
      namespace: "app",
      prefix: PREFIX,
      title,
      action: () => {
        change();
        this.touched();
        this.placeHandles();
      },
    };
  }

  override contextMenuEntries(): MenuTreeEntry[] {
    const working = this.working;
    const entries = [this.entry("switch-side", "Switch dimension side", () => switchDimensionSide(working))];
    if (working.style().labelOrient === "along") {
      entries.push(this.entry("toggle-text-direction", "Toggle text direction", () => working.parameters.set("reverseLabelDirection", "b", !working.style().reverseLabelDirection)));
    }
    return entries;
  }

  protected fillPanel(container: HTMLElement): void {
    this.numberField(container, `${PREFIX}/extension-length`, "Extension length", "extensionLength", 0, 1000);
    this.numberField(container, "dimension-editor/label-offset", "Label offset", "labelOffset", -10000, 10000);
    this.numberField(container, "dimension-editor/text-height", "Text height", "textHeight", 0.5, 1000);
  }
}

export function createLengthDimensionEditor(editor: VectorEditor, element: PlanElement): LengthDimensionEditor | undefined {
  return element instanceof DimensionLine && element.measureType() === "length" && !editor.is3d() ? new LengthDimensionEditor(editor, element) : undefined;
}
