// The `material` typed value: a material of the built-in table (`m`) with the
// fields that differ from it, or a free material, optionally with a special
// shader program and its parameters. The readers of program parameters and of
// the `repeat` flag here serve the materials layer's attribute form as well. The
// built-in table itself belongs to the materials layer, which installs a lookup
// here at start-up.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { attributeText, type DocumentNode } from "../syntax/document_node";
import {
  colorsEqual,
  formatColor,
  formatNumber,
  parseColor,
  parseNumberOrZero,
  parseVec2,
  parseVec3,
  type Rgba,
} from "../syntax/attribute_texts";
import type { ElementRegistry } from "../elements/element_registry";
import type { PlanElement } from "../elements/plan_element";
import { ParameterValue } from "./parameter_value";

export type ProgramParameterType = "bool" | "int" | "float" | "vec2" | "vec3";

export type ProgramParameter =
  | { type: "bool"; value: boolean }
  | { type: "int" | "float"; value: number }
  | { type: "vec2"; value: Vec2 }
  | { type: "vec3"; value: Vec3 };

export interface MaterialProgramData {
  name: string;
  parameters: Map<string, ProgramParameter>;
}

/** The stored fields of a material. */
export interface MaterialData {
  /** Id of the built-in material this one follows. */
  id: string | undefined;
  color: Rgba;
  texture: string | undefined;
  metalness: number;
  roughness: number;
  emission: number;
  texScale: Vec2;
  repeat: boolean;
  program: MaterialProgramData | undefined;
}

export type BuiltinMaterialLookup = (id: string) => MaterialData | undefined;

let builtinLookup: BuiltinMaterialLookup = () => undefined;

/** Installs the built-in material table (done once by the materials layer). */
export function setBuiltinMaterialLookup(lookup: BuiltinMaterialLookup): void {
  builtinLookup = lookup;
}

export function builtinMaterial(id: string | undefined): MaterialData | undefined {
  return id === undefined ? undefined : builtinLookup(id);
}

/** The material that setting any field of a `material` element starts from. */
export function newMaterialData(): MaterialData {
  return {
    id: undefined,
    color: { r: 128 / 255, g: 128 / 255, b: 128 / 255, a: 1 },
    texture: undefined,
    metalness: 0.2,
    roughness: 0.8,
    emission: 0,
    texScale: new Vec2(1, 1),
    repeat: false,
    program: undefined,
  };
}

export function copyMaterialData(material: MaterialData): MaterialData {
  return {
    ...material,
    color: { ...material.color },
    program:
      material.program === undefined
        ? undefined
        : { name: material.program.name, parameters: new Map(material.program.parameters) },
  };
}

const DIFFERENCE = 1e-6;
const differs = (a: number, b: number) => Math.abs(a - b) > DIFFERENCE;

type MaterialField = "color" | "texture" | "metalness" | "roughness" | "emission" | "texScaleX" | "texScaleY" | "repeat";
const FIELDS = ["color", "texture", "metalness", "roughness", "emission", "repeat"] as const;

type JsonParameter = { type: ProgramParameterType; value: unknown };

/** The parameters as a JSON object key -> {type, value}, vectors as {x, y(, z)}. */
export function programParametersToJson(parameters: ReadonlyMap<string, ProgramParameter>): Record<string, JsonParameter> {
  const json: Record<string, JsonParameter> = {};
  for (const [key, p] of parameters) {
    if (p.type === "vec2") json[key] = { type: p.type, value: { x: p.value.x, y: p.value.y } };
    else if (p.type === "vec3") json[key] = { type: p.type, value: { x: p.value.x, y: p.value.y, z: p.value.z } };
    else json[key] = { type: p.type, value: p.value };
  }
  return json;
}

const PARAMETER_TYPES: readonly ProgramParameterType[] = ["bool", "int", "float", "vec2", "vec3"];

function component(value: unknown, key: string): number {
  const c = typeof value === "object" && value !== null ? (value as Record<string, unknown>)[key] : undefined;
  return typeof c === "number" && Number.isFinite(c) ? c : 0;
}

/**
 * One parameter from {type, value}: the type through the five known names (else
 * "float"); vectors from {x, y(, z)} with missing or non-numeric components 0; bool
 * from true/false or their texts, else the value's truth; numbers, else 0.
 */
function parameterFromJson(entry: unknown): ProgramParameter {
  const record = typeof entry === "object" && entry !== null ? (entry as Record<string, unknown>) : {};
  const type = PARAMETER_TYPES.find((t) => t === record["type"]) ?? "float";
  const value = record["value"];
  switch (type) {
    case "vec2":
      return { type, value: new Vec2(component(value, "x"), component(value, "y")) };
    case "vec3":
      return { type, value: new Vec3(component(value, "x"), component(value, "y"), component(value, "z")) };
    case "bool":
      return { type, value: readMaterialFlag(value) ?? Boolean(value) };
    default: {
      const number = Number(value);
      return { type, value: Number.isFinite(number) ? number : 0 };
    }
  }
}

/** Program parameters from a JSON object or its text; none when it is neither. */
export function readProgramParameters(json: unknown): Map<string, ProgramParameter> | undefined {
  let value = json;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return undefined;
    }
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const parameters = new Map<string, ProgramParameter>();
  for (const [key, entry] of Object.entries(value as Record<string, unknown>)) parameters.set(key, parameterFromJson(entry));
  return parameters;
}

/**
 * A flag of a material (`repeat`): true/false or their texts; none otherwise. With
 * `oneIsTrue` (the typed property value) the text "1" reads as true as well; a
 * material element of a mesh table recognises only true and false.
 */
export function readMaterialFlag(value: unknown, oneIsTrue = false): boolean | undefined {
  if (value === true || value === "true" || (oneIsTrue && value === "1")) return true;
  if (value === false || value === "false") return false;
  return undefined;
}

/** A typed child value of a material element as a program parameter. */
function programParameterFromChild(node: DocumentNode, legacy: boolean): ProgramParameter | undefined {
  const text = attributeText(node, "value") ?? "";
  switch (node._type) {
    case "b":
      return { type: "bool", value: text === "true" };
    case "i": {
      const value = Number.parseInt(text, 10);
      return { type: "int", value: Number.isNaN(value) ? 0 : value };
    }
    case "f":
      return { type: "float", value: parseNumberOrZero(text) };
    case "v2":
      return { type: "vec2", value: parseVec2(text) };
    case "v3":
      return { type: "vec3", value: parseVec3(text, legacy) };
    default:
      return undefined;
  }
}

export class MaterialValue extends ParameterValue {
  override type = "material";
  declare material: MaterialData | undefined;
  /** Fields given by the element being read. */
  private declare given: Set<MaterialField>;
  private declare paramsText: string | undefined;
  private declare childParameters: Map<string, ProgramParameter>;

  protected override resetState(): void {
    super.resetState();
    this.material = undefined;
    this.given = new Set();
    this.paramsText = undefined;
    this.childParameters = new Map();
  }

  private edit(field?: MaterialField): MaterialData {
    if (field !== undefined) this.given.add(field);
    return (this.material ??= newMaterialData());
  }

  protected override applyAttribute(name: string, text: string): boolean {
    switch (name) {
      case "m":
        this.edit().id = text;
        return true;
      case "color":
        this.edit("color").color = parseColor(text) ?? newMaterialData().color;
        return true;
      case "texture":
        this.edit("texture").texture = text;
        return true;
      case "metalness":
      case "roughness":
      case "emission":
        this.edit(name)[name] = parseNumberOrZero(text);
        return true;
      case "texScaleX":
      case "texScaleY": {
        const material = this.edit(name);
        material.texScale =
          name === "texScaleX"
            ? new Vec2(parseNumberOrZero(text), material.texScale.y)
            : new Vec2(material.texScale.x, parseNumberOrZero(text));
        return true;
      }
      case "repeat":
        this.edit("repeat").repeat = readMaterialFlag(text, true) ?? false;
        return true;
      case "program":
        this.edit().program = { name: text, parameters: new Map() };
        return true;
      case "params":
        this.edit();
        this.paramsText = text;
        return true;
      default:
        return false;
    }
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean, _registry: ElementRegistry): boolean {
    const parameter = programParameterFromChild(node, legacy);
    if (parameter === undefined) return false;
    const id = attributeText(node, legacy ? "name" : "id") ?? attributeText(node, "id") ?? "";
    this.childParameters.set(id, parameter);
    return true;
  }

  protected override afterRead(): void {
    const material = this.material;
    if (material === undefined) return;
    const builtin = builtinMaterial(material.id);
    if (builtin !== undefined) {
      const defaults = copyMaterialData(builtin);
      for (const field of FIELDS) {
        if (!this.given.has(field)) (material as unknown as Record<string, unknown>)[field] = defaults[field];
      }
      material.texScale = new Vec2(
        this.given.has("texScaleX") ? material.texScale.x : defaults.texScale.x,
        this.given.has("texScaleY") ? material.texScale.y : defaults.texScale.y,
      );
      if (material.program === undefined && builtin.program !== undefined) material.program = copyMaterialData(builtin).program;
    }
    if (material.program !== undefined) {
      const fromParams = this.paramsText === undefined ? undefined : readProgramParameters(this.paramsText);
      if (fromParams !== undefined) material.program.parameters = fromParams;
      else if (this.childParameters.size > 0) material.program.parameters = new Map(this.childParameters);
    }
    this.given.clear();
    this.paramsText = undefined;
    this.childParameters.clear();
    if (this.children?.length === 0) this.children = undefined;
  }

  protected override writeAttributes(node: DocumentNode): void {
    const material = this.material;
    if (material === undefined) return;
    const builtin = material.program === undefined ? builtinMaterial(material.id) : undefined;
    if (material.id !== undefined) node["m"] = material.id;
    if (builtin === undefined || !colorsEqual(builtin.color, material.color)) node["color"] = formatColor(material.color);
    if (material.texture !== undefined && material.texture !== builtin?.texture) node["texture"] = material.texture;
    for (const field of ["metalness", "roughness", "emission"] as const) {
      if (builtin === undefined || differs(builtin[field], material[field])) node[field] = formatNumber(material[field]);
    }
    if (
      builtin === undefined ||
      differs(builtin.texScale.x, material.texScale.x) ||
      differs(builtin.texScale.y, material.texScale.y)
    ) {
      node["texScaleX"] = formatNumber(material.texScale.x);
      node["texScaleY"] = formatNumber(material.texScale.y);
    }
    if (builtin === undefined || builtin.repeat !== material.repeat) node["repeat"] = material.repeat ? "true" : "false";
    if (material.program !== undefined) {
      node["program"] = material.program.name;
      if (material.program.parameters.size > 0) {
        node["params"] = JSON.stringify(programParametersToJson(material.program.parameters));
      }
    }
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const material = (source as MaterialValue).material;
    this.material = material === undefined ? undefined : copyMaterialData(material);
  }
}
