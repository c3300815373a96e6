// Saving a plan model to the bytes of a plan document and reading them into a
// new model with the same page data, for round-trip tests of trains.
import { PlanDocument, encodePlanDocument, readPlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { readDocument } from "../../document/syntax/layout_reader";
import { trackRegistry } from "../../track/testing/track_registry";

export function writeModel(model: PlanModel): Uint8Array {
  return encodePlanDocument(new PlanDocument(model));
}

/** A new model read from the bytes, with the data entries (libraries) of `like`. */
export function readPlanDocumentForTest(bytes: Uint8Array, like: PlanModel): PlanModel {
  const root = readDocument(bytes);
  if (root === undefined) throw new Error("not a plan document");
  const model = new PlanModel({ data: like.context.data });
  readPlanDocument(root, new PlanDocument(model, { registry: trackRegistry() }));
  return model;
}
