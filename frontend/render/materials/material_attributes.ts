// The attribute form of a material, used by material elements in documents and by
// the material tables of the mesh wire: the diff form against the built-in row
// named by `m`, the full form, and the lenient reader of both (older forms included).
import { Vec2 } from "../../platform/core/vec2";
import { parseColor } from "../../document/syntax/attribute_texts";
import { programParametersToJson, readMaterialFlag, readProgramParameters } from "../../document/properties/material_value";
import type { DocumentNode } from "../../document/syntax/document_node";
import { BuiltinMaterials } from "./builtin_materials";
import { colorHex, Material } from "./material";
import { MaterialProgram } from "./material_program";

/** Attribute name -> value; numbers and booleans stay typed until a document writer turns them into text. */
export type MaterialRecord = { [name: string]: string | number | boolean | undefined };

const SAME = 1e-6;
const close = (a: number, b: number) => Math.abs(a - b) <= SAME;

/**
 * The material as attributes. Unless `fullForm`, a material that follows a built-in
 * row (and neither has a program) writes `m` and only what differs from the row.
 */
export function writeMaterialAttributes(material: Material, asElement = false, fullForm = false): MaterialRecord {
  const record: MaterialRecord = {};
  if (asElement) record["_type"] = "material";
  const all: MaterialRecord = {
    color: colorHex(material.color),
    texture: material.texture,
    metalness: material.metalness,
    roughness: material.roughness,
    emission: material.emission,
    texScaleX: material.texScale.x,
    texScaleY: material.texScale.y,
    repeat: material.repeat,
  };
  const row = fullForm || material.id === undefined ? undefined : BuiltinMaterials.material(material.id);
  if (material.id !== undefined) record["m"] = material.id;
  if (row !== undefined && material.program === undefined && row.program === undefined) {
    if (all["color"] === colorHex(row.color)) delete all["color"];
    if (material.texture === row.texture) delete all["texture"];
    for (const key of ["metalness", "roughness", "emission"] as const) if (close(material[key], row[key])) delete all[key];
    if (close(material.texScale.x, row.texScale.x) && close(material.texScale.y, row.texScale.y)) {
      delete all["texScaleX"];
      delete all["texScaleY"];
    }
    if (material.repeat === row.repeat) delete all["repeat"];
  }
  for (const [key, value] of Object.entries(all)) if (value !== undefined) record[key] = value;
  if (material.program !== undefined) {
    record["program"] = material.program.name;
    if (material.program.parameters.size > 0) record["params"] = JSON.stringify(programParametersToJson(material.program.parameters));
  }
  return record;
}

/** The material as a child element of type "material" in the diff form. */
export function materialElement(material: Material): DocumentNode {
  return writeMaterialAttributes(material, true) as DocumentNode;
}

function readNumber(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && value.trim() !== "") {
    const number = Number(value);
    return Number.isFinite(number) ? number : undefined;
  }
  return undefined;
}

function readProgram(record: Readonly<Record<string, unknown>>): MaterialProgram | undefined {
  const name = record["program"];
  if (typeof name === "string" && name !== "") return new MaterialProgram(name, readProgramParameters(record["params"]) ?? new Map());
  const special = record["special"];
  if (typeof special === "string" && special !== "" && special !== "[object Object]") return new MaterialProgram(special);
  if (typeof special === "object" && special !== null) {
    const { name: specialName, params } = special as { name?: unknown; params?: unknown };
    if (typeof specialName === "string" && specialName !== "") {
      return new MaterialProgram(specialName, readProgramParameters(params) ?? new Map());
    }
  }
  return undefined;
}

function readTexScale(record: Readonly<Record<string, unknown>>): Vec2 | undefined {
  let x = readNumber(record["texScaleX"]);
  let y = readNumber(record["texScaleY"]);
  const older = record["textureScale"];
  if (x === undefined && y === undefined && typeof older === "object" && older !== null) {
    x = readNumber((older as Record<string, unknown>)["x"]);
    y = readNumber((older as Record<string, unknown>)["y"]);
  }
  if (x === undefined && y === undefined) return undefined;
  return new Vec2(x || 1, y || 1);
}

/**
 * A material from its attributes. Never fails: what does not read falls back to
 * the built-in row named by `m`, else to the constructor defaults; no record gives `paper_white`.
 */
export function readMaterialAttributes(record: Readonly<Record<string, unknown>> | undefined | null): Material {
  if (record === undefined || record === null) return BuiltinMaterials.material("paper_white")!;
  const id = typeof record["m"] === "string" ? record["m"] : undefined;
  const base = id === undefined ? undefined : BuiltinMaterials.base(id);
  const fallback = base ?? new Material();
  const colorText = record["color"];
  const material = new Material(
    (typeof colorText === "string" ? parseColor(colorText) : undefined) ?? fallback.color,
    typeof record["texture"] === "string" && record["texture"] !== "" ? record["texture"] : fallback.texture,
    readNumber(record["metalness"]) ?? fallback.metalness,
    readNumber(record["roughness"]) ?? fallback.roughness,
    readNumber(record["emission"]) ?? fallback.emission,
    readProgram(record) ?? fallback.program,
    readTexScale(record) ?? fallback.texScale,
    readMaterialFlag(record["repeat"]) ?? fallback.repeat,
  );
  material.id = id;
  return material;
}
