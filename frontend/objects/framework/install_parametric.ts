// Joins the parametric objects to a window's editor: their kinds (and the
// carved drawing of primitive hosts), the handles mode on a second click,
// the context entries "Install selected elements into host" and
// "Parametric Element Editor…", and the command that adds a new object of a
// type at the pointer.
import { elementRegistry } from "../../document/elements/element_registry";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { parametricHandlesMode } from "../../editor/kinds/parametric_handles_mode";
import { registerParametricKinds } from "../../editor/kinds/parametric_kind";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { SolidEvaluator } from "../solids/solid_evaluator";
import { tr } from "../../platform/i18n/page_translator";
import { openParametricEditorDialog } from "./parametric_editor_dialog";
import { ParametricObject } from "./parametric_object";

export const INSTALL_INTO_HOST = "install-into-host";
export const PARAMETRIC_ELEMENT_EDITOR = "parametric-element-editor";

function isHost(element: PlanElement): element is PositionedElement {
  if (element instanceof ParametricObject) return element.isHost();
  return element instanceof ParametricElement && element.isSolid();
}

/** The host of a selection (the largest selected host) and the other selected elements, its guests. */
export function hostAndGuests(editor: VectorEditor, selected: readonly PlanElement[]): { host: PositionedElement; guests: PositionedElement[] } | undefined {
  const hosts = selected.filter(isHost);
  if (hosts.length === 0) return undefined;
  const volume = (element: PositionedElement) => {
    const size = editor.kinds.bounds(element).size();
    return size.x * size.y * Math.max(size.z, 1e-9);
  };
  const host = hosts.reduce((best, next) => (volume(next) > volume(best) ? next : best));
  const guests = selected.filter((e): e is PositionedElement => e instanceof PositionedElement && e !== host && e.parent !== host);
  return guests.length === 0 ? undefined : { host, guests };
}

/** Moves the selected elements into the selected host, keeping where they are; false when the selection has no host and guest. */
export function installSelectedIntoHost(editor: VectorEditor): boolean {
  const pair = hostAndGuests(editor, editor.selection.normalised());
  if (pair === undefined) return false;
  const ids = pair.guests.map((guest) => guest.id);
  editor.model.inChangeGroup(() => editor.model.move(pair.guests, pair.host));
  editor.rebuildScene();
  editor.select(ids.map((id) => editor.model.find(id)!), true);
  return true;
}

/** A new element of the type hangs at the pointer until it is dropped. */
export function addParametricObject(editor: VectorEditor, typeName: string, kind?: string): PlanElement | undefined {
  const element = elementRegistry.create(typeName, editor.model.context);
  if (!(element instanceof ParametricObject)) return undefined;
  if (kind !== undefined) element.setKind(kind);
  element.id = editor.model.newId();
  editor.insertElement(element);
  return element;
}

/**
 * Opens the parametric element editor dialog on a copy of the element; after
 * OK the edited element takes its place (at its pose) in one undo step.
 */
export async function editInDialog(editor: VectorEditor, element: ParametricObject): Promise<boolean> {
  const edited = await openParametricEditorDialog(element.clone() as ParametricObject, { settings: editor.settings, pickColor: editor.pickColor });
  const placed = editor.model.find(element.id);
  if (edited === undefined || placed === undefined) return false;
  const replacement = edited.clone() as ParametricObject;
  replacement.id = element.id;
  replacement.setPoseParts((placed as ParametricObject).pose);
  editor.model.replace(element.id, replacement);
  editor.rebuildScene();
  editor.select([editor.model.find(element.id)!], true);
  return true;
}

/** The one selected parametric element that has parameters to edit. */
function editableParametric(editor: VectorEditor): ParametricObject | undefined {
  const selected = editor.selection.normalised();
  const [only] = selected;
  return selected.length === 1 && only instanceof ParametricObject && only.currentKind().declarations.length > 0 ? only : undefined;
}

export function installParametricObjects(editor: VectorEditor, evaluator: SolidEvaluator): void {
  registerParametricKinds(editor.kinds, evaluator, () => (editor.kind === "2d" ? "2d" : "3d"), () => editor.containers.current());
  editor.registerSingleElementEditor(parametricHandlesMode);
  const before = editor.menuSources.frame;
  editor.menuSources.frame = (): MenuTreeEntry[] => {
    const entries = before?.() ?? [];
    const editable = editableParametric(editor);
    if (editable !== undefined) {
      const title = `${tr("parametric-element-editor/title", "Parametric Element Editor")}…`;
      entries.unshift({ id: PARAMETRIC_ELEMENT_EDITOR, title, action: () => void editInDialog(editor, editable) });
    }
    if (hostAndGuests(editor, editor.selection.normalised()) === undefined) return entries;
    return [{ id: INSTALL_INTO_HOST, key: INSTALL_INTO_HOST, title: "Install selected elements into host", action: () => void installSelectedIntoHost(editor) }, ...entries];
  };
}
