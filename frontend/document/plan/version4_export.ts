// The version-4 export of a plan: the root `Plan` of version 4 with the
// author and the description as plain text, converted copies of the
// top-level elements in the legacy form (the trains of every `Trains`
// element in one, inside `PlanProperties`), then the layers. The file is
// that node without declaration as windows-1252; characters it cannot hold
// become "?", and the export says how many did.
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { RichText } from "../richtext/rich_text";
import type { DocumentNode } from "../syntax/document_node";
import { singleByteDocument } from "../syntax/layout_writer";
import { updateCarriedLibraries } from "./carried_libraries";
import { toLegacyElement } from "./legacy_elements";
import { LEGACY_PROPERTIES_TYPE } from "./legacy_properties";
import { LEGACY_SCALE, layersNode, pageMeasuringDevice, PLAN_TYPE, type PlanDocument } from "./plan_document";
import { findProperties } from "./properties";
import { TRAINS_TYPE } from "./trains_container";

export const VERSION4 = "4";
const TRAIN_TYPE = "Train";
/** What a train keeps in version 4: its name (the element key), its place, speed and name. */
const VERSION4_TRAIN_ATTRIBUTES = new Set(["_type", "_items", "name", "instance", "from", "to", "pos", "speed", "trainName"]);

/** The first `Trains` element takes the children of all later ones, which disappear; it moves into `PlanProperties` when there is one. */
function trainsMerged(elements: PlanElement[]): PlanElement[] {
  const trains = elements.filter((element) => element.type === TRAINS_TYPE);
  const first = trains[0];
  if (first === undefined) return elements;
  for (const later of trains.slice(1)) first.addChildren(later.children ?? []);
  const holder = elements.find((element) => element.type === LEGACY_PROPERTIES_TYPE);
  const kept = elements.filter((element) => element.type !== TRAINS_TYPE || (element === first && holder === undefined));
  holder?.addChildren([first]);
  return kept;
}

/** Trains written with only the attributes version 4 knows. */
function version4Trains(node: DocumentNode): DocumentNode {
  if (node._type === TRAIN_TYPE) {
    return Object.fromEntries(Object.entries(node).filter(([key]) => VERSION4_TRAIN_ATTRIBUTES.has(key))) as DocumentNode;
  }
  if (!Array.isArray(node._items)) return node;
  return { ...node, _items: node._items.map(version4Trains) };
}

/** The root node of the version-4 export. The plan's elements are not changed; its carried libraries are brought up to date as on saving. */
export function writeVersion4Document(plan: PlanDocument, options: WriteOptions = {}): DocumentNode {
  const { model, services } = plan;
  if (services.libraries !== undefined) updateCarriedLibraries(model, services.libraries);
  const properties = findProperties(model.elements);
  const scale = properties?.get("scale", "f") ?? LEGACY_SCALE;
  const device = pageMeasuringDevice();
  const converted = trainsMerged(model.elements.map((element) => toLegacyElement(element, scale, device, services.toLegacyElement)));
  const items = converted.map((element) => version4Trains(element.toNode(true, options)));
  items.push(layersNode(plan, true, options));
  const root: DocumentNode = { _type: PLAN_TYPE, version: VERSION4 };
  const author = properties?.get("author", "s");
  const description = properties?.get("description", "text");
  const remark = description === undefined ? "" : RichText.fromStyledRuns(description).plainString();
  if (author !== undefined && author !== "") root["author"] = author;
  if (remark !== "") root["remark"] = remark;
  root._items = items;
  return root;
}

/** The bytes of the version-4 export and how many characters had no windows-1252 form and were written as "?". */
export function encodeVersion4Document(plan: PlanDocument, options: WriteOptions = {}): { bytes: Uint8Array; replaced: number } {
  return singleByteDocument(writeVersion4Document(plan, options));
}
