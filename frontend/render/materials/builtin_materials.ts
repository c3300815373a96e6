// `BuiltinMaterials`: the table of named materials that users and object
// definitions pick from; stored plans refer to a row by id.
import { Vec2 } from "../../platform/core/vec2";
import { setBuiltinMaterialLookup } from "../../document/properties/material_value";
import { parseColor, type Rgba } from "../../document/syntax/attribute_texts";
import type { BuiltinMaterialRow } from "./builtin_material_rows";
import { BUILTIN_MATERIAL_ROWS } from "./builtin_materials_data";
import { Material } from "./material";
import { MaterialProgram, materialProgramDefinition, programParameter, type ProgramParameter } from "./material_program";

export interface BuiltinMaterial {
  readonly id: string;
  /** English label; shown through the translation key "material." + id. */
  readonly label: string;
  readonly group: string;
  readonly labelKey: string;
  /** The frozen table material: only `none` and `paper_white` carry their id here. */
  readonly material: Readonly<Material>;
}

/** Ids whose table material carries its own id. */
const IDS_KEPT_IN_TABLE = new Set(["none", "paper_white"]);

function rowColor(color: string | Rgba): Rgba {
  if (typeof color !== "string") return { ...color };
  const parsed = parseColor(color);
  if (parsed === undefined) throw new Error(`built-in materials: bad colour ${color}`);
  return parsed;
}

function rowProgram(row: BuiltinMaterialRow): MaterialProgram | undefined {
  if (row.program === undefined) return undefined;
  const definition = materialProgramDefinition(row.program.name);
  const given = new Map<string, ProgramParameter>();
  for (const [key, value] of Object.entries(row.program.params)) {
    const type = definition?.parameters.find((p) => p.name === key)?.default.type ?? "float";
    given.set(key, programParameter(type, value));
  }
  return new MaterialProgram(row.program.name, given);
}

function rowMaterial(row: BuiltinMaterialRow): Material {
  const material = new Material(
    rowColor(row.color),
    row.texture,
    row.metalness,
    row.roughness,
    0,
    rowProgram(row),
    new Vec2(row.texScale[0] ?? 1, row.texScale[1] ?? 1),
    row.repeat,
  );
  if (IDS_KEPT_IN_TABLE.has(row.id)) material.id = row.id;
  Object.freeze(material.color);
  return Object.freeze(material);
}

const ROWS: readonly BuiltinMaterial[] = BUILTIN_MATERIAL_ROWS.map((row) =>
  Object.freeze({ id: row.id, label: row.label, group: row.group, labelKey: `material.${row.id}`, material: rowMaterial(row) }),
);
const BY_ID: ReadonlyMap<string, BuiltinMaterial> = new Map(ROWS.map((row) => [row.id, row]));

export const BuiltinMaterials = {
  /** All rows in table order. */
  rows(): readonly BuiltinMaterial[] {
    return ROWS;
  },

  row(id: string): BuiltinMaterial | undefined {
    return BY_ID.get(id);
  },

  /** A copy of the built-in material with its id set; none for an unknown id. */
  material(id: string): Material | undefined {
    const row = BY_ID.get(id);
    if (row === undefined) return undefined;
    const copy = (row.material as Material).clone();
    copy.id = id;
    return copy;
  },

  /** A copy as the table holds it (the id not forced): the base for reading a material. */
  base(id: string): Material | undefined {
    const row = BY_ID.get(id);
    return row === undefined ? undefined : (row.material as Material).clone();
  },
};

/** Lets the documents' material values diff against the built-in table. */
export function installBuiltinMaterialLookup(): void {
  setBuiltinMaterialLookup((id) => BuiltinMaterials.material(id));
}
