// The element types of the plan document that bring their own class: the
// plan's `Properties`, the library container `Lib` and the `Layers` element.
// They are registered over the kept elements of the general type table.
import type { ElementRegistry } from "../elements/element_registry";
import { LAYERS_TYPE, LayersElement } from "./layers";
import { LIB_TYPE, LibContainer } from "./lib_container";
import { Properties, PROPERTIES_TYPE } from "./properties";

export function registerPlanTypes(registry: ElementRegistry): void {
  registry.register(PROPERTIES_TYPE, () => new Properties());
  registry.register(LIB_TYPE, () => new LibContainer());
  registry.register(LAYERS_TYPE, () => new LayersElement());
}
