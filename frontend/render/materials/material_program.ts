// Material programs: the special shaders (water, wood, fire, smoke) that replace the
// standard shading, their definition table and typed parameter maps.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { ProgramParameter, ProgramParameterType } from "../../document/properties/material_value";
import type { ProgramParameterRow } from "./builtin_material_rows";
import { MATERIAL_PROGRAM_ROWS } from "./builtin_materials_data";

export type { ProgramParameter, ProgramParameterType };

/** "alpha": source alpha, one minus source alpha; "premultiplied": one, one minus source alpha; "additive": source alpha, one. */
export type BlendMode = "alpha" | "premultiplied" | "additive";

export interface ProgramParameterDefinition {
  readonly name: string;
  readonly default: ProgramParameter;
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
}

export interface MaterialProgramDefinition {
  readonly name: string;
  /** Changes with time: a view showing it redraws every frame. */
  readonly animated: boolean;
  readonly blend: BlendMode;
  /** Camera-facing quads rather than surfaces. */
  readonly billboard: boolean;
  readonly parameters: readonly ProgramParameterDefinition[];
}

function parameterOf(type: ProgramParameterType, value: ProgramParameterRow["value"] | undefined): ProgramParameter {
  switch (type) {
    case "bool":
      return { type, value: value === true };
    case "int":
    case "float":
      return { type, value: typeof value === "number" ? value : 0 };
    case "vec2": {
      const v = Array.isArray(value) ? value : [];
      return { type, value: new Vec2(v[0] ?? 0, v[1] ?? 0) };
    }
    case "vec3": {
      const v = Array.isArray(value) ? value : [];
      return { type, value: new Vec3(v[0] ?? 0, v[1] ?? 0, v[2] ?? 0) };
    }
  }
}

function definitionOf(row: (typeof MATERIAL_PROGRAM_ROWS)[number]): MaterialProgramDefinition {
  const blend = row.blend === "premultiplied" || row.blend === "additive" ? row.blend : "alpha";
  return {
    name: row.name,
    animated: row.animated,
    blend,
    billboard: row.parameters.some((p) => p.name === "axisLocked"),
    parameters: row.parameters.map((p) => ({
      name: p.name,
      default: parameterOf(p.type, p.value),
      ...(p.min === undefined ? {} : { min: p.min, max: p.max, step: p.step }),
    })),
  };
}

const DEFINITIONS: ReadonlyMap<string, MaterialProgramDefinition> = new Map(
  MATERIAL_PROGRAM_ROWS.map((row) => [row.name, definitionOf(row)]),
);

/** The definition of a program name, or none for a name the table does not know. */
export function materialProgramDefinition(name: string): MaterialProgramDefinition | undefined {
  return DEFINITIONS.get(name);
}

/** A typed parameter value built from a plain value (numbers, booleans, component lists). */
export function programParameter(type: ProgramParameterType, value: boolean | number | readonly number[]): ProgramParameter {
  return parameterOf(type, value);
}

export function copyProgramParameter(parameter: ProgramParameter): ProgramParameter {
  return { ...parameter } as ProgramParameter;
}

export function programParametersEqual(a: ProgramParameter, b: ProgramParameter): boolean {
  if (a.type !== b.type) return false;
  if (a.type === "vec2") return a.value.distance(b.value as Vec2) <= 1e-9;
  if (a.type === "vec3") return a.value.distance(b.value as Vec3) <= 1e-5;
  return a.value === b.value;
}

export class MaterialProgram {
  readonly name: string;
  readonly parameters: Map<string, ProgramParameter>;

  /** The given parameters (copied), then every parameter of the definition not given, at its default. */
  constructor(name: string, given?: ReadonlyMap<string, ProgramParameter>) {
    this.name = name;
    this.parameters = new Map();
    if (given) for (const [key, parameter] of given) this.parameters.set(key, copyProgramParameter(parameter));
    for (const p of DEFINITIONS.get(name)?.parameters ?? []) {
      if (!this.parameters.has(p.name)) this.parameters.set(p.name, copyProgramParameter(p.default));
    }
  }

  definition(): MaterialProgramDefinition | undefined {
    return DEFINITIONS.get(this.name);
  }

  clone(): MaterialProgram {
    return new MaterialProgram(this.name, this.parameters);
  }

  equals(other: MaterialProgram): boolean {
    if (this.name !== other.name || this.parameters.size !== other.parameters.size) return false;
    for (const [key, parameter] of this.parameters) {
      const theirs = other.parameters.get(key);
      if (theirs === undefined || !programParametersEqual(parameter, theirs)) return false;
    }
    return true;
  }

  private definitionDefault(key: string): ProgramParameter | undefined {
    return this.definition()?.parameters.find((p) => p.name === key)?.default;
  }

  /** The stored int or float, else the definition's default, else 0. */
  number(key: string): number {
    for (const p of [this.parameters.get(key), this.definitionDefault(key)]) {
      if (p?.type === "int" || p?.type === "float") return p.value;
    }
    return 0;
  }

  /** The stored vec3, else the definition's default, else the zero vector. */
  vec3(key: string): Vec3 {
    for (const p of [this.parameters.get(key), this.definitionDefault(key)]) {
      if (p?.type === "vec3") return p.value;
    }
    return new Vec3();
  }

  /** The stored `axisLocked` flag, else the definition's default (false without one). */
  axisLocked(): boolean {
    for (const p of [this.parameters.get("axisLocked"), this.definitionDefault("axisLocked")]) {
      if (p?.type === "bool") return p.value;
    }
    return false;
  }
}
