// What the tools that place an element between two clicked points share: the
// first click sets its start, the second its end (each snapped unless the
// snap modifier is held, remembering the element snapped to); the line
// between follows the pointer. The element is made when the mode ends with
// both ends apart, and its links "a" and "b" go to the elements snapped to
// (a link slot is added where the point snapped to has none), all in one step.
import { Vec3 } from "../../platform/core/vec3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { LinkAnchor } from "../../document/links/link_types";
import type { VectorEditor } from "../core/vector_editor";
import type { ModePointerDown, ModePointerMove } from "../modes/editor_mode";
import { DrawingMode, drawingPoint, showLine } from "./drawing_support";

export interface PlacedEnd {
  point: Vec3;
  anchor: LinkAnchor | undefined;
}

export abstract class TwoEndsMode extends DrawingMode {
  private readonly ends: PlacedEnd[] = [];

  /** Makes and adds the element between the two ends (apart from each other); answers its id. */
  protected abstract place(a: PlacedEnd, b: PlacedEnd): string;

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
    const model = this.editor.model;
    model.inChangeGroup(() => {
      const id = this.place(a, b);
      for (const [linkId, end] of [["a", a], ["b", b]] as const) if (end.anchor !== undefined) this.relinkTo(end.anchor, id, linkId);
    });
  }
}

/** The context menu entry (key "new" under the mode's name) that clears the selection and starts the placing. */
export function placingEntry(editor: VectorEditor, id: string, title: string, mode: () => TwoEndsMode): MenuTreeEntry {
  const { name } = mode();
  return {
    id,
    key: "new",
    namespace: "app",
    prefix: name,
    title,
    action: () => {
      editor.clearSelection();
      editor.enterMode(mode());
    },
  };
}
