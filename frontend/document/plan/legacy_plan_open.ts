// Putting a decoded binary plan into the open plan: its layers, its elements
// renumbered and added in one change, author and remark into the plan's
// properties, and a fresh history. Decoding happens before, so a file that
// cannot be read leaves the plan as it was.
import { PositionedElement } from "../elements/positioned_element";
import type { LegacyPlan } from "../legacy/legacy_plan";
import { usedLibraryNames } from "./carried_libraries";
import { DEFAULT_LAYER } from "./layers";
import type { PlanDocument } from "./plan_document";
import { plainRichText } from "./properties";

export function openLegacyPlan(plan: PlanDocument, decoded: LegacyPlan): void {
  const { model, layers, services } = plan;
  layers.clear();
  model.reset();
  for (const layer of decoded.layers) layers.add(layer);
  const used = new Set<string>();
  for (const element of decoded.elements) {
    if (!(element instanceof PositionedElement)) continue;
    element.layer ??= DEFAULT_LAYER;
    used.add(element.layer);
  }
  layers.ensureLayers(used);
  model.renumber(decoded.elements);
  model.add(decoded.elements);
  const libraries = services.libraries;
  if (libraries !== undefined) for (const name of usedLibraryNames(model)) libraries.requestLibrary(name);
  if (decoded.author !== undefined && decoded.author !== "") model.properties().set("author", "s", decoded.author);
  if (decoded.remark !== undefined && decoded.remark !== "") model.properties().set("description", "text", plainRichText(decoded.remark));
  model.resetHistory(true);
  model.markSaved();
}
