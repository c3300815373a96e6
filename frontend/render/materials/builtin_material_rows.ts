// The row shapes of the generated tables of material programs and built-in materials.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ProgramParameterType } from "../../document/properties/material_value";

export interface ProgramParameterRow {
  readonly name: string;
  readonly type: ProgramParameterType;
  /** bool: a boolean; int and float: a number; vec2 and vec3: the components. */
  readonly value: boolean | number | readonly number[];
  readonly min?: number;
  readonly max?: number;
  readonly step?: number;
}

export interface MaterialProgramDefinitionRow {
  readonly name: string;
  readonly animated: boolean;
  readonly blend?: string;
  readonly parameters: readonly ProgramParameterRow[];
}

export interface BuiltinMaterialRow {
  readonly id: string;
  readonly label: string;
  readonly group: string;
  /** Hex digits RRGGBB or RRGGBBAA, or the channels themselves. */
  readonly color: string | Rgba;
  readonly metalness: number;
  readonly roughness: number;
  readonly texture?: string;
  /** Texture tile size in metres, u then v. */
  readonly texScale: readonly [number, number] | readonly number[];
  readonly repeat: boolean;
  /** A program and the parameters that differ from its defaults (vectors as component lists). */
  readonly program?: { readonly name: string; readonly params: Readonly<Record<string, number | boolean | readonly number[]>> };
}
