// The `ElementContext` a plan model gives to its elements: lookups through the
// id map, plan properties read from and written to the plan's `Properties`
// (writes are undoable "modify" changes), and the model scale of the plan.
import type { ElementContext } from "../elements/element_context";
import type { PlanElement } from "../elements/plan_element";
import { Properties } from "./properties";

export interface ModelContextOptions {
  /** Shared services and values ("modules", "textureManager", …). */
  data?: Map<string, unknown>;
  translate?: (key: string, fallback: string) => string;
}

/** What the context needs of its model. */
export interface ContextModel {
  find(id: string): PlanElement | undefined;
  replace(id: string, element: PlanElement): void;
  /** The plan's properties when the plan has them (none is not created here). */
  existingProperties(): Properties | undefined;
  /** The plan's properties, created when missing. */
  properties(): Properties;
}

function positiveOr(value: number | undefined, fallback: number): number {
  return value !== undefined && value > 0 ? value : fallback;
}

export function createModelContext(model: ContextModel, options: ModelContextOptions): ElementContext {
  return {
    findElement: (id) => model.find(id),
    getPlanProperty: (name) => (model.existingProperties() ?? new Properties()).planProperty(name),
    setPlanProperty: (name, value) => {
      const copy = model.properties().clone() as Properties;
      copy.setPlanProperty(name, value);
      model.replace(copy.id, copy);
    },
    replaceElement: (element) => model.replace(element.id, element),
    data: options.data ?? new Map(),
    get scale() {
      return positiveOr(model.existingProperties()?.scale(), 1);
    },
    get annotationScale() {
      return positiveOr(model.existingProperties()?.annotationScale(), 1);
    },
    translate: options.translate ?? ((_, fallback) => fallback),
  };
}
