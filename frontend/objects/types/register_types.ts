// Registers the parametric object types over the kept types of the same names.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { ParametricObject } from "../framework/parametric_object";
import type { ParametricType } from "../framework/parametric_type";
import { BOARD } from "../paths/board";
import { TUNNEL } from "../paths/tunnel";
import { VCUT } from "../paths/vcut";
import { VIADUCT } from "../paths/viaduct";
import { CHIMNEY } from "./chimney";

export const PARAMETRIC_TYPES: readonly ParametricType[] = [CHIMNEY, BOARD, TUNNEL, VIADUCT, VCUT];

export function registerParametricTypes(registry: ElementRegistry): void {
  for (const type of PARAMETRIC_TYPES) registry.register(type.typeName, () => new ParametricObject(type));
}
