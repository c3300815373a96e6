// The plan's layers: `LayerRecord`s, the layer mode number that documents
// store, the `Layer` nodes of the `Layers` element and the layer set of an
// open plan. Elements name their layer by the layer's `name`.
import { attributeText, type DocumentNode } from "../syntax/document_node";
import { PlanElement, type WriteOptions } from "../elements/plan_element";

export type LayerDisplay = "normal" | "faint" | "wireframe" | "mesh" | "xray";

const DISPLAYS: readonly LayerDisplay[] = ["normal", "faint", "wireframe", "mesh", "xray"];

export interface LayerRecord {
  /** The id elements refer to in `layer`. */
  name: string;
  /** Display text. */
  alias: string;
  visible: boolean;
  locked: boolean;
  display: LayerDisplay;
}

export const DEFAULT_LAYER = "0";
export const LAYERS_TYPE = "Layers";
export const LAYER_TYPE = "Layer";

/** A visible, unlocked layer shown normally (mode 3) with the alias "layer " + name. */
export function newLayer(name: string): LayerRecord {
  return { name, alias: `layer ${name}`, visible: true, locked: false, display: "normal" };
}

/**
 * 0 not visible; 1 visible mesh or wireframe, unlocked; 2 visible and locked,
 * or faint; 3 visible otherwise (normal, unlocked).
 */
export function layerMode(layer: LayerRecord): number {
  if (!layer.visible) return 0;
  const meshLike = layer.display === "mesh" || layer.display === "wireframe";
  if (meshLike && !layer.locked) return 1;
  if (layer.locked || layer.display === "faint") return 2;
  return 3;
}

/** The display that a mode alone reads as. */
function modeDisplay(mode: number, legacy: boolean): LayerDisplay {
  return mode === 1 || (legacy && mode === 2) ? "mesh" : "normal";
}

function parseDisplay(text: string): LayerDisplay {
  return (DISPLAYS as readonly string[]).includes(text) ? (text as LayerDisplay) : "normal";
}

/** A `Layer` node as a record; in the legacy form explicit attributes that would change the mode are ignored. */
export function readLayer(node: DocumentNode, legacy: boolean): LayerRecord {
  const name = attributeText(node, "name") ?? "";
  const modeText = attributeText(node, "mode");
  const parsed = modeText === undefined || modeText.trim() === "" ? Number.NaN : Number(modeText);
  const mode = Number.isFinite(parsed) ? parsed : 3;
  const layer: LayerRecord = {
    name,
    alias: attributeText(node, "alias") ?? "",
    visible: mode !== 0,
    locked: mode === 2,
    display: modeDisplay(mode, legacy),
  };
  const overrides: Partial<LayerRecord>[] = [];
  const display = attributeText(node, "display");
  if (display !== undefined) overrides.push({ display: parseDisplay(display) });
  const locked = attributeText(node, "locked");
  if (locked !== undefined) overrides.push({ locked: locked === "true" });
  for (const override of overrides) {
    const changed = { ...layer, ...override };
    if (!legacy || layerMode(changed) === layerMode(layer)) Object.assign(layer, override);
  }
  return layer;
}

/** `name`, `alias`, `mode`; `display` and `locked` only where the mode alone would read back differently. */
export function writeLayer(layer: LayerRecord): DocumentNode {
  const mode = layerMode(layer);
  const node: DocumentNode = { _type: LAYER_TYPE, name: layer.name, alias: layer.alias, mode: String(mode) };
  if (layer.display !== "normal" || modeDisplay(mode, false) !== layer.display) node["display"] = layer.display;
  if (layer.locked !== (mode === 2)) node["locked"] = layer.locked ? "true" : "false";
  return node;
}

/** The `Layers` element of a plan document: it takes its `Layer` children as records. */
export class LayersElement extends PlanElement {
  override type = LAYERS_TYPE;
  declare layers: LayerRecord[];

  protected override resetState(): void {
    super.resetState();
    this.layers = [];
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean): boolean {
    if (node._type !== LAYER_TYPE) return false;
    this.layers.push(readLayer(node, legacy));
    return true;
  }

  /** The layers are written after any other children. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    node._items = [...((node._items as DocumentNode[] | undefined) ?? []), ...this.layers.map(writeLayer)];
    return node;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof LayersElement)) throw new Error("assignFrom must be instance of LayersElement");
    super.assignFrom(source);
    this.layers = source.layers.map((layer) => ({ ...layer }));
  }
}

/** The layers of an open plan, in order; names are unique. */
export class LayerSet {
  private readonly list: LayerRecord[] = [];

  get layers(): readonly LayerRecord[] {
    return this.list;
  }

  get size(): number {
    return this.list.length;
  }

  clear(): void {
    this.list.length = 0;
  }

  get(name: string): LayerRecord | undefined {
    return this.list.find((layer) => layer.name === name);
  }

  /** Adds a layer; a layer of the same name already there is kept. Answers whether it was added. */
  add(layer: LayerRecord): boolean {
    if (this.get(layer.name) !== undefined) return false;
    this.list.push({ ...layer });
    return true;
  }

  /** Layer "0" when the set is empty, and a layer for every used name that has none. */
  ensureLayers(usedNames: Iterable<string>): void {
    if (this.list.length === 0) this.add(newLayer(DEFAULT_LAYER));
    for (const name of usedNames) this.add(newLayer(name));
  }
}
