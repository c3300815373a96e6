// Test support for parametric types: an element of a type and kind with
// parameter values stored under their declared types.
import { createElementContext } from "../../../document/elements/element_context";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";

export type Values = Record<string, number | string | boolean | number[]>;

/** An element of the type (id its type name, plan scale 1) of the kind, or the type's first, with the values; a type's own element class hands in its element. */
export function typedElement<T extends ParametricObject = ParametricObject>(type: ParametricType, values: Values = {}, kind?: string, element: T = new ParametricObject(type) as T): T {
  element.id = type.typeName;
  element.context = createElementContext({ scale: 1 });
  if (kind !== undefined) element.setKind(kind);
  for (const [name, value] of Object.entries(values)) {
    const declared = element.currentKind().declarations.find((d) => d.name === name);
    if (declared === undefined) throw new Error(`typedElement: ${type.typeName} of kind ${element.currentKind().id} declares no ${name}`);
    element.parameters.set(name, declared.type === "enum" ? "s" : (declared.type as "f"), value as number);
  }
  return element;
}
