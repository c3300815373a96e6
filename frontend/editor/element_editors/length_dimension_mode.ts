// Placing a length dimension ("start-length-dimension"): the first click sets
// its start a, the second its end b (each snapped unless the snap modifier is
// held, and linked to the element snapped to); the line between follows the
// pointer. The dimension is added in one step when both ends are apart.
import { Vec3 } from "../../platform/core/vec3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { DimensionLine } from "../../document/drawing/dimension_line";
import { elementRegistry } from "../../document/elements/element_registry";
import type { LinkAnchor } from "../../document/links/link_types";
import type { VectorEditor } from "../core/vector_editor";
import type { ModePointerDown, ModePointerMove } from "../modes/editor_mode";
import { addDrawn, DrawingMode, drawingPoint, showLine } from "./drawing_support";

interface End {
  point: Vec3;
  anchor: LinkAnchor | undefined;
}

export class LengthDimensionMode extends DrawingMode {
  readonly name = "start-length-dimension";
  private readonly ends: End[] = [];

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0) return false;
    const point = drawingPoint(input);
    if (point === undefined) return true;
    const anchor = input.modifiers.noSnapping ? undefined : input.snapTarget;
    this.ends.push({ point: new Vec3(point.x, point.y, 0), anchor });
    if (this.ends.length === 2) this.leaveSelf();
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    const point = drawingPoint(input);
    const start = this.ends[0];
    if (point === undefined || start === undefined) return false;
    showLine(this.context, [start.point, new Vec3(point.x, point.y, 0)]);
    return true;
  }

  leave(): void {
    this.context?.hints.clear();
    const [a, b] = this.ends;
    if (a === undefined || b === undefined || a.point.sub(b.point).length() < 1e-9) return;
    const dimension = elementRegistry.create("DimensionLine", this.editor.model.context) as DimensionLine;
    dimension.kind = "length";
    dimension.posA = a.point;
    dimension.posB = b.point;
    for (const [name, end] of [["a", a], ["b", b]] as const) {
      const source = end.anchor?.sourceElement;
      if (source !== undefined && end.anchor?.linkId !== undefined) dimension.connect(name, { eid: source.id, lid: end.anchor.linkId });
    }
    addDrawn(this.editor, dimension, false);
  }
}

/** The context menu's "New length dimension", which starts the placing. */
export function lengthDimensionEntry(editor: VectorEditor): MenuTreeEntry {
  return {
    id: "new-length-dimension",
    key: "new",
    namespace: "app",
    prefix: "start-length-dimension",
    title: "New length dimension",
    action: () => {
      editor.clearSelection();
      editor.enterMode(new LengthDimensionMode(editor));
    },
  };
}
