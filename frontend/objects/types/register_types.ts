// Registers the parametric object types over the kept types of the same names.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { BRIDGE } from "../bridges/bridge";
import { CHIMNEY } from "./chimney";

export const PARAMETRIC_TYPES: readonly ParametricType[] = [CHIMNEY, BRIDGE];

export function registerParametricTypes(registry: ElementRegistry): void {
  for (const type of PARAMETRIC_TYPES) registry.register(type.typeName, () => new ParametricObject(type));
}
