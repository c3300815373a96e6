// `ParameterView`: a declaration list bound to an element's `ParameterSet`.
// Reads give the stored value of the declared type or the default (an enum
// id outside its options and a non-finite number read as the default);
// writes convert floats from the writer's unit and clamp "i" and "f" values
// to bounds evaluated at the moment of writing. Builders read through the
// clamped readers, because values read from plans are never clamped on
// reading and a crafted count must not make a builder loop without end.
import type { ParameterSet } from "../../document/properties/parameter_set";
import type { MaterialData } from "../../document/properties/material_value";
import { defaultCharacterStyle, defaultParagraphStyle } from "../../document/properties/rich_text_runs";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Material } from "../../render/materials/material";
import { BuiltinMaterials } from "../../render/materials/builtin_materials";
import { Material as RenderMaterial } from "../../render/materials/material";
import { materialFromData } from "../../render/materials/material";
import { boundValue, type BoundContext } from "../../editor/units/formula_bounds";
import { convertUnit, TYPE_WORDS, type Bound, type MaterialDefault, type ParameterDeclaration, type ParameterType, type Unit } from "./parameter_declaration";

/** Where the view reports bad formulas and unknown names. */
export interface ParameterLog {
  warn(text: string): void;
  error(text: string): void;
}

export type ChangeListener = (name: string) => void;

export interface EvaluatedBounds {
  min: number | undefined;
  max: number | undefined;
}

/** The ParameterSet tag a declared type is stored under. */
function storedTag(type: ParameterType): string {
  return type === "enum" ? "s" : type;
}

export class ParameterView {
  private readonly byName: ReadonlyMap<string, ParameterDeclaration>;
  private readonly listeners: ChangeListener[] = [];
  /** The run-time state of an animated element (in memory only); its element hands in its own map. */
  runtime = new Map<string, number>();
  /** The id of the element viewed ("" for a view of loose parameters): names of the pictures it alone shows. */
  elementId = "";

  constructor(
    readonly declarations: readonly ParameterDeclaration[],
    readonly parameters: ParameterSet,
    private readonly log: ParameterLog = console,
  ) {
    this.byName = new Map(declarations.map((d) => [d.name, d]));
  }

  declaration(name: string): ParameterDeclaration | undefined {
    return this.byName.get(name);
  }

  onChange(listener: ChangeListener): () => void {
    this.listeners.push(listener);
    return () => void this.listeners.splice(this.listeners.indexOf(listener) >>> 0, 1);
  }

  // ---- reading ----

  /** The declaration for a typed access; a wrong type is an error, an undeclared name none (with a warning). */
  private declared(name: string, type: ParameterType, writing: boolean): ParameterDeclaration | undefined {
    const declaration = this.byName.get(name);
    if (declaration === undefined) {
      if (writing) throw new Error(`Unknown config key: ${name}`);
      this.log.warn(`Unknown config key: ${name}`);
      return undefined;
    }
    if (declaration.type !== type) throw new Error(`Expected ${TYPE_WORDS[declaration.type as keyof typeof TYPE_WORDS] ?? declaration.type} for config key: ${name}`);
    return declaration;
  }

  private stored(name: string, type: ParameterType): unknown {
    return this.parameters.get(name, storedTag(type) as "s");
  }

  float(name: string, unit?: Unit): number {
    const declaration = this.declared(name, "f", false);
    const raw = this.stored(name, "f");
    if (declaration === undefined) return typeof raw === "number" ? raw : 0;
    const value = typeof raw === "number" && Number.isFinite(raw) ? raw : (declaration.defaultValue as number);
    return unit === undefined ? value : this.converted(declaration, value, declaration.unit ?? "scalar", unit);
  }

  private converted(declaration: ParameterDeclaration, value: number, from: Unit, to: Unit): number {
    const converted = convertUnit(value, from, to);
    if (converted === undefined) throw new Error(`Expected unit ${declaration.unit ?? "scalar"} for config key: ${declaration.name}`);
    return converted;
  }

  int(name: string): number {
    const declaration = this.declared(name, "i", false);
    const raw = this.stored(name, "i");
    if (declaration === undefined) return typeof raw === "number" ? raw : 0;
    return typeof raw === "number" && Number.isFinite(raw) ? raw : (declaration.defaultValue as number);
  }

  bool(name: string): boolean {
    const declaration = this.declared(name, "b", false);
    const raw = this.stored(name, "b");
    return typeof raw === "boolean" ? raw : declaration?.defaultValue === true;
  }

  string(name: string): string {
    const declaration = this.declared(name, "s", false);
    const raw = this.stored(name, "s");
    return typeof raw === "string" ? raw : String(declaration?.defaultValue ?? "");
  }

  /** The stored id when it is among the options, else the default. */
  choice(name: string): string {
    const declaration = this.declared(name, "enum", false);
    const raw = this.stored(name, "enum");
    if (declaration === undefined) return typeof raw === "string" ? raw : "";
    return typeof raw === "string" && (declaration.options ?? []).includes(raw) ? raw : String(declaration.defaultValue);
  }

  color(name: string): Rgba {
    const declaration = this.declared(name, "color", false);
    const raw = this.stored(name, "color") as Rgba | undefined;
    return raw ?? (declaration?.defaultValue as Rgba | undefined) ?? { r: 0.5, g: 0.5, b: 0.5, a: 1 };
  }

  /** The stored material, else the default's: a built-in material by id or a plain one. */
  material(name: string): Material {
    const declaration = this.declared(name, "material", false);
    const raw = this.stored(name, "material") as MaterialData | undefined;
    if (raw !== undefined) return materialFromData(raw);
    return defaultMaterial(declaration?.defaultValue as MaterialDefault | undefined);
  }

  texture(name: string): string {
    const declaration = this.declared(name, "texture", false);
    const raw = this.stored(name, "texture");
    return typeof raw === "string" ? raw : String(declaration?.defaultValue ?? "");
  }

  // ---- bounds ----

  /** The element's numbers as a bound formula reads them: each "f" and "i" parameter in its declared unit. */
  private readonly boundContext: BoundContext = {
    override: () => undefined,
    declaration: (name) => {
      const declaration = this.byName.get(name);
      if (declaration?.type === "f") return { type: "f", value: this.float(name) };
      if (declaration?.type === "i") return { type: "i", value: this.int(name) };
      return undefined;
    },
    log: { warn: (text) => this.log.warn(text) },
    parsed: new Map(),
  };

  /** A bound's value now, in the declared unit; a formula that cannot be evaluated is reported and absent. */
  private evaluateBound(bound: Bound | undefined): number | undefined {
    return boundValue(bound, this.boundContext);
  }

  bounds(name: string): EvaluatedBounds {
    const declaration = this.byName.get(name);
    return { min: this.evaluateBound(declaration?.min), max: this.evaluateBound(declaration?.max) };
  }

  private clamp(name: string, value: number): number {
    const { min, max } = this.bounds(name);
    let out = value;
    if (max !== undefined) out = Math.min(out, max);
    if (min !== undefined) out = Math.max(out, min);
    return out;
  }

  /** For building: the float clamped to its bounds now (the stored value is left as it is). */
  boundedFloat(name: string): number {
    return this.clamp(name, this.float(name));
  }

  /** For building: the integer rounded and clamped to its bounds now. */
  boundedInt(name: string): number {
    return Math.round(this.clamp(name, this.int(name)));
  }

  // ---- writing ----

  private notify(name: string): void {
    for (const listener of [...this.listeners]) listener(name);
  }

  /** Converts from the writer's unit, clamps to the bounds now and stores; a non-finite value is refused. */
  setFloat(name: string, value: number, unit?: Unit): boolean {
    const declaration = this.declared(name, "f", true)!;
    const inDeclared = unit === undefined ? value : this.converted(declaration, value, unit, declaration.unit ?? "scalar");
    if (!Number.isFinite(inDeclared)) return false;
    this.parameters.set(name, "f", this.clamp(name, inDeclared));
    this.notify(name);
    return true;
  }

  setInt(name: string, value: number): boolean {
    this.declared(name, "i", true);
    if (!Number.isFinite(value)) return false;
    this.parameters.set(name, "i", Math.round(this.clamp(name, Math.round(value))));
    this.notify(name);
    return true;
  }

  setBool(name: string, value: boolean): void {
    this.declared(name, "b", true);
    this.parameters.set(name, "b", value);
    this.notify(name);
  }

  setString(name: string, value: string): void {
    this.declared(name, "s", true);
    this.parameters.set(name, "s", value);
    this.notify(name);
  }

  /** Sets a text parameter to plain text: one run in the default styles, its lines kept. */
  setPlainText(name: string, text: string): void {
    this.declared(name, "text", true);
    this.parameters.set(name, "text", [{ text, character: defaultCharacterStyle(), paragraph: defaultParagraphStyle() }]);
    this.notify(name);
  }

  setChoice(name: string, value: string): void {
    this.declared(name, "enum", true);
    this.parameters.set(name, "enum", value);
    this.notify(name);
  }

  setColor(name: string, value: Rgba): void {
    this.declared(name, "color", true);
    this.parameters.set(name, "color", value);
    this.notify(name);
  }

  setMaterial(name: string, value: MaterialData): void {
    this.declared(name, "material", true);
    this.parameters.set(name, "material", value);
    this.notify(name);
  }
}

export function defaultMaterial(value: MaterialDefault | undefined): Material {
  if (typeof value === "string") return BuiltinMaterials.material(value) ?? new RenderMaterial({ r: 0.5, g: 0.5, b: 0.5, a: 1 });
  if (value === undefined) return new RenderMaterial({ r: 0.5, g: 0.5, b: 0.5, a: 1 });
  return new RenderMaterial(value.color, value.texture, value.metalness, value.roughness, value.emission ?? 0, value.program);
}
