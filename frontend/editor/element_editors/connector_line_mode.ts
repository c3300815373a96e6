// Placing a connector line ("start-connector"): two clicks set its first and
// last point, linked as "a" and "b" to the elements snapped to (see
// `TwoEndsMode`), so the line follows them when they move; the line is added
// in one step with the current stroke colour.
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { ConnectorLine } from "../../document/drawing/path_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../core/vector_editor";
import { addDrawn } from "./drawing_support";
import { placingEntry, type PlacedEnd, TwoEndsMode } from "./two_ends_mode";

export class ConnectorLineMode extends TwoEndsMode {
  readonly name = "start-connector";

  protected place(a: PlacedEnd, b: PlacedEnd): string {
    const line = elementRegistry.create("ConnectorLine", this.editor.model.context) as ConnectorLine;
    line.setPathData(`M ${a.point.x},${a.point.y} L ${b.point.x},${b.point.y}`);
    addDrawn(this.editor, line, false);
    return line.id;
  }
}

/** The context menu's "New connector line", which starts the placing. */
export function connectorLineEntry(editor: VectorEditor): MenuTreeEntry {
  return placingEntry(editor, "new-connector-line", "New connector line", () => new ConnectorLineMode(editor));
}
