// What a parametric type declares about its parameters: `ParameterDeclaration`
// (type tag, unit, bounds as numbers or formulas, step, default, details,
// options, role, array items), `KindDescriptor` (a type's variants with their
// declaration lists and a fallback), `ParameterHandle` (a draggable point
// that edits parameters, on one of six axis sets) and the units with their
// conversions. Everything here is a plain value; reading and writing through
// declarations is `ParameterView`'s job.
import type { Vec3 } from "../../platform/core/vec3";
import type { ParameterDeclarationInfo, ParameterRole } from "../../document/elements/parametric_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { Formula } from "./formula";
import type { ParameterView } from "./parameter_view";

export type ParameterType =
  | "b"
  | "i"
  | "f"
  | "s"
  | "enum"
  | "color"
  | "material"
  | "linestyle"
  | "texture"
  | "text"
  | "v2"
  | "v3"
  | "array"
  | "map"
  | "section";

/** The word naming a type in the "Expected <word> for config key" errors. */
export const TYPE_WORDS: Readonly<Record<Exclude<ParameterType, "section">, string>> = {
  f: "FLOAT",
  i: "INT",
  s: "STRING",
  b: "BOOLEAN",
  enum: "ENUM",
  color: "COLOR",
  material: "MATERIAL",
  linestyle: "LINE_STYLE",
  texture: "TEXTURE",
  text: "TEXT",
  v2: "VEC2",
  v3: "VEC3",
  array: "ARRAY",
  map: "MAP",
};

export type Quantity = "length" | "angle" | "scalar" | "speed";
export type Unit = "mm" | "cm" | "m" | "deg" | "rad" | "scalar" | "km/h" | "m/s";

/** Each unit's quantity and its size in the quantity's base unit (mm, degrees, 1, km/h). */
export const UNITS: Readonly<Record<Unit, { quantity: Quantity; factor: number }>> = {
  mm: { quantity: "length", factor: 1 },
  cm: { quantity: "length", factor: 10 },
  m: { quantity: "length", factor: 1000 },
  deg: { quantity: "angle", factor: 1 },
  rad: { quantity: "angle", factor: 180 / Math.PI },
  scalar: { quantity: "scalar", factor: 1 },
  "km/h": { quantity: "speed", factor: 1 },
  "m/s": { quantity: "speed", factor: 3.6 },
};

/** A value in unit `from` expressed in unit `to`; none when the quantities differ. */
export function convertUnit(value: number, from: Unit, to: Unit): number | undefined {
  const a = UNITS[from];
  const b = UNITS[to];
  if (a.quantity !== b.quantity) return undefined;
  return a.factor === b.factor ? value : (value * a.factor) / b.factor;
}

/** A bound: a number, or a formula over the element's "f" and "i" parameters. */
export type Bound = number | string;

/** A material default: a built-in material by id, or a plain material. */
export type MaterialDefault = string | { color: Rgba; metalness: number; roughness: number; emission?: number; program?: string; texture?: string };

export type ArrayItem = { type: "f"; defaultValue: number } | { type: "record"; declarations: readonly ParameterDeclaration[]; defaultItems: number };

export interface ParameterDeclaration extends ParameterDeclarationInfo {
  type: ParameterType;
  /** For "f": the stored unit. */
  unit?: Unit;
  min?: Bound;
  max?: Bound;
  step?: number;
  /** The value read when none of the declared type is stored. */
  defaultValue: unknown;
  /** Listed only with the editor's details expanded. */
  details?: boolean;
  /** For "enum": the ids in display order. */
  options?: readonly string[];
  role?: ParameterRole;
  item?: ArrayItem;
  /** English label (the shown one comes from the label key). */
  label: string;
  /** English hint shown with the label, when there is one. */
  hint?: string;
}

interface DeclarationOptions {
  min?: Bound;
  max?: Bound;
  step?: number;
  details?: boolean;
  role?: ParameterRole;
  hint?: string;
}

/** Short constructors for declaration tables. */
export const declare = {
  length: (name: string, label: string, defaultValue: number, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "f", unit: "mm", label, defaultValue, ...options }),
  angle: (name: string, label: string, defaultValue: number, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "f", unit: "deg", label, defaultValue, ...options }),
  scalar: (name: string, label: string, defaultValue: number, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "f", unit: "scalar", label, defaultValue, ...options }),
  int: (name: string, label: string, defaultValue: number, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "i", label, defaultValue, ...options }),
  bool: (name: string, label: string, defaultValue: boolean, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "b", label, defaultValue, ...options }),
  choice: (name: string, label: string, options: readonly string[], defaultValue: string, more: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "enum", label, options, defaultValue, ...more }),
  material: (name: string, label: string, defaultValue: MaterialDefault, options: DeclarationOptions = {}): ParameterDeclaration => ({ name, type: "material", label, defaultValue, ...options }),
  section: (name: string, label: string): ParameterDeclaration => ({ name, type: "section", label, defaultValue: "" }),
};

/** A variant of a type: its id (the `kind` attribute), English label, declarations, handles and plan colour. */
export interface KindDescriptor {
  id: string;
  label: string;
  /** SVG path data in a 100 x 100 box, shown with the kind in the kind selectors. */
  icon?: string;
  declarations: readonly ParameterDeclaration[];
  handles?: readonly ParameterHandle[];
  planColor?: Rgba;
}

/** The kind of that id, or the fallback (the first kind) for an unknown one. */
export function kindOrFallback(kinds: readonly KindDescriptor[], id: string | undefined): KindDescriptor {
  return kinds.find((kind) => kind.id === id) ?? kinds[0]!;
}

export type Axis = "x" | "y" | "z";
export type AxisSet = 0 | 1 | 2 | 3 | 4 | 5;

/** The axes of the element frame each axis set moves along. */
export const AXIS_SETS: readonly (readonly Axis[])[] = [["x", "y"], ["z"], ["x"], ["y"], ["x", "z"], ["y", "z"]];

export type HandlePosition = readonly [Formula, Formula, Formula] | ((view: ParameterView) => Vec3);
export type HandleAssignments = readonly (readonly [string, Formula])[] | ((view: ParameterView, point: Vec3) => void);

export interface ParameterHandle {
  axisSet: AxisSet;
  /** In the element frame, prototype millimetres. */
  position: HandlePosition;
  assignments: HandleAssignments;
  axes?: (view: ParameterView) => readonly Axis[];
  /** Shown as a dimension grip whatever it assigns. */
  size?: boolean;
}

/** A handle from formula texts: the position's three formulas and the (parameter, formula) assignments in order. */
export function parameterHandle(
  axisSet: AxisSet,
  position: readonly [string, string, string],
  assignments: readonly (readonly [string, string])[],
  options: { size?: boolean } = {},
): ParameterHandle {
  return {
    axisSet,
    position: [Formula.of(position[0]), Formula.of(position[1]), Formula.of(position[2])],
    assignments: assignments.map(([name, text]) => [name, Formula.of(text)] as const),
    ...options,
  };
}
