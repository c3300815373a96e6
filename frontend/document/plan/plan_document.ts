// The plan document: a layout document with root `Plan` read into a
// `PlanModel` and a layer set, and written back from them. Reading renumbers
// and adds the plan's elements, installs the track libraries it carries and
// leaves the loaded state as the first, saved record of the history.
import { nodeItems, attributeText, type DocumentNode } from "../syntax/document_node";
import { isLegacyForm } from "../syntax/document_form";
import { encodeUtf8Document, encodeUtf8DocumentSliced } from "../syntax/layout_writer";
import type { TimeSlices } from "../../platform/core/time_slices";
import { elementRegistry, type ElementRegistry } from "../elements/element_registry";
import type { PlanElement, WriteOptions } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { canvasDevice, fixedDevice, type MeasuringDevice } from "../richtext/text_metrics";
import { installCarriedLibraries, updateCarriedLibraries, usedLibraryNames, type TrackLibraryStore } from "./carried_libraries";
import { DEFAULT_LAYER, LayerSet, LAYERS_TYPE, LayersElement } from "./layers";
import { LIB_TYPE } from "./lib_container";
import { PlanModel } from "./plan_model";
import { fromLegacyElement, type FromLegacyOptions } from "./legacy_elements";
import { LEGACY_PROPERTIES_TYPE } from "./legacy_properties";
import { plainRichText } from "./properties";

export const PLAN_TYPE = "Plan";
export const PLAN_VERSION = "5";
export const LEGACY_SCALE = 87;

/** What the plan tells the texture manager. */
export interface PlanTextureHooks {
  /** The plan's own `Texture` elements, after reading. */
  registerTextures(textures: readonly PlanElement[]): void;
  /** Before writing: the plan's `Texture` records made to match the user textures its elements use. */
  updateRecords(model: PlanModel): void;
}

export interface PlanDocumentServices {
  registry?: ElementRegistry;
  libraries?: TrackLibraryStore;
  textures?: PlanTextureHooks;
  /** The model check run after reading; answers whether the model is consistent. */
  verifyModel?: (model: PlanModel) => boolean;
  /**
   * Turns an element of a type built above the document (old buildings, trees, poles) of a plan of version 4
   * or earlier into its current form, at the plan's conversion scale; answers other elements unchanged.
   */
  fromLegacyElement?: (element: PlanElement, scale: number) => PlanElement;
  /**
   * A new element of version 4 for an element of a type built above the document (buildings, billboard
   * trees, plain masts), at the plan's scale, for the version-4 export; answers other elements unchanged.
   */
  toLegacyElement?: (element: PlanElement, scale: number) => PlanElement;
}

/** An open plan: its model and its layers. */
export class PlanDocument {
  readonly layers = new LayerSet();

  constructor(
    readonly model: PlanModel = new PlanModel(),
    readonly services: PlanDocumentServices = {},
  ) {}
}

/** "*" or empty is 87; a text holding "1:N" (blanks allowed around ":") is N; else the number; not positive is 87. */
export function parseScaleText(text: string): number {
  const trimmed = text.trim();
  if (trimmed === "" || trimmed === "*") return LEGACY_SCALE;
  const ratio = /1\s*:\s*([-+0-9.eE]+)/.exec(trimmed);
  const value = Number(ratio !== null ? ratio[1] : trimmed);
  return Number.isFinite(value) && value > 0 ? value : LEGACY_SCALE;
}

/** The conversion scale of a legacy plan: `PlanProperties` > `Scale` > `defaultScale`, else 87. */
function legacyScale(root: DocumentNode): number {
  const properties = nodeItems(root).find((node) => node._type === LEGACY_PROPERTIES_TYPE);
  const scale = properties && nodeItems(properties).find((node) => node._type === "Scale");
  const text = scale && attributeText(scale, "defaultScale");
  return text === undefined ? LEGACY_SCALE : parseScaleText(text);
}

/** In a legacy plan the trains live in `PlanProperties`; they become top-level elements after it. */
function withTrainsTakenOut(element: PlanElement): PlanElement[] {
  if (element.type !== LEGACY_PROPERTIES_TYPE || element.children === undefined) return [element];
  const trains = element.children.filter((child) => child.type === "Trains");
  if (trains.length === 0) return [element];
  element.children = element.children.filter((child) => child.type !== "Trains");
  for (const train of trains) train.parent = undefined;
  return [element, ...trains];
}

function legacyLayers(element: PlanElement): void {
  if (element instanceof PositionedElement && element.layer === undefined) element.layer = DEFAULT_LAYER;
  if (element.type !== "Group") return;
  for (const child of element.children ?? []) if (child instanceof PositionedElement) child.layer = undefined;
}

/** How a legacy plan's elements are converted: measured on the page, old objects through the object layer's hook. */
function legacyConversions(services: PlanDocumentServices): FromLegacyOptions {
  return { device: pageMeasuringDevice(), convertType: services.fromLegacyElement };
}

/** Measures with a canvas of the page when there is one (the shipped fonts), else in fixed proportions. */
export function pageMeasuringDevice(): MeasuringDevice {
  const context = typeof OffscreenCanvas === "function" ? new OffscreenCanvas(1, 1).getContext("2d") : null;
  return context === null ? fixedDevice(0.6, 0.8, 0.2) : canvasDevice(context);
}

/** The `Texture` records at top level and in the plan's library containers. */
function textureRecords(elements: readonly PlanElement[]): PlanElement[] {
  const held = elements.flatMap((element) => (element.type === LIB_TYPE ? (element.children ?? []) : [element]));
  return held.filter((element) => element.type === "Texture");
}

/** Fills the plan's model and layers from the root node of a plan document. */
export function readPlanDocument(root: DocumentNode, plan: PlanDocument): void {
  const { model, layers, services } = plan;
  const registry = services.registry ?? elementRegistry;
  layers.clear();
  model.reset();
  const legacy = isLegacyForm(root);
  const scale = legacy ? legacyScale(root) : 1;
  const elements: PlanElement[] = [];
  const usedLayers = new Set<string>();
  const conversions = legacy ? legacyConversions(services) : undefined;
  for (const node of nodeItems(root)) {
    if (node._type === LAYERS_TYPE) {
      const holder = new LayersElement();
      holder.read(node, legacy, registry);
      for (const layer of holder.layers) layers.add(layer);
      continue;
    }
    const built = registry.build(node, legacy, model.context);
    // The old plan settings become the plan's properties; their trains stay top-level elements.
    const takenOut = legacy ? withTrainsTakenOut(built) : [built];
    for (const taken of takenOut) {
      const element = conversions !== undefined ? fromLegacyElement(taken, scale, conversions) : taken;
      if (legacy) legacyLayers(element);
      if (element instanceof PositionedElement && element.layer !== undefined) usedLayers.add(element.layer);
      elements.push(element);
    }
  }
  layers.ensureLayers(usedLayers);
  // Carried copies go in before the elements, so that placed pieces asking for a library only the plan has find it.
  if (services.libraries !== undefined) installCarriedLibraries(elements, services.libraries);
  model.renumber(elements);
  model.add(elements);
  services.textures?.registerTextures(textureRecords(elements));
  const libraries = services.libraries;
  if (libraries !== undefined) for (const name of usedLibraryNames(model)) libraries.requestLibrary(name);
  if (legacy) {
    const author = attributeText(root, "author") ?? "";
    const remark = attributeText(root, "remark") ?? "";
    if (author !== "") model.properties().set("author", "s", author);
    if (remark !== "") model.properties().set("description", "text", plainRichText(remark));
  }
  model.resetHistory(true);
  console.log("Verifying model");
  console.log((services.verifyModel?.(model) ?? true) ? "all good" : "bad model");
  model.markSaved();
}

/** Before writing: the carried track libraries and the texture records made to match what the plan uses. */
function updateCarriedRecords({ model, services }: PlanDocument): void {
  if (services.libraries !== undefined) updateCarriedLibraries(model, services.libraries);
  services.textures?.updateRecords(model);
}

/** The root node of the plan in the current form: the top-level elements, then a `Layers` element with a fresh id. */
export function writePlanDocument(plan: PlanDocument, options: WriteOptions = {}): DocumentNode {
  const { model, services } = plan;
  updateCarriedRecords(plan);
  const items = model.elements.map((element) => element.toNode(false, options));
  items.push(layersNode(plan, false, options));
  return { _type: PLAN_TYPE, version: PLAN_VERSION, _items: items };
}

/** The `Layers` element of a written plan: every layer of the layer set, under a fresh id. */
export function layersNode(plan: PlanDocument, legacy: boolean, options: WriteOptions): DocumentNode {
  const holder = new LayersElement();
  holder.layers = plan.layers.layers.map((layer) => ({ ...layer }));
  plan.model.renumber([holder]);
  return holder.toNode(legacy, options);
}

/** A plan as saved: UTF-8 with the declaration. */
export function encodePlanDocument(plan: PlanDocument, options: WriteOptions = {}): Uint8Array {
  return encodeUtf8Document(writePlanDocument(plan, options));
}

/**
 * The bytes of `encodePlanDocument`, made in time slices: element by element
 * the node, then its text (a slice may end between any two elements, also
 * inside a group). The slices watch the plan's change counter and abandon the work when
 * the plan changed between two slices, so the bytes never mix two states of
 * the plan.
 */
export async function encodePlanDocumentSliced(plan: PlanDocument, slices: TimeSlices, options: WriteOptions = {}): Promise<Uint8Array> {
  const { model } = plan;
  updateCarriedRecords(plan);
  slices.watch(() => model.changeCounter);
  // Each element's node is written before the next is made: the nodes die young instead of piling up.
  function* items(): Generator<DocumentNode | Promise<DocumentNode>> {
    for (const element of model.elements) yield element.children === undefined || element.children.length === 0 ? element.toNode(false, options) : elementNodeSliced(element, options, slices);
    yield layersNode(plan, false, options);
  }
  return encodeUtf8DocumentSliced({ _type: PLAN_TYPE, version: PLAN_VERSION, _items: [] }, slices, items());
}

/**
 * The node `element.toNode()` gives, made in time slices: children before
 * their parent (depth first, without recursion), each parent taking its
 * children's nodes made so far, so that a slice can end between any two
 * elements of a large subtree. A slice that ends inside the subtree leaves
 * only finished nodes behind; the watched change counter abandons the work
 * if the plan changed meanwhile.
 */
async function elementNodeSliced(element: PlanElement, options: WriteOptions, slices: TimeSlices): Promise<DocumentNode> {
  const made = new Map<PlanElement, DocumentNode>();
  const withMade: WriteOptions = { ...options, madeNodes: made };
  const open: { element: PlanElement; next: number }[] = [{ element, next: 0 }];
  for (;;) {
    const top = open[open.length - 1]!;
    const children = top.element.children ?? [];
    if (top.next < children.length) {
      const child = children[top.next++]!;
      if (child.children !== undefined && child.children.length > 0) {
        open.push({ element: child, next: 0 });
        continue;
      }
      made.set(child, child.toNode(false, withMade));
    } else {
      open.pop();
      const node = top.element.toNode(false, withMade);
      if (open.length === 0) return node;
      made.set(top.element, node);
      for (const child of children) made.delete(child);
    }
    if (slices.due()) await slices.pause();
  }
}
