// Material dialog: a built-in material as a preset ("Make this my own" leaves
// the catalogue), the catalogue line, and the fields in three sections:
// "Appearance" (colour through the window's colour dialog, texture through
// the texture selector), "Surface" (metalness, roughness, emission) and
// "Advanced" (tile size in metres, "Tile", the special material), and the
// special program's own values under "Special Parameters", beside a 3-D
// preview of the material (on the element it is edited for, or on a cube). OK answers the edited material; Close answers
// nothing.
import { Vec2 } from "../../platform/core/vec2";
import { tr } from "../../platform/i18n/page_translator";
import type { ColorPicker, DialogResult } from "../../platform/ui/dialog";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { copyMaterialData, type MaterialData, type MaterialProgramData } from "../../document/properties/material_value";
import { BuiltinMaterials } from "../../render/materials/builtin_materials";
import { copyProgramParameter, materialProgramDefinition, programParametersEqual } from "../../render/materials/material_program";
import { colorHex } from "./color_model";
import { colorSwatch } from "./color_swatch";
import { CollapsibleSection } from "./collapsible_section";
import { NumberInput } from "./number_input";
import { MaterialPreview, type ElementMesh } from "./material_preview";
import { SpecialParameters } from "./special_parameters";
import { chooseTexture, type TextureCatalogue } from "./texture_selector";

const NS = "material-selector";

/** The special materials: no program, the water and wood programs, and crystal, drawn with standard shading where no renderer has it. */
const SPECIALS = ["", "water", "wood", "crystal"] as const;

function specialText(name: string): string {
  switch (name) {
    case "":
      return tr("special-none", "None", NS);
    case "water":
      return tr("special-water", "Water", NS);
    case "wood":
      return tr("special-wood", "Wood", NS);
    case "crystal":
      return tr("special-crystal", "Crystal (fallback)", NS);
    default:
      return name;
  }
}

/** The program of that name with every parameter at its default (none for ""). */
export function specialProgram(name: string): MaterialProgramData | undefined {
  if (name === "") return undefined;
  const definition = materialProgramDefinition(name);
  return { name, parameters: new Map((definition?.parameters ?? []).map((p) => [p.name, copyProgramParameter(p.default)])) };
}

/** The built-in material's label in the window's language. */
export function builtinLabel(id: string): string | undefined {
  const row = BuiltinMaterials.row(id);
  return row === undefined ? undefined : tr(row.labelKey, row.label, NS);
}

/** A closing veto over an edit: asks what to do with changes (`modified`) not taken; `save` makes the dialog answer as on OK. */
export type ChangesGuard = (modified: () => boolean, save: () => void) => (result: DialogResult) => Promise<boolean>;

export interface MaterialDialogRequest {
  /** What the material is for. */
  title: string;
  material: MaterialData;
  pickColor: ColorPicker | undefined;
  textures: TextureCatalogue | undefined;
  /** Asked when the dialog closes other than by OK (the window's save-or-discard question); without it Close drops the changes. */
  guardChanges?: ChangesGuard;
  /** The element the material is edited for, built with a material: the preview then offers "Element preview". */
  elementMesh?: ElementMesh;
}

function sameColor(a: MaterialData["color"], b: MaterialData["color"]): boolean {
  return a.r === b.r && a.g === b.g && a.b === b.b && a.a === b.a;
}

function sameProgram(a: MaterialData["program"], b: MaterialData["program"]): boolean {
  if (a === undefined || b === undefined) return a === b;
  if (a.name !== b.name || a.parameters.size !== b.parameters.size) return false;
  for (const [name, parameter] of a.parameters) {
    const other = b.parameters.get(name);
    if (other === undefined || !programParametersEqual(parameter, other)) return false;
  }
  return true;
}

/** Whether two materials hold the same fields. */
export function sameMaterialData(a: MaterialData, b: MaterialData): boolean {
  return (
    a.id === b.id &&
    sameColor(a.color, b.color) &&
    a.texture === b.texture &&
    a.metalness === b.metalness &&
    a.roughness === b.roughness &&
    a.emission === b.emission &&
    a.texScale.x === b.texScale.x &&
    a.texScale.y === b.texScale.y &&
    a.repeat === b.repeat &&
    sameProgram(a.program, b.program)
  );
}

/** The dialog's form over a copy of the material. */
export class MaterialForm {
  readonly element = element("div", "material-dialog");
  private data: MaterialData;
  private readonly preset = element("select", "material-dialog-preset");
  private readonly catalogueLine = element("div", "material-dialog-catalogue");
  private readonly color = element("button", "material-dialog-color");
  private readonly texture = element("button", "material-dialog-texture");
  private readonly makeOwn = element("button", "material-dialog-make-own", tr("make-own", "Make this my own", NS));
  private readonly metalness: NumberInput;
  private readonly roughness: NumberInput;
  private readonly emission: NumberInput;
  private readonly tileU: NumberInput;
  private readonly tileV: NumberInput;
  private readonly tile = element("input", "material-dialog-tile");
  private readonly special = element("select", "material-dialog-special");
  private readonly specialParameters = new SpecialParameters((name, value) => this.edit(() => this.data.program?.parameters.set(name, value)));
  private readonly specialSection = new CollapsibleSection(tr("special-parameters", "Special Parameters", NS), { open: false });
  private readonly preview: MaterialPreview;

  constructor(material: MaterialData, private readonly request: Omit<MaterialDialogRequest, "material">) {
    this.data = copyMaterialData(material);
    this.preview = new MaterialPreview(request.elementMesh);
    const unit = (value: number, change: (value: number) => void, maximum = 1) =>
      new NumberInput({ value, minimum: 0, maximum, step: 0.05, decimals: 2, onChange: (v) => this.edit(() => change(v)) });
    this.metalness = unit(this.data.metalness, (v) => (this.data.metalness = v));
    this.roughness = unit(this.data.roughness, (v) => (this.data.roughness = v));
    this.emission = unit(this.data.emission, (v) => (this.data.emission = v), 10);
    const tileInput = (value: number, change: (value: number) => void) =>
      new NumberInput({ value, minimum: 0.001, step: 0.1, decimals: 3, unit: "m", onChange: (v) => this.edit(() => change(v)) });
    this.tileU = tileInput(this.data.texScale.x, (v) => (this.data.texScale = new Vec2(v, this.data.texScale.y)));
    this.tileV = tileInput(this.data.texScale.y, (v) => (this.data.texScale = new Vec2(this.data.texScale.x, v)));

    this.fillPresets();
    this.preset.addEventListener("change", () => {
      const chosen = this.preset.value === "" ? undefined : BuiltinMaterials.material(this.preset.value);
      if (chosen !== undefined) this.edit(() => (this.data = copyMaterialData(chosen)));
    });
    this.makeOwn.type = "button";
    this.makeOwn.addEventListener("click", () => this.edit(() => (this.data.id = undefined)));
    this.color.type = "button";
    this.color.title = tr("color-selector/choose", "Choose a color");
    this.color.disabled = request.pickColor === undefined;
    this.color.addEventListener("click", () => void this.chooseColor());
    this.texture.type = "button";
    this.texture.title = tr("choose-texture", "Choose a texture", NS);
    this.texture.addEventListener("click", () => void this.chooseTexture());
    this.tile.type = "checkbox";
    this.tile.addEventListener("change", () => this.edit(() => (this.data.repeat = this.tile.checked)));
    this.special.addEventListener("change", () => this.edit(() => (this.data.program = specialProgram(this.special.value))));

    const row = (label: string, ...controls: HTMLElement[]) => {
      const r = element("label", "material-dialog-row");
      r.append(element("span", "material-dialog-label", label), ...controls);
      return r;
    };
    const presetRow = row(tr("preset", "Preset", NS), this.preset, this.makeOwn);
    const hint = element("div", "material-dialog-hint", tr("preset-hint", "Select a preset, adjust settings, then save.", NS));
    const appearance = new CollapsibleSection(tr("appearance", "Appearance", NS));
    appearance.body.append(row(tr("color", "Color", NS), this.color), row(tr("texture", "Texture", NS), this.texture));
    const surface = new CollapsibleSection(tr("surface", "Surface", NS));
    surface.body.append(
      row(tr("metalness", "Metalness", NS), this.metalness.element),
      row(tr("roughness", "Roughness", NS), this.roughness.element),
      row(tr("emission", "Emission", NS), this.emission.element),
    );
    const advanced = new CollapsibleSection(tr("advanced", "Advanced", NS), { open: false });
    advanced.body.append(
      element("div", "material-dialog-hint", tr("tile-size", "Tile size in real-world metres (not model scale)", NS)),
      row(tr("tile-u", "U (X)", NS), this.tileU.element),
      row(tr("tile-v", "V (Y)", NS), this.tileV.element),
      row(tr("tile", "Tile", NS), this.tile),
      row(tr("special", "Special material", NS), this.special),
    );
    this.specialSection.element.classList.add("material-dialog-special-section");
    this.specialSection.body.append(this.specialParameters.element);
    const fields = element("div", "material-dialog-fields");
    fields.append(presetRow, hint, this.catalogueLine, appearance.element, surface.element, advanced.element, this.specialSection.element);
    this.element.append(fields, this.preview.element);
    this.show();
  }

  value(): MaterialData {
    return copyMaterialData(this.data);
  }

  /** Frees the preview's renderer. */
  destroy(): void {
    this.preview.destroy();
  }

  private edit(change: () => void): void {
    change();
    this.show();
  }

  private fillPresets(): void {
    const custom = element("option", "", tr("custom", "Custom", NS));
    custom.value = "";
    const groups = new Map<string, HTMLOptGroupElement>();
    for (const row of BuiltinMaterials.rows()) {
      let group = groups.get(row.group);
      if (group === undefined) {
        group = element("optgroup", "");
        group.label = tr(`group.${row.group}`, row.group, NS);
        groups.set(row.group, group);
      }
      const option = element("option", "", tr(row.labelKey, row.label, NS));
      option.value = row.id;
      group.append(option);
    }
    this.preset.append(custom, ...groups.values());
  }

  private async chooseColor(): Promise<void> {
    const chosen = await this.request.pickColor?.({ title: this.request.title, color: this.data.color, allowTransparency: true });
    if (chosen !== undefined) this.edit(() => (this.data.color = chosen));
  }

  private async chooseTexture(): Promise<void> {
    const chosen = await chooseTexture(this.request.textures, this.data.texture);
    if (chosen !== undefined) this.edit(() => (this.data.texture = chosen === "" ? undefined : chosen));
  }

  private show(): void {
    const id = this.data.id;
    const label = id === undefined ? undefined : builtinLabel(id);
    this.preset.value = label === undefined ? "" : (id ?? "");
    this.makeOwn.disabled = id === undefined;
    const lines = label === undefined ? [] : [`${tr("catalogue", "Catalogue material:", NS)} ${label}`];
    if (id === "none") lines.push(tr("none-explained", "Takes the material of what it is combined with; frosted glass on its own", NS));
    this.catalogueLine.replaceChildren(...lines.map((line) => element("div", "", line)));
    this.color.dataset.color = colorHex(this.data.color, true);
    this.color.replaceChildren(colorSwatch(this.data.color, "generic", 18));
    this.texture.dataset.texture = this.data.texture ?? "";
    this.texture.textContent = this.data.texture ?? tr("texture-selector/no-texture", "No texture", NS);
    this.metalness.set(this.data.metalness);
    this.roughness.set(this.data.roughness);
    this.emission.set(this.data.emission);
    this.tileU.set(this.data.texScale.x);
    this.tileV.set(this.data.texScale.y);
    this.tile.checked = this.data.repeat;
    const name = this.data.program?.name ?? "";
    const names: string[] = [...SPECIALS];
    if (!names.includes(name)) names.push(name);
    this.special.replaceChildren(
      ...names.map((n) => {
        const option = element("option", "", specialText(n));
        option.value = n;
        return option;
      }),
    );
    this.special.value = name;
    this.specialSection.element.hidden = !SpecialParameters.hasParameters(this.data.program);
    this.specialParameters.show(this.data.program);
    this.preview.show(this.data);
  }
}

/** Opens the material dialog; answers the edited material on OK (or on Save when closed with changes), undefined on Close. */
export async function pickMaterial(request: MaterialDialogRequest): Promise<MaterialData | undefined> {
  const form = new MaterialForm(request.material, request);
  let saved = false;
  const veto = request.guardChanges?.(
    () => !sameMaterialData(form.value(), request.material),
    () => (saved = true),
  );
  const result = await openDialog(request.title, form.element, ["CLOSE", "OK"], veto === undefined ? {} : { veto });
  form.destroy();
  return result === "OK" || saved ? form.value() : undefined;
}
