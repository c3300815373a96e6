// Small builders for the plan model's tests and benchmark: a registry with
// every element type, elements from compact node descriptions, and the text
// of a model's elements as the plan writer would write them.
import { ElementRegistry } from "../../elements/element_registry";
import { registerElementTypes } from "../../elements/element_types";
import type { PlanElement } from "../../elements/plan_element";
import type { DocumentNode } from "../../syntax/document_node";
import { writeDocument } from "../../syntax/layout_writer";
import type { PlanModel } from "../plan_model";
import { registerPlanTypes } from "../plan_types";

export function planRegistry(): ElementRegistry {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerPlanTypes(registry);
  return registry;
}

/** Builds elements from nodes in the plan form. */
export function elementBuilder(registry: ElementRegistry) {
  return (node: DocumentNode): PlanElement => registry.build(node, false, undefined);
}

/** A node of a positioned element at (x, y, 0). */
export function placed(type: string, id: string, x = 0, y = 0, extra: Record<string, string> = {}): DocumentNode {
  return { _type: type, id, pos: `${x},${y},0`, ...extra };
}

/** The document text of the model's top-level elements. */
export function modelText(model: PlanModel): string {
  return writeDocument({ _type: "Plan", version: "5", _items: model.elements.map((element) => element.toNode(false)) });
}
