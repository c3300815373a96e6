// Pasting element records back into a plan: the JSON array of a copy payload
// read into elements, given ids that clash with nothing (their links among
// each other re-mapped), added in one step at their places (into the edit
// container's frame when one is being edited) and selected.
import { elementRegistry, type ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { LIB_TYPE } from "../../document/plan/lib_container";
import { MATERIALS_RECORD } from "./copy_payload";
import { addInContainer } from "../../document/plan/model_helpers";

/** The most element records one paste inserts: a larger paste inserts nothing, so a runaway clipboard cannot stall the page. */
export const MAX_PASTED_RECORDS = 20_000;

function isNode(value: unknown): value is DocumentNode {
  return typeof value === "object" && value !== null && typeof (value as { _type?: unknown })._type === "string";
}

/** The element records of a payload's JSON; a text that is not one answers an error text. */
export function readElementRecords(json: string): DocumentNode[] | string {
  let parsed: unknown;
  try {
    parsed = JSON.parse(json);
  } catch (error) {
    return `paste: the clipboard holds no element data (${error instanceof Error ? error.message : String(error)})`;
  }
  if (!Array.isArray(parsed)) return "paste: the clipboard holds no element data (not a list)";
  const nodes = parsed.filter(isNode).filter((node) => node._type !== MATERIALS_RECORD);
  if (nodes.length === 0) return NO_RECORDS;
  if (nodes.length > MAX_PASTED_RECORDS) return `paste: the clipboard holds ${nodes.length} element records${OVER_CAP}`;
  return nodes;
}

const NO_RECORDS = "paste: the clipboard holds no element records";

const OVER_CAP = `, more than the ${MAX_PASTED_RECORDS} one paste inserts`;

/** Whether an error text of `readElementRecords` refuses element records for their number (rather than finding none). */
export function refusedForNumber(error: string): boolean {
  return error.endsWith(OVER_CAP);
}

/** Pastes the records; answers the pasted elements, or an error text. */
export function pasteRecords(editor: VectorEditor, json: string, registry: ElementRegistry = elementRegistry): PlanElement[] | string {
  const records = readElementRecords(json);
  if (typeof records === "string") return records;
  const model = editor.model;
  // A copied library (the textures the elements use) is taken, not inserted: the plan's own library is made anew before it is saved.
  for (const node of records.filter((record) => record._type === LIB_TYPE)) editor.callbacks.pastedLibrary?.(registry.build(node, false, model.context));
  const nodes = records.filter((record) => record._type !== LIB_TYPE);
  if (nodes.length === 0) return NO_RECORDS;
  const elements = nodes.map((node) => registry.build(node, false, model.context));
  model.renumber(elements);
  model.inChangeGroup(() => addInContainer(model, editor.containers.current(), elements));
  const pasted = elements.flatMap((element) => model.find(element.id) ?? []);
  editor.select(pasted, true);
  return pasted;
}
