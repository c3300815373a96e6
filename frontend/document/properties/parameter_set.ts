// `ParameterSet`: the typed property tree of parametric elements, plan
// properties, track profiles and library entries. Values are kept in an
// ordered map by parameter id; every store or delete counts a change and
// reports its path.
import { Pose } from "../../platform/core/pose";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { DocumentNode } from "../syntax/document_node";
import type { Rgba } from "../syntax/attribute_texts";
import type { ElementFactory, FactoryMap, PlanElement, WriteOptions } from "../elements/plan_element";
import { copyLineStyle, LineStyleValue, type LineStyle } from "./line_style";
import { copyMaterialData, MaterialValue, type MaterialData } from "./material_value";
import {
  BoolValue,
  ColorValue,
  FloatValue,
  IntValue,
  LinkedPoseValue,
  ParameterValue,
  PoseValue,
  RefValue,
  StringValue,
  TextureValue,
  Vec2Value,
  Vec3Value,
  type LinkedPose,
} from "./parameter_value";
import { RichTextValue, type StyledRun } from "./rich_text_runs";

/** An entry of an array value: a value or a map. */
export type ArrayEntry = ParameterValue;

export class ArrayValue extends ParameterValue {
  override type = "array";
  declare entries: ArrayEntry[];

  protected override resetState(): void {
    super.resetState();
    this.entries = [];
  }

  override childFactories(): FactoryMap {
    return VALUE_FACTORIES;
  }

  protected override afterRead(): void {
    if (this.children === undefined) return;
    this.entries = this.children.filter((child): child is ParameterValue => child instanceof ParameterValue);
    this.children = this.children.filter((child) => !(child instanceof ParameterValue));
    for (const entry of this.entries) entry.parent = this;
    if (this.children.length === 0) this.children = undefined;
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const items = [...((node._items as DocumentNode[] | undefined) ?? []), ...this.entries.map((e) => e.toNode(legacy, options))];
    if (items.length > 0) node._items = items;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.entries = (source as ArrayValue).entries.map((entry) => {
      const copy = entry.clone() as ArrayEntry;
      copy.parent = this;
      return copy;
    });
  }

  /** The map entries, in order. */
  maps(): ParameterSet[] {
    return this.entries.filter((entry): entry is ParameterSet => entry instanceof ParameterSet);
  }
}

/** The value type of each type name of `get`. */
export interface ParameterTypes {
  b: boolean;
  i: number;
  f: number;
  s: string;
  enum: string;
  v2: Vec2;
  v3: Vec3;
  pose: Pose;
  linkedPose: LinkedPose;
  ref: string;
  color: Rgba;
  texture: string;
  material: MaterialData;
  linestyle: LineStyle;
  text: StyledRun[];
  array: ArrayValue;
  map: ParameterSet;
}

export type ParameterTypeName = keyof ParameterTypes;

/** What `set` accepts for each type name. */
export interface ParameterInputs extends Omit<ParameterTypes, "v2" | "v3" | "array" | "map" | "material"> {
  v2: Point2Like;
  v3: Point3Like;
  material: MaterialData | undefined;
  array: ArrayValue | readonly (ParameterValue | string | number)[];
  map: ParameterSet | ReadonlyMap<string, ParameterValue> | Readonly<Record<string, ParameterValue | string | number | boolean>>;
}

const TAG_OF_TYPE: Record<ParameterTypeName, string> = {
  b: "b",
  i: "i",
  f: "f",
  s: "s",
  enum: "s",
  v2: "v2",
  v3: "v3",
  pose: "pose",
  linkedPose: "linkedPose",
  ref: "ref",
  color: "color",
  texture: "texture",
  material: "material",
  linestyle: "linestyle",
  text: "text",
  array: "array",
  map: "map",
};

function isTypeName(type: string): type is ParameterTypeName {
  return Object.hasOwn(TAG_OF_TYPE, type);
}

function entryOf(value: ParameterValue | string | number | boolean): ParameterValue {
  if (value instanceof ParameterValue) return value.clone() as ParameterValue;
  if (typeof value === "string") return withValue(new StringValue(), value);
  if (typeof value === "boolean") return withValue(new BoolValue(), value);
  return withValue(new FloatValue(), Number.isFinite(value) ? value : 0);
}

function withValue<V extends { value: T }, T>(holder: V, value: T): V {
  holder.value = value;
  return holder;
}

/** A new value element of a type holding the given value; undefined for an unknown type name. */
function makeValue(type: ParameterTypeName, value: unknown): ParameterValue | undefined {
  switch (type) {
    case "b":
      return withValue(new BoolValue(), Boolean(value));
    case "i":
      return withValue(new IntValue(), Number(value) || 0);
    case "f":
      return withValue(new FloatValue(), Number(value) || 0);
    case "s":
    case "enum":
      return withValue(new StringValue(), String(value));
    case "ref":
      return withValue(new RefValue(), String(value));
    case "texture":
      return withValue(new TextureValue(), String(value));
    case "v2":
      return withValue(new Vec2Value(), Vec2.from(value as Point2Like));
    case "v3":
      return withValue(new Vec3Value(), Vec3.from(value as Point3Like));
    case "pose":
      return withValue(new PoseValue(), value as Pose);
    case "linkedPose":
      return withValue(new LinkedPoseValue(), { ...(value as LinkedPose) });
    case "color":
      return withValue(new ColorValue(), { ...(value as Rgba) });
    case "material": {
      const holder = new MaterialValue();
      holder.material = copyMaterialData(value as MaterialData);
      return holder;
    }
    case "linestyle": {
      const holder = new LineStyleValue();
      holder.style = copyLineStyle(value as LineStyle);
      return holder;
    }
    case "text": {
      const holder = new RichTextValue();
      holder.runs = (value as StyledRun[]).map((run) => ({ ...run }));
      return holder;
    }
    case "array": {
      if (value instanceof ArrayValue) return value.clone() as ArrayValue;
      const array = new ArrayValue();
      for (const entry of value as readonly (ParameterValue | string | number)[]) {
        const element = entryOf(entry);
        element.parent = array;
        array.entries.push(element);
      }
      return array;
    }
    case "map": {
      if (value instanceof ParameterSet) return value.clone() as ParameterSet;
      const set = new ParameterSet();
      set.type = "map";
      const entries = value instanceof Map ? [...value.entries()] : Object.entries(value as Record<string, never>);
      for (const [id, entry] of entries as [string, ParameterValue | string | number | boolean][]) {
        const element = entryOf(entry);
        element.id = id;
        element.parent = set;
        set.values.set(id, element);
      }
      return set;
    }
  }
}

/** Reads the plain value of a value element of the requested type. */
function plainValue(element: ParameterValue): unknown {
  if (element instanceof MaterialValue) return element.material === undefined ? undefined : copyMaterialData(element.material);
  if (element instanceof LineStyleValue) return copyLineStyle(element.style);
  if (element instanceof RichTextValue) return element.runs;
  if (element instanceof ArrayValue || element instanceof ParameterSet) return element;
  if (element instanceof ColorValue) return { ...element.value };
  if (element instanceof LinkedPoseValue) return { ...element.value };
  return (element as unknown as { value: unknown }).value;
}

export type ChangeHook = (path: string) => void;
export type ArrayProvider = (id: string) => readonly ParameterSet[] | undefined;

export class ParameterSet extends ParameterValue {
  override type = "parameters";
  /** Parameter id -> value, in document order. */
  declare values: Map<string, ParameterValue>;
  /** +1 on every store or delete, not during a silent set. */
  declare changeVersion: number;
  /** Called with the changed path after a store or delete. */
  changeHook: ChangeHook | undefined = undefined;
  /** Called with the parameter id before an array-of-maps edit. */
  beforeChangeHook: ChangeHook | undefined = undefined;
  /** Source of default entries when an array parameter is empty. */
  arrayProvider: ArrayProvider | undefined = undefined;

  protected override resetState(): void {
    super.resetState();
    this.values = new Map();
    this.changeVersion = 1;
  }

  override childFactories(): FactoryMap {
    return VALUE_FACTORIES;
  }

  /** Moves the values out of the children into the values map; later duplicates replace earlier ones. */
  protected override afterRead(): void {
    if (this.children === undefined) return;
    const others: PlanElement[] = [];
    for (const child of this.children) {
      if (child instanceof ParameterValue) {
        this.values.delete(child.id);
        this.values.set(child.id, child);
      } else {
        others.push(child);
      }
    }
    this.children = others.length > 0 ? others : undefined;
  }

  /** The values are written after any other children, in map order; nothing at all writes no `_items`. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const items = [...((node._items as DocumentNode[] | undefined) ?? [])];
    for (const value of this.values.values()) items.push(value.toNode(legacy, options));
    if (items.length > 0) node._items = items;
    else delete node._items;
    return node;
  }

  /** Copies every value and keeps the change version. */
  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const set = source as ParameterSet;
    this.values = new Map();
    for (const [id, value] of set.values) {
      const copy = value.clone() as ParameterValue;
      copy.parent = this;
      this.values.set(id, copy);
    }
    this.changeVersion = set.changeVersion;
  }

  has(id: string): boolean {
    return this.values.has(id);
  }

  /** The value element stored under an id. */
  valueElement(id: string): ParameterValue | undefined {
    return this.values.get(id);
  }

  /** The value if the stored value has that type, else undefined. */
  get<K extends ParameterTypeName>(id: string, type: K): ParameterTypes[K] | undefined {
    const element = this.values.get(id);
    if (element === undefined || element.type !== TAG_OF_TYPE[type]) return undefined;
    return plainValue(element) as ParameterTypes[K] | undefined;
  }

  private store(id: string, type: string, value: unknown): boolean {
    if (!isTypeName(type)) {
      console.warn(`Unknown parameter type: ${type}`);
      return false;
    }
    if (type === "material" && value === undefined) return this.values.delete(id);
    const element = makeValue(type, value);
    if (element === undefined) return false;
    element.id = id;
    element.parent = this;
    element.context = this.context;
    this.values.set(id, element);
    return true;
  }

  /** Stores a new value of a type, counting a change. */
  set<K extends ParameterTypeName>(id: string, type: K, value: ParameterInputs[K]): void;
  set(id: string, type: string, value: unknown): void;
  set(id: string, type: string, value: unknown): void {
    if (!isTypeName(type)) {
      console.warn(`Unknown parameter type: ${type}`);
      return;
    }
    this.store(id, type, value);
    this.changed(id);
  }

  /** As `set`, without counting a change and without hooks. */
  silentSet<K extends ParameterTypeName>(id: string, type: K, value: ParameterInputs[K]): void;
  silentSet(id: string, type: string, value: unknown): void;
  silentSet(id: string, type: string, value: unknown): void {
    this.store(id, type, value);
  }

  /** Removes a value and counts a change. */
  delete(id: string): void {
    this.values.delete(id);
    this.changed(id);
  }

  private changed(path: string): void {
    this.changeVersion++;
    this.changeHook?.(path);
  }

  /** The map entries of an array parameter, or the array provider's when it is empty. */
  private mapEntries(id: string): ParameterSet[] {
    const array = this.values.get(id);
    const maps = array instanceof ArrayValue ? array.maps() : [];
    return maps.length > 0 ? maps : [...(this.arrayProvider?.(id) ?? [])];
  }

  /** Count of the map entries of an array parameter. */
  mapCount(id: string): number {
    return this.mapEntries(id).length;
  }

  /** A field of map entry i of an array parameter. */
  mapField<K extends ParameterTypeName>(id: string, index: number, field: string, type: K): ParameterTypes[K] | undefined {
    return this.mapEntries(id)[index]?.get(field, type);
  }

  /** Stores the array again with an edit of its map entries, counted with the path "id.i". */
  private editMaps(id: string, index: number, edit: (maps: ParameterSet[]) => void): void {
    this.beforeChangeHook?.(id);
    const maps = this.mapEntries(id).map((map) => map.clone() as ParameterSet);
    const array = this.values.get(id);
    const others = array instanceof ArrayValue ? array.entries.filter((entry) => !(entry instanceof ParameterSet)) : [];
    edit(maps);
    const stored = new ArrayValue();
    stored.id = id;
    stored.parent = this;
    stored.context = this.context;
    for (const entry of [...others.map((e) => e.clone() as ParameterValue), ...maps]) {
      entry.parent = stored;
      stored.entries.push(entry);
    }
    this.values.set(id, stored);
    this.changed(`${id}.${index}`);
  }

  setMapField<K extends ParameterTypeName>(id: string, index: number, field: string, type: K, value: ParameterInputs[K]): void {
    this.editMaps(id, index, (maps) => maps[index]?.silentSet(field, type, value));
  }

  /** Inserts a new empty map before entry i, or appends it. */
  insertMap(id: string, index?: number): void {
    const at = index ?? this.mapCount(id);
    this.editMaps(id, at, (maps) => {
      const map = new ParameterSet();
      map.type = "map";
      maps.splice(Math.min(Math.max(0, at), maps.length), 0, map);
    });
  }

  removeMap(id: string, index: number): void {
    this.editMaps(id, index, (maps) => {
      if (index >= 0 && index < maps.length) maps.splice(index, 1);
    });
  }

  swapMaps(id: string, i: number, j: number): void {
    this.editMaps(id, i, (maps) => {
      if (maps[i] === undefined || maps[j] === undefined) return;
      [maps[i], maps[j]] = [maps[j]!, maps[i]!];
    });
  }
}

function mapValue(): PlanElement {
  const set = new ParameterSet();
  set.type = "map";
  return set;
}

/** The value tags a parameter set reads its children with. */
export const VALUE_FACTORIES: ReadonlyMap<string, ElementFactory> = new Map<string, ElementFactory>([
  ["b", () => new BoolValue()],
  ["i", () => new IntValue()],
  ["f", () => new FloatValue()],
  ["s", () => new StringValue()],
  ["v2", () => new Vec2Value()],
  ["v3", () => new Vec3Value()],
  ["pose", () => new PoseValue()],
  ["linkedPose", () => new LinkedPoseValue()],
  ["ref", () => new RefValue()],
  ["color", () => new ColorValue()],
  ["texture", () => new TextureValue()],
  ["material", () => new MaterialValue()],
  ["linestyle", () => new LineStyleValue()],
  ["text", () => new RichTextValue()],
  ["array", () => new ArrayValue()],
  ["map", mapValue],
  ["parameters", () => new ParameterSet()],
]);
