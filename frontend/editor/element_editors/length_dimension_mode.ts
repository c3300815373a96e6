// Placing a length dimension ("start-length-dimension"): two clicks set its
// ends a and b, linked to the elements snapped to (see `TwoEndsMode`); the
// dimension is added in one step.
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { DimensionLine } from "../../document/drawing/dimension_line";
import { elementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../core/vector_editor";
import { addDrawn } from "./drawing_support";
import { placingEntry, type PlacedEnd, TwoEndsMode } from "./two_ends_mode";

export class LengthDimensionMode extends TwoEndsMode {
  readonly name = "start-length-dimension";

  protected place(a: PlacedEnd, b: PlacedEnd): string {
    const dimension = elementRegistry.create("DimensionLine", this.editor.model.context) as DimensionLine;
    dimension.kind = "length";
    dimension.posA = a.point;
    dimension.posB = b.point;
    addDrawn(this.editor, dimension, false);
    return dimension.id;
  }
}

/** The context menu's "New length dimension", which starts the placing. */
export function lengthDimensionEntry(editor: VectorEditor): MenuTreeEntry {
  return placingEntry(editor, "new-length-dimension", "New length dimension", () => new LengthDimensionMode(editor));
}
