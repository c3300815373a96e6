// Reading and writing the fields of the plan's configuration maps leniently:
// numbers stored as floats or integers, booleans, texts, colours, vectors and
// sub-maps, each with a fallback.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { ParameterSet } from "../../document/properties/parameter_set";

export function numberField(map: ParameterSet | undefined, key: string, fallback: number): number {
  const value = map?.get(key, "f") ?? map?.get(key, "i");
  return value !== undefined && Number.isFinite(value) ? value : fallback;
}

export function booleanField(map: ParameterSet | undefined, key: string, fallback: boolean): boolean {
  return map?.get(key, "b") ?? fallback;
}

export function textField(map: ParameterSet | undefined, key: string, fallback: string): string {
  return map?.get(key, "s") ?? fallback;
}

export function colorField(map: ParameterSet | undefined, key: string): Rgba | undefined {
  return map?.get(key, "color");
}

export function vec2Field(map: ParameterSet | undefined, key: string): Vec2 | undefined {
  return map?.get(key, "v2");
}

export function vec3Field(map: ParameterSet | undefined, key: string): Vec3 | undefined {
  return map?.get(key, "v3");
}

export function mapField(map: ParameterSet | undefined, key: string): ParameterSet | undefined {
  return map?.get(key, "map");
}

/** A new configuration map (type "map"). */
export function newMap(): ParameterSet {
  const map = new ParameterSet();
  map.type = "map";
  return map;
}

/** A copy of a stored map to edit, or a new one. */
export function editableMap(map: ParameterSet | undefined): ParameterSet {
  if (!map) return newMap();
  const copy = map.clone() as ParameterSet;
  copy.type = "map";
  return copy;
}
