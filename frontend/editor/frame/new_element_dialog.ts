// The new-element dialog: the kind of the new element and its fields, with
// the title and help topic of its element type, started from the last choice
// for that type; and the track annotation's dialog, whose confirmed marker
// hangs at the pointer until it is dropped.
import { tr } from "../../platform/i18n/page_translator";
import { manualHeaderIcon, openDialog, type DialogResult } from "../../platform/ui/dialog";
import type { ListOption } from "../../platform/ui/popup_list";
import { SingleSelect } from "../../platform/ui/single_select";
import { ANNOTATION_KINDS, TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import type { VectorEditor } from "../core/vector_editor";
import { NEW_ELEMENT_DIALOGS, runNewElementDialog, type NewElementMemory, type NewElementResult, type RestoredChoice, type Values } from "./new_element_memory";

export const NEW_ELEMENT_NAMESPACE = "new-element-dialog";

export interface NewElementField {
  id: string;
  label: string;
  type: "number" | "text" | "checkbox";
  initial: number | string | boolean;
}

export interface NewElementDialogSetup {
  /** The element type: names the title and the memory's entry. */
  type: string;
  /** A title of its own (insert-group items); else the type's title. */
  title?: { key: string; text: string };
  /** The explanation under the title (an insert-group item's hint). */
  explanation?: string;
  help?: string;
  kinds: readonly ListOption[];
  /** The fields of a kind. */
  fields?: (kind: string) => readonly NewElementField[];
}

/** What the dialog's content holds: the kind chosen and the field inputs. */
export interface NewElementForm {
  element: HTMLElement;
  result(): NewElementResult;
}

function fieldInput(field: NewElementField, value: unknown): HTMLInputElement {
  const input = document.createElement("input");
  input.name = field.id;
  input.className = "new-element-field";
  if (field.type === "checkbox") {
    input.type = "checkbox";
    input.checked = typeof value === "boolean" ? value : field.initial === true;
  } else {
    input.type = field.type;
    const shown = typeof value === typeof field.initial ? value : field.initial;
    input.value = String(shown);
  }
  return input;
}

function fieldValue(field: NewElementField, input: HTMLInputElement): unknown {
  if (field.type === "checkbox") return input.checked;
  if (field.type === "number") {
    const value = Number(input.value.replace(",", "."));
    return Number.isFinite(value) ? value : field.initial;
  }
  return input.value;
}

/** The dialog's form: the restored kind when offered (else the first), the restored fields of that kind over the defaults. */
export function newElementForm(setup: NewElementDialogSetup, restored: RestoredChoice): NewElementForm {
  const element = document.createElement("div");
  element.className = "new-element-dialog";
  if (setup.explanation !== undefined) {
    const explanation = document.createElement("p");
    explanation.className = "new-element-explanation";
    explanation.textContent = setup.explanation;
    element.append(explanation);
  }
  const offered = setup.kinds.filter((option) => !option.disabled && !option.header);
  let kind = offered.some((option) => option.id === restored.kind) ? restored.kind! : (offered[0]?.id ?? "");
  let parameters: Values = kind === restored.kind ? restored.parameters : {};
  let inputs: [NewElementField, HTMLInputElement][] = [];
  const fieldBox = document.createElement("div");
  fieldBox.className = "new-element-fields";
  const showFields = (fields: Values) => {
    fieldBox.replaceChildren();
    inputs = (setup.fields?.(kind) ?? []).map((field) => [field, fieldInput(field, fields[field.id])]);
    for (const [field, input] of inputs) {
      const label = document.createElement("label");
      label.textContent = tr(`${setup.type}/${field.id}`, field.label, NEW_ELEMENT_NAMESPACE);
      label.append(input);
      fieldBox.append(label);
    }
  };
  if (offered.length > 1) {
    const select = new SingleSelect(offered, kind, (id) => {
      kind = id;
      parameters = {};
      showFields({});
    });
    select.addClass("new-element-kind");
    element.append(select.element());
  }
  showFields(kind === restored.kind ? restored.fields : {});
  element.append(fieldBox);
  return {
    element,
    result: () => ({ kind, fields: Object.fromEntries(inputs.map(([field, input]) => [field.id, fieldValue(field, input)])), parameters }),
  };
}

/** The dialog's title: the one it is given, else its type's (text group "new-element-dialog"). */
export function newElementTitle(setup: NewElementDialogSetup): string {
  if (setup.title !== undefined) return tr(setup.title.key, setup.title.text, NEW_ELEMENT_NAMESPACE);
  return tr(setup.type, NEW_ELEMENT_DIALOGS[setup.type]?.title ?? setup.type, NEW_ELEMENT_NAMESPACE);
}

/** Shows the dialog over the platform's dialog frame; answers the confirmed choice or null. */
export async function openNewElementDialog(setup: NewElementDialogSetup, restored: RestoredChoice): Promise<NewElementResult | null> {
  const form = newElementForm(setup, restored);
  const help = setup.help ?? NEW_ELEMENT_DIALOGS[setup.type]?.help;
  const answer: DialogResult = await openDialog(newElementTitle(setup), form.element, ["CLOSE", "OK"], {
    ...(help !== undefined ? { headerIcons: [manualHeaderIcon(help)] } : {}),
  });
  return answer === "OK" ? form.result() : null;
}

/** The annotation kinds the dialog offers (developer-only kinds only with developer features). */
export function annotationKindOptions(developer: boolean): ListOption[] {
  return (Object.entries(ANNOTATION_KINDS) as [AnnotationKind, (typeof ANNOTATION_KINDS)[AnnotationKind]][])
    .filter(([, info]) => developer || info.developerOnly !== true)
    .map(([id, info]) => ({ id, text: tr(`annotation-kind/${id}`, info.label) }));
}

/** "New track annotation": asks for the kind (starting from the last one) and hangs the new marker at the pointer. */
export async function newTrackAnnotation(
  editor: VectorEditor,
  memory: NewElementMemory,
  developer: boolean,
  dialog: (setup: NewElementDialogSetup, restored: RestoredChoice) => Promise<NewElementResult | null> = openNewElementDialog,
): Promise<TrackAnnotation | undefined> {
  const setup: NewElementDialogSetup = { type: "annotation", kinds: annotationKindOptions(developer) };
  const result = await runNewElementDialog(memory, setup.type, setup.kinds.map((kind) => kind.id), (restored) => dialog(setup, restored));
  if (result === null) return undefined;
  const marker = new TrackAnnotation();
  marker.context = editor.model.context;
  marker.id = editor.model.newId();
  marker.kind = result.kind;
  marker.ensureDefaults();
  editor.insertElement(marker);
  return marker;
}
