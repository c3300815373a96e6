// Riding on a moving frame: with at least two elements selected and the last
// clicked one offering frames (a turntable offers its "bridge"), "Put on
// “{frame}”" moves the others onto that frame, keeping their places; a single
// element riding on a frame is taken off again with "Take off “{frame}”".
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefExt } from "../../track/placed/ref_ext";
import type { VectorEditor } from "../core/vector_editor";

/** The frames an element offers to riding elements. */
export function framesOffered(element: PlanElement | undefined): string[] {
  return element instanceof RefExt && element.turntable() !== undefined ? ["bridge"] : [];
}

/** Puts the elements on the carrier's frame in one step. */
export function putOnFrame(editor: VectorEditor, carrier: PositionedElement, frame: string, riders: readonly PlanElement[]): void {
  const model = editor.model;
  model.inChangeGroup(() => model.move(riders, carrier, undefined, frame));
}

/** Takes an element off its frame to the carrier's own level, in one step. */
export function takeOffFrame(editor: VectorEditor, rider: PositionedElement): void {
  const carrier = rider.parent;
  const model = editor.model;
  model.inChangeGroup(() => {
    model.move([rider], carrier?.parent, undefined, "");
    // A move to the top level keeps the element's frame name; clear it in the same step.
    const moved = model.find(rider.id);
    if (moved instanceof PositionedElement && moved.frame !== "") model.setAttribute([moved], "frame", "");
  });
}

export function frameMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  const selected = editor.selectedElements();
  const lastId = editor.selection.lastClickedId;
  const carrier = selected.find((e) => e.id === lastId);
  const entries: MenuTreeEntry[] = [];
  if (selected.length >= 2 && carrier instanceof PositionedElement) {
    for (const frame of framesOffered(carrier)) {
      entries.push({ id: `putOnFrame:${frame}`, title: `Put on \u201c${frame}\u201d`, action: () => putOnFrame(editor, carrier, frame, selected.filter((e) => e !== carrier)) });
    }
  }
  const single = selected.length === 1 ? selected[0] : undefined;
  if (single instanceof PositionedElement && single.frame !== "") {
    entries.push({ id: `takeOffFrame:${single.frame}`, title: `Take off \u201c${single.frame}\u201d`, action: () => takeOffFrame(editor, single) });
  }
  return entries;
}
