// `Properties`: the plan's typed settings, a `ParameterSet` stored as the
// plan's `Properties` element. Only values that were set are stored; every
// declared property reads its default when the plan does not hold it, and a
// configuration map that holds only some fields reads the others from the
// default map.
import { Vec2 } from "../../platform/core/vec2";
import type { PlanElement } from "../elements/plan_element";
import { ParameterSet, type ParameterTypeName, type ParameterTypes } from "../properties/parameter_set";
import { defaultCharacterStyle, defaultParagraphStyle, type StyledRun } from "../properties/rich_text_runs";
import type { Rgba } from "../syntax/attribute_texts";

export const PROPERTIES_TYPE = "Properties";

type DefaultValue = number | boolean | string | Vec2 | Rgba | StyledRun[] | DefaultMap;
interface DefaultMap {
  [field: string]: DefaultValue;
}

const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };

/** Model scale 1:87 gives 762 mm: 66294 / N. */
const MIN_TRACK_RADIUS_AT_SCALE_1 = 66294;
const MIN_TRACK_RADIUS_FALLBACK = 762;

/** Declared properties: type and default (minTrackRadius depends on the scale and is computed). */
const DECLARATIONS: Readonly<Record<string, { type: ParameterTypeName; value: DefaultValue }>> = {
  author: { type: "s", value: "" },
  license: { type: "s", value: "" },
  description: { type: "text", value: [] },
  scale: { type: "f", value: 1 },
  annotationScale: { type: "f", value: 1 },
  backgroundColor: { type: "color", value: { r: 0.9, g: 0.9, b: 0.9, a: 1 } },
  gridCfg: { type: "map", value: { dx: 100, dy: 100, locked: false } },
  viewCfg: { type: "map", value: {} },
  layersCfg: { type: "map", value: {} },
  locationCfg: {
    type: "map",
    value: { name: "Bern, Switzerland", latLon: new Vec2(46.94769, 7.449972), heightAsl: 540, northAngle: 0 },
  },
  envCfg: {
    type: "map",
    value: {
      ambient2d: { intensity: 1, color: WHITE },
      ambient3d: { intensity: 0.5, color: WHITE },
      sun: { intensity: 0.8, color: WHITE, azimuthDeg: 180, elevationDeg: 60 },
      fog: { enabled: false, start: 20, end: 200 },
    },
  },
  toneCfg: { type: "map", value: { exposure: 1, operator: "pbr-neutral" } },
  animationCfg: { type: "map", value: { running: false } },
  minTrackRadius: { type: "f", value: MIN_TRACK_RADIUS_FALLBACK },
};

/** Plan properties that live as a field of a configuration map. */
const MAP_FIELDS: Readonly<Record<string, [string, ParameterTypeName]>> = {
  northAngle: ["locationCfg", "f"],
  heightAsl: ["locationCfg", "f"],
};

function isColor(value: object): value is Rgba {
  return "r" in value && "g" in value && "b" in value;
}

function storeDefault(set: ParameterSet, id: string, value: DefaultValue): void {
  if (typeof value === "number") set.silentSet(id, "f", value);
  else if (typeof value === "boolean") set.silentSet(id, "b", value);
  else if (typeof value === "string") set.silentSet(id, "s", value);
  else if (value instanceof Vec2) set.silentSet(id, "v2", value);
  else if (Array.isArray(value)) set.silentSet(id, "text", value);
  else if (isColor(value)) set.silentSet(id, "color", value);
  else set.silentSet(id, "map", mapOf(value));
}

function mapOf(fields: DefaultMap): ParameterSet {
  const map = new ParameterSet();
  map.type = "map";
  for (const [id, value] of Object.entries(fields)) storeDefault(map, id, value);
  return map;
}

/** The declared type of a plan property, or none. */
export function propertyType(id: string): ParameterTypeName | undefined {
  return DECLARATIONS[id]?.type;
}

/** Rich text of one plain text in the default styles (descriptions from legacy plans). */
export function plainRichText(text: string): StyledRun[] {
  return text === "" ? [] : [{ text, character: defaultCharacterStyle(), paragraph: defaultParagraphStyle() }];
}

/** The type name a value of unknown declaration is stored with. */
function inferredType(value: unknown): ParameterTypeName {
  if (typeof value === "number") return "f";
  if (typeof value === "boolean") return "b";
  if (value instanceof ParameterSet) return "map";
  return "s";
}

export class Properties extends ParameterSet {
  override type = PROPERTIES_TYPE;

  /** The plan's properties are a plan element with an id of its own. */
  override hasModelId(): boolean {
    return true;
  }

  /** The stored value when it has the declared type, else the default (a fresh copy). */
  valueOrDefault<K extends ParameterTypeName>(id: string, type: K): ParameterTypes[K] | undefined {
    return this.get(id, type) ?? this.defaultOf(id, type);
  }

  /** The default of a declared property of that type. */
  defaultOf<K extends ParameterTypeName>(id: string, type: K): ParameterTypes[K] | undefined {
    if (id === "minTrackRadius" && type === "f") {
      const scale = this.get("scale", "f") ?? 1;
      return (scale > 0 ? MIN_TRACK_RADIUS_AT_SCALE_1 / scale : MIN_TRACK_RADIUS_FALLBACK) as ParameterTypes[K];
    }
    const declaration = DECLARATIONS[id];
    if (declaration === undefined || declaration.type !== type) return undefined;
    const holder = new ParameterSet();
    storeDefault(holder, id, declaration.value);
    return holder.get(id, type);
  }

  /** A field of a configuration map: the stored field, else the default map's. */
  configField<K extends ParameterTypeName>(mapId: string, field: string, type: K): ParameterTypes[K] | undefined {
    return this.get(mapId, "map")?.get(field, type) ?? this.defaultOf(mapId, "map")?.get(field, type);
  }

  author(): string {
    return this.valueOrDefault("author", "s")!;
  }

  license(): string {
    return this.valueOrDefault("license", "s")!;
  }

  description(): StyledRun[] {
    return this.valueOrDefault("description", "text")!;
  }

  /** The model scale N of 1:N. */
  scale(): number {
    return this.valueOrDefault("scale", "f")!;
  }

  annotationScale(): number {
    return this.valueOrDefault("annotationScale", "f")!;
  }

  backgroundColor(): Rgba {
    return this.valueOrDefault("backgroundColor", "color")!;
  }

  /** Curves tighter than this are marked; 0 turns the mark off. */
  minTrackRadius(): number {
    return this.valueOrDefault("minTrackRadius", "f")!;
  }

  /** A plan property by name, as the element context reads it: declared properties and fields of the location. */
  planProperty(name: string): unknown {
    const field = MAP_FIELDS[name];
    if (field !== undefined) return this.configField(field[0], name, field[1]);
    const type = propertyType(name);
    if (type !== undefined) return this.valueOrDefault(name, type);
    const stored = this.values.get(name);
    return stored === undefined ? undefined : this.get(name, stored.type as ParameterTypeName);
  }

  /** Stores a plan property by name with its declared type (a location field inside its map). */
  setPlanProperty(name: string, value: unknown): void {
    const field = MAP_FIELDS[name];
    if (field !== undefined) {
      const map = (this.get(field[0], "map") ?? new ParameterSet()).clone() as ParameterSet;
      map.type = "map";
      map.silentSet(name, field[1], value);
      this.set(field[0], "map", map);
      return;
    }
    this.set(name, propertyType(name) ?? inferredType(value), value);
  }
}

/** The first top-level `Properties` element, or none. */
export function findProperties(elements: readonly PlanElement[]): Properties | undefined {
  for (const element of elements) if (element instanceof Properties) return element;
  return undefined;
}
