// The plan's trains container: the first top-level `Trains` element, which
// holds the plan's trains. The trains themselves are the train elements'.
import { PlanElement } from "../elements/plan_element";
import type { PlanModel } from "./plan_model";

export const TRAINS_TYPE = "Trains";

/** The first `Trains` element, created and added (with `cameraCar` -1) when missing. */
export function trainsContainer(model: PlanModel): PlanElement {
  const existing = model.elements.find((element) => element.type === TRAINS_TYPE);
  if (existing !== undefined) return existing;
  const container = new PlanElement();
  container.type = TRAINS_TYPE;
  container.id = model.newId();
  container.setAttribute("cameraCar", "-1");
  container.children = [];
  model.add([container]);
  return container;
}

/** Renumbers a train and adds it to the trains container as one add-children change. */
export function addTrain(model: PlanModel, train: PlanElement): void {
  const container = trainsContainer(model);
  model.renumber([train]);
  model.addChildren(container.id, [train]);
}
