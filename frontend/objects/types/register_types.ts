// Registers the parametric object types over the kept types of the same names.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { TracksideObject } from "../trackside/trackside_object";
import { TRACKSIDE_TYPES } from "../trackside/trackside_types";
import { CHIMNEY } from "./chimney";

export const PARAMETRIC_TYPES: readonly ParametricType[] = [CHIMNEY, ...TRACKSIDE_TYPES.map((entry) => entry.type)];

export function registerParametricTypes(registry: ElementRegistry): void {
  registry.register(CHIMNEY.typeName, () => new ParametricObject(CHIMNEY));
  for (const { type, behaviour } of TRACKSIDE_TYPES) registry.register(type.typeName, () => new TracksideObject(type, behaviour));
}
