// The edit actions the page's edit-action routing asks the focused editor
// for: when each can run, running them (the active mode may take them first),
// undo and redo around modes and drags, and deleting with the links of the
// deleted elements detached.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { detach } from "../../document/links/element_links";
import type { LinkPair } from "../../document/links/link_types";
import type { VectorEditor } from "./vector_editor";

export type EditAction = "undo" | "redo" | "cut" | "copy" | "paste" | "delete" | "selectAll";

/** What may run now. */
export function canPerform(editor: VectorEditor, action: EditAction): boolean {
  const mode = editor.mode !== undefined;
  const dragging = editor.drag !== undefined;
  switch (action) {
    case "undo":
      return mode || dragging || editor.model.canUndo();
    case "redo":
      return mode || (!dragging && editor.model.canRedo());
    case "selectAll":
      return true;
    case "delete":
      return mode || editor.hasSelection();
    case "cut":
    case "copy":
      return editor.hasSelection();
    case "paste":
      return editor.callbacks.pasteHandler !== undefined;
  }
}

export function undo(editor: VectorEditor): void {
  if (editor.mode?.undo()) return;
  if (editor.drag !== undefined) {
    editor.cancelDrag();
    return;
  }
  if (editor.mode !== undefined) editor.leaveMode();
  editor.meshJobs?.cancelAll();
  editor.model.undo();
  editor.clearSelection();
}

export function redo(editor: VectorEditor): void {
  if (editor.mode?.redo()) return;
  if (editor.drag !== undefined) return;
  if (editor.mode !== undefined) editor.leaveMode();
  editor.meshJobs?.cancelAll();
  editor.model.redo();
  editor.clearSelection();
}

/** Inside one transaction the hard links and joins of the deleted elements are detached (other soft links stay, dangling) and they are removed; the first survivor they were linked to is selected. */
export function deleteElements(editor: VectorEditor, list: readonly PlanElement[]): void {
  if (list.length === 0) return;
  const model = editor.model;
  const deleted = new Set<string>();
  for (const element of list) for (const e of element.walk()) deleted.add(e.id);
  const graph = editor.linkGraph();
  const partners: string[] = [];
  for (const id of deleted) for (const other of [...graph.targets(id), ...graph.sources(id)]) if (!deleted.has(other) && !partners.includes(other)) partners.push(other);
  const find = (id: string) => model.find(id);
  const resolved = (pairs: LinkPair[]) =>
    pairs.map((pair) => {
      const element = find(pair.a.eid);
      return element instanceof PositionedElement ? editor.kinds.of(element).resolveLink(element, pair, find) : pair;
    });
  // A soft link stays on the survivor, dangling, unless the survivor records it
  // as a join of its own (track pieces joined at connectors): a join ends with
  // its partner.
  const mutual = (pair: LinkPair) => {
    const survivor = find(pair.b.eid);
    return survivor instanceof PositionedElement && survivor.ownLinkTargets().some((own) => own.target.eid === pair.a.eid);
  };
  model.inChangeGroup(() => {
    const hard = new Set(detach(list, true, () => {}).map((pair) => `${pair.a.eid} ${pair.a.lid}`));
    detach(list, false, (pairs) => {
      const ended = pairs.filter((pair) => hard.has(`${pair.a.eid} ${pair.a.lid}`) || mutual(pair));
      if (ended.length > 0) model.unlink(resolved(ended));
    });
    model.delete(list);
  });
  const survivor = partners.map((id) => editor.memberOf(id)).find((e) => e !== undefined);
  editor.select(survivor === undefined ? [] : [survivor], true);
}

/** Runs an edit action; the active mode may take it first, else the mode is left. */
export function perform(editor: VectorEditor, action: EditAction): boolean {
  if (action === "undo") {
    undo(editor);
    return true;
  }
  if (action === "redo") {
    redo(editor);
    return true;
  }
  if (editor.mode?.handleCommand(action)) return true;
  if (editor.mode !== undefined) editor.leaveMode();
  switch (action) {
    case "selectAll":
      editor.selectAll();
      return true;
    case "delete":
      deleteElements(editor, editor.selection.normalised());
      return true;
    default:
      return false;
  }
}
