// The `material` typed value: a material of the built-in table (`m`) with the
// fields that differ from it, or a free material, optionally with a special
// shader program and its parameters. The built-in table itself belongs to the
// materials layer, which installs a lookup here at start-up.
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

function programParameterJson(parameter: ProgramParameter): unknown {
  const value = parameter.value;
  if (value instanceof Vec3) return { type: parameter.type, value: { x: value.x, y: value.y, z: value.z } };
  if (value instanceof Vec2) return { type: parameter.type, value: { x: value.x, y: value.y } };
  return { type: parameter.type, value };
}

function coordinate(record: unknown, key: string): number {
  const value = (record as Record<string, unknown> | null)?.[key];
  return typeof value === "number" ? value : 0;
}

function programParameterFromJson(json: unknown): ProgramParameter | undefined {
  if (typeof json !== "object" || json === null) return undefined;
  const { type, value } = json as { type?: unknown; value?: unknown };
  switch (type) {
    case "bool":
      return { type, value: value === true };
    case "int":
    case "float":
      return { type, value: typeof value === "number" ? value : 0 };
    case "vec2":
      return { type, value: new Vec2(coordinate(value, "x"), coordinate(value, "y")) };
    case "vec3":
      return { type, value: new Vec3(coordinate(value, "x"), coordinate(value, "y"), coordinate(value, "z")) };
    default:
      return undefined;
  }
}

/** The `params` text as program parameters; undefined when it is not a JSON object. */
function parseProgramParameters(text: string): Map<string, ProgramParameter> | undefined {
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (typeof json !== "object" || json === null || Array.isArray(json)) return undefined;
  const parameters = new Map<string, ProgramParameter>();
  for (const [name, entry] of Object.entries(json as Record<string, unknown>)) {
    const parameter = programParameterFromJson(entry);
    if (parameter !== undefined) parameters.set(name, parameter);
  }
  return parameters;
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
        this.edit("repeat").repeat = text === "true" || text === "1";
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
      const fromParams = this.paramsText === undefined ? undefined : parseProgramParameters(this.paramsText);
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
        const json: Record<string, unknown> = {};
        for (const [name, parameter] of material.program.parameters) json[name] = programParameterJson(parameter);
        node["params"] = JSON.stringify(json);
      }
    }
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const material = (source as MaterialValue).material;
    this.material = material === undefined ? undefined : copyMaterialData(material);
  }
}
