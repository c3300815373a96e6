// The parameter editor of a parametric object: one row per declared
// parameter in declaration order (the type's visibility rule decides which
// are listed; "details" parameters only while "Show details" is on), the
// kind selector first when the type has variants, and section headings.
// Each row is the generic editor of its type: a check box, a choice list, a
// text field, a number field with its unit (a number or a formula over the
// element's other numbers, clamped to the bounds in force), a colour (a swatch
// that opens the window's colour dialog), a material (its colour's swatch
// opens the material dialog), a texture name, or an array of numbers or of
// records (an array input with a column per number, check box and choice field
// of the record; line styles and the arrays a type's own editor lists belong
// there). Every committed edit goes to the host as one write, which makes it
// one undo step; the rows
// then follow the element (rows come and go as the visibility changes, the
// field holding the focus keeps what is typed). Enter in a field takes its
// value and hands the focus to its row, so that Ctrl+Z reaches the editor.
import { texts, tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { iconSvg } from "../../platform/ui/icons";
import { builtinMaterial, copyMaterialData, newMaterialData, type MaterialData } from "../../document/properties/material_value";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ColorPicker } from "../../platform/ui/dialog";
import { colorHex } from "../../io/widgets/color_model";
import { colorSwatch } from "../../io/widgets/color_swatch";
import { parseNumberText } from "../../io/widgets/number_input";
import { pickMaterial } from "../../io/widgets/material_dialog";
import { saveOrDiscardVeto } from "./save_or_discard";
import { ArrayInput, type ArrayCell, type ArrayColumn, type ArrayEdit } from "../../io/widgets/array_input";
import { ArrayValue, ParameterSet } from "../../document/properties/parameter_set";
import { FloatValue } from "../../document/properties/parameter_value";
import type { TextureCatalogue } from "../../io/widgets/texture_selector";
import { numberText } from "../units/number_text";
import { Formula } from "../../objects/framework/formula";
import { LABEL_NAMESPACE, labelKeys } from "../../objects/framework/label_keys";
import type { MaterialDefault, ParameterDeclaration } from "../../objects/framework/parameter_declaration";
import { ParameterView } from "../../objects/framework/parameter_view";
import type { ParametricObject } from "../../objects/framework/parametric_object";

/** Where the editor's writes go: the host applies them to the element as one undo step. */
export interface ParameterEditorHost {
  /** The element as it is now (it may be a new object after each write or an undo). */
  element(): ParametricObject;
  write(change: (element: ParametricObject) => void): void;
  /** The window's colour dialog for the colour rows and the material dialog's colour. */
  pickColor: ColorPicker | undefined;
  /** Array parameters a type's own editor lists (left out here). */
  ownArrays?: readonly string[];
}

/** The types with a generic row. */
function hasRow(declaration: ParameterDeclaration): boolean {
  switch (declaration.type) {
    case "b":
    case "i":
    case "f":
    case "s":
    case "enum":
    case "color":
    case "material":
    case "texture":
    case "section":
      return true;
    case "array":
      return declaration.item !== undefined;
    default:
      return false;
  }
}

const UNIT_SYMBOLS: Readonly<Record<string, string>> = { mm: "mm", cm: "cm", m: "m", deg: "°", rad: "rad", "km/h": "km/h", "m/s": "m/s" };

/** The shown factor and unit symbol of a number parameter. */
function display(declaration: ParameterDeclaration): { factor: number; unit: string; decimals: number } {
  if (declaration.type === "i") return { factor: 1, unit: "", decimals: 0 };
  if (declaration.role === "percent") return { factor: 100, unit: "%", decimals: 1 };
  const step = declaration.step;
  const decimals = step !== undefined && step > 0 && step < 1 ? Math.min(4, Math.ceil(-Math.log10(step) - 1e-9)) : declaration.unit === "scalar" ? 2 : 1;
  return { factor: 1, unit: UNIT_SYMBOLS[declaration.unit ?? ""] ?? "", decimals };
}

/**
 * The value a number field's text stands for, in the declared unit: a plain
 * number, else a formula over the element's "f" and "i" parameters (in their
 * declared units); undefined when it is neither or does not evaluate.
 */
export function enteredNumber(text: string, view: ParameterView, factor = 1): number | undefined {
  const plain = parseNumberText(text, undefined);
  if (plain !== undefined) return plain / factor;
  const formula = Formula.parse(text.trim());
  if (!(formula instanceof Formula)) return undefined;
  let unknown = false;
  const value = formula.evaluate(
    (name) => {
      const declaration = view.declaration(name);
      if (declaration?.type === "f") return view.float(name);
      if (declaration?.type === "i") return view.int(name);
      return undefined;
    },
    () => (unknown = true),
  );
  return unknown || !Number.isFinite(value) ? undefined : value / factor;
}

/** The stored material, else the declared default as data: a built-in material by id or a plain one. */
function materialData(view: ParameterView, declaration: ParameterDeclaration): MaterialData {
  const stored = view.parameters.get(declaration.name, "material");
  if (stored !== undefined) return copyMaterialData(stored);
  const fallback = declaration.defaultValue as MaterialDefault | undefined;
  if (typeof fallback === "string") return builtinMaterial(fallback) ?? newMaterialData();
  const data = newMaterialData();
  if (fallback !== undefined) Object.assign(data, { color: { ...fallback.color }, texture: fallback.texture, metalness: fallback.metalness, roughness: fallback.roughness, emission: fallback.emission ?? 0 });
  return data;
}

/**
 * Gives the focus to a row of a field list (or the list itself) after Enter
 * took a field's value: the edit commands that follow (Ctrl+Z) then go to the
 * editor, not to the field's own text history. The row becomes focusable for
 * this (not a tab stop).
 */
export function handFocusToRow(row: HTMLElement): void {
  row.tabIndex = -1;
  row.focus({ preventScroll: true });
}

/** One listed row: its name and how it shows the element's current value. */
interface Row {
  name: string;
  root: HTMLElement;
  /** Shows the element's value (unless the field holds the focus). */
  show(view: ParameterView): void;
}

export class ParameterEditor {
  readonly element: HTMLElement;
  private details = false;
  private rows: Row[] = [];
  /** The names listed now, to see whether the rows must be rebuilt. */
  private listed = "";

  constructor(private readonly host: ParameterEditorHost) {
    this.element = element("div", "parameter-editor");
    this.refresh();
  }

  /** Follows the element: rebuilds the rows when the listed parameters changed, else shows the current values. */
  refresh(): void {
    const target = this.host.element();
    const view = target.view();
    const declarations = this.shownDeclarations(target);
    const listed = `${target.kind}|${this.details}|${declarations.map((d) => d.name).join(",")}`;
    if (listed !== this.listed) this.build(target, declarations);
    for (const row of this.rows) row.show(view);
  }

  private shownDeclarations(target: ParametricObject): ParameterDeclaration[] {
    const own = this.host.ownArrays ?? [];
    return target.currentKind().declarations.filter((d) => hasRow(d) && !own.includes(d.name) && (this.details || d.details !== true) && target.isParameterShown(d.name));
  }

  private build(target: ParametricObject, declarations: readonly ParameterDeclaration[]): void {
    const typeName = target.descriptor.typeName;
    const focused = this.element.ownerDocument.activeElement;
    const focusedName = focused instanceof HTMLElement && this.element.contains(focused) ? focused.dataset.parameter : undefined;
    // The row and its field carry the same name: the focus goes back to the one that held it.
    const focusedRow = focused instanceof HTMLElement && focused.classList.contains("parameter-editor-row");
    this.rows = [];
    const kinds = target.descriptor.kinds;
    if (kinds.length > 1) this.rows.push(this.kindRow(typeName));
    for (const declaration of declarations) this.rows.push(this.row(typeName, declaration));
    const children: HTMLElement[] = this.rows.map((row) => row.root);
    if (target.currentKind().declarations.some((d) => d.details === true && hasRow(d))) children.push(this.detailsToggle());
    this.element.replaceChildren(...children);
    this.listed = `${target.kind}|${this.details}|${declarations.map((d) => d.name).join(",")}`;
    if (focusedName === undefined) return;
    if (focusedRow) this.focusRow(focusedName);
    else this.element.querySelector<HTMLElement>(`:not(.parameter-editor-row)[data-parameter="${CSS.escape(focusedName)}"]`)?.focus();
  }

  /** After Enter: the focus goes to the parameter's row, or to the editor when a rebuild left the row out. */
  private focusRow(name: string): void {
    handFocusToRow(this.element.querySelector<HTMLElement>(`.parameter-editor-row[data-parameter="${CSS.escape(name)}"]`) ?? this.element);
  }

  /** One edit through the host, then the rows follow the element. */
  private write(change: (element: ParametricObject) => void): void {
    this.host.write(change);
    this.refresh();
  }

  private detailsToggle(): HTMLElement {
    const row = element("label", "parameter-editor-details");
    const box = element("input", "");
    box.type = "checkbox";
    box.checked = this.details;
    box.addEventListener("change", () => {
      this.details = box.checked;
      this.refresh();
    });
    row.append(box, tr("parameter-editor/show-details", "Show details"));
    return row;
  }

  private labelled(typeName: string, declaration: ParameterDeclaration, control: HTMLElement, unit = ""): HTMLElement {
    const key = labelKeys.parameter(typeName, declaration.name);
    const root = element("label", "parameter-editor-row");
    root.dataset.parameter = declaration.name;
    const caption = element("span", "parameter-editor-label", tr(key, declaration.label));
    if (declaration.hint !== undefined) root.title = texts().lookup(LABEL_NAMESPACE, key, declaration.hint, "hint");
    control.dataset.parameter = declaration.name;
    root.append(caption, control);
    if (unit !== "") root.append(element("span", "parameter-editor-unit", unit));
    return root;
  }

  private kindRow(typeName: string): Row {
    const select = element("select", "parameter-editor-kind");
    select.dataset.parameter = "kind";
    for (const kind of this.host.element().descriptor.kinds) {
      const option = element("option", "", tr(labelKeys.kind(typeName, kind.id), kind.label));
      option.value = kind.id;
      select.append(option);
    }
    select.addEventListener("change", () => this.write((target) => target.setKind(select.value)));
    const root = element("label", "parameter-editor-row");
    root.append(element("span", "parameter-editor-label", tr(labelKeys.variant(typeName), "Variant")), select);
    // The current kind's icon beside the selector, for types whose kinds have icons.
    const icon = this.host.element().descriptor.kinds.some((kind) => kind.icon !== undefined) ? element("span", "parameter-editor-kind-icon") : undefined;
    if (icon !== undefined) root.append(icon);
    const show = () => {
      const kind = this.host.element().currentKind();
      select.value = kind.id;
      icon?.replaceChildren(...(kind.icon === undefined ? [] : [iconSvg(kind.icon, { width: 24, height: 24 })]));
    };
    return { name: "kind", root, show };
  }

  private row(typeName: string, declaration: ParameterDeclaration): Row {
    const name = declaration.name;
    const write = (change: (view: ParameterView) => void) => this.write((target) => change(target.view()));
    switch (declaration.type) {
      case "section": {
        const root = element("div", "parameter-editor-section", tr(labelKeys.parameter(typeName, name), declaration.label));
        return { name, root, show: () => {} };
      }
      case "b": {
        const box = element("input", "parameter-editor-check");
        box.type = "checkbox";
        box.addEventListener("change", () => write((view) => view.setBool(name, box.checked)));
        return { name, root: this.labelled(typeName, declaration, box), show: (view) => void (box.checked = view.bool(name)) };
      }
      case "enum": {
        const select = element("select", "parameter-editor-choice");
        for (const id of declaration.options ?? []) {
          const option = element("option", "", tr(labelKeys.option(typeName, name, id), id));
          option.value = id;
          select.append(option);
        }
        select.addEventListener("change", () => write((view) => view.setChoice(name, select.value)));
        return { name, root: this.labelled(typeName, declaration, select), show: (view) => void (select.value = view.choice(name)) };
      }
      case "s":
      case "texture": {
        const field = element("input", "parameter-editor-text");
        field.type = "text";
        field.spellcheck = false;
        const current = (view: ParameterView) => (declaration.type === "s" ? view.string(name) : view.texture(name));
        const commit = () => {
          if (field.value !== current(this.host.element().view())) write((view) => view.setString(name, field.value));
        };
        field.addEventListener("change", commit);
        field.addEventListener("keydown", (event) => {
          if (event.key !== "Enter") return;
          event.preventDefault();
          commit();
          this.focusRow(name);
        });
        const show = (view: ParameterView) => {
          if (field.ownerDocument.activeElement !== field) field.value = current(view);
        };
        return { name, root: this.labelled(typeName, declaration, field), show };
      }
      case "color":
        return this.colorRow(typeName, declaration, true, (view) => view.color(name), (view, color) => view.setColor(name, color));
      case "material":
        return this.materialRow(typeName, declaration);
      case "array":
        return this.arrayRow(typeName, declaration);
      default:
        return this.numberRow(typeName, declaration);
    }
  }

  /**
   * A swatch button that opens the window's colour dialog; OK writes the
   * chosen colour as one step. Without a colour dialog the swatch only shows
   * the colour.
   */
  private colorRow(
    typeName: string,
    declaration: ParameterDeclaration,
    allowTransparency: boolean,
    current: (view: ParameterView) => Rgba,
    store: (view: ParameterView, color: Rgba) => void,
  ): Row {
    const pick = this.host.pickColor;
    const label = tr(labelKeys.parameter(typeName, declaration.name), declaration.label);
    const swatch = pick === undefined ? element("span", "parameter-editor-color") : element("button", "parameter-editor-color");
    if (swatch instanceof HTMLButtonElement) {
      swatch.type = "button";
      swatch.title = tr("color-selector/choose", "Choose a color");
      swatch.addEventListener("click", (event) => {
        // The row is a label: its default would click the button a second time.
        event.preventDefault();
        void pick?.({ title: label, color: current(this.host.element().view()), allowTransparency }).then((chosen) => {
          if (chosen !== undefined) this.write((target) => store(target.view(), chosen));
        });
      });
    }
    const show = (view: ParameterView) => {
      const color = current(view);
      swatch.dataset.color = colorHex(color, true);
      swatch.replaceChildren(colorSwatch(color, "generic", 18));
    };
    return { name: declaration.name, root: this.labelled(typeName, declaration, swatch), show };
  }

  /** A swatch of the material's colour that opens the material dialog; OK writes the material as one step. */
  private materialRow(typeName: string, declaration: ParameterDeclaration): Row {
    const label = tr(labelKeys.parameter(typeName, declaration.name), declaration.label);
    const swatch = element("button", "parameter-editor-color parameter-editor-material");
    swatch.type = "button";
    swatch.title = tr("material-selector/choose", "Choose a material");
    swatch.addEventListener("click", (event) => {
      // The row is a label: its default would click the button a second time.
      event.preventDefault();
      const target = this.host.element();
      const manager = target.context?.data.get("textureManager") as Partial<TextureCatalogue> | undefined;
      const textures = manager?.textureIds !== undefined && manager.texturePicture !== undefined ? (manager as TextureCatalogue) : undefined;
      // The preview builds a copy of the element with the edited material; the element itself changes only on OK.
      const elementMesh = (material: MaterialData) => {
        const copy = target.clone() as ParametricObject;
        copy.view().setMaterial(declaration.name, material);
        return copy.ownMesh();
      };
      void pickMaterial({ title: label, material: materialData(target.view(), declaration), pickColor: this.host.pickColor, textures, guardChanges: saveOrDiscardVeto, elementMesh }).then((chosen) => {
        if (chosen !== undefined) this.write((edited) => edited.view().setMaterial(declaration.name, chosen));
      });
    });
    const show = (view: ParameterView) => {
      const data = materialData(view, declaration);
      swatch.dataset.color = colorHex(data.color, true);
      swatch.dataset.material = data.id ?? "";
      swatch.replaceChildren(colorSwatch(data.color, "generic", 18));
    };
    return { name: declaration.name, root: this.labelled(typeName, declaration, swatch), show };
  }

  /**
   * An array input over a number array (one column) or a record array (a
   * column per number, check box and choice field; detail fields only with
   * "Show details"). Adding, removing, moving, editing and replacing the list
   * are each one write.
   */
  private arrayRow(typeName: string, declaration: ParameterDeclaration): Row {
    const name = declaration.name;
    const item = declaration.item!;
    const fields = item.type === "record" ? item.declarations.filter((field) => RECORD_FIELD_TYPES.has(field.type) && (this.details || field.details !== true)) : [declaration];
    const key = (field: ParameterDeclaration) => (item.type === "record" ? `${name}.${field.name}` : name);
    const factors = fields.map((field) => display(field).factor);
    const columns: ArrayColumn[] = fields.map((field) => arrayColumn(field, typeName, key(field)));
    const input = new ArrayInput({
      columns,
      onEdit: (edit) =>
        this.write((target) => {
          // A list that stands for entries it does not store gets them first: the edit starts from what the table shows.
          target.descriptor.impliedEntries?.(target.view(), name);
          if (item.type === "record") editRecords(target.parameters, name, fields, factors, edit);
          else editNumbers(target.parameters, name, factors[0]!, item.type === "f" ? item.defaultValue : 0, edit);
        }),
      afterEnter: (row) => handFocusToRow(row),
    });
    const root = element("div", "parameter-editor-row parameter-editor-array");
    root.dataset.parameter = name;
    const caption = element("span", "parameter-editor-label", tr(labelKeys.parameter(typeName, name), declaration.label));
    if (declaration.hint !== undefined) root.title = texts().lookup(LABEL_NAMESPACE, labelKeys.parameter(typeName, name), declaration.hint, "hint");
    root.append(caption, input.element);
    const show = (stored: ParameterView) => {
      const view = withImpliedEntries(this.host.element(), stored, name);
      input.show(item.type === "record" ? recordEntries(view, name, fields, factors) : numberEntries(view.parameters, name, item.defaultValue).map((value) => [value * factors[0]!]));
    };
    return { name, root, show };
  }

  private numberRow(typeName: string, declaration: ParameterDeclaration): Row {
    const name = declaration.name;
    const { factor, unit, decimals } = display(declaration);
    const field = element("input", "parameter-editor-number");
    field.type = "text";
    field.spellcheck = false;
    const current = (view: ParameterView) => (declaration.type === "i" ? view.int(name) : view.float(name));
    const store = (value: number) =>
      this.write((target) => {
        const view = target.view();
        if (declaration.type === "i") view.setInt(name, value);
        else view.setFloat(name, value);
      });
    /** Takes the field's value; false when it is no number (the field is marked and keeps it). */
    const commit = (): boolean => {
      const view = this.host.element().view();
      const value = enteredNumber(field.value, view, factor);
      if (value === undefined || value === current(view)) {
        field.classList.toggle("invalid", value === undefined);
        if (value !== undefined) field.value = numberText(current(view) * factor, decimals);
        return value !== undefined;
      }
      field.classList.remove("invalid");
      store(value);
      return true;
    };
    field.addEventListener("change", commit);
    field.addEventListener("keydown", (event) => {
      if (event.key === "Enter") {
        event.preventDefault();
        if (commit()) this.focusRow(name);
      } else if (event.key === "ArrowUp" || event.key === "ArrowDown") {
        event.preventDefault();
        const view = this.host.element().view();
        const step = declaration.step ?? 1;
        store(current(view) + (event.key === "ArrowUp" ? step : -step));
      }
    });
    const show = (view: ParameterView) => {
      const { min, max } = view.bounds(name);
      field.title = boundsText(min, max, factor, decimals);
      if (field.ownerDocument.activeElement !== field || !field.classList.contains("invalid")) field.value = numberText(current(view) * factor, decimals);
    };
    return { name, root: this.labelled(typeName, declaration, field, unit), show };
  }
}

/** The record field types an array input shows as columns. */
const RECORD_FIELD_TYPES: ReadonlySet<string> = new Set(["f", "i", "b", "enum"]);

/** The column of a number, check box or choice field (numeric bounds only; a formula bound is the element's rule). */
function arrayColumn(field: ParameterDeclaration, typeName: string, key: string): ArrayColumn {
  const label = tr(labelKeys.parameter(typeName, key), field.label);
  if (field.type === "b") return { label, kind: "check" };
  if (field.type === "enum") return { label, kind: "choice", options: (field.options ?? []).map((id) => ({ id, text: tr(labelKeys.option(typeName, key, id), id) })) };
  const { factor, unit, decimals } = display(field);
  const bound = (value: unknown) => (typeof value === "number" ? value * factor : undefined);
  return { label, kind: "number", unit, decimals, ...optional("minimum", bound(field.min)), ...optional("maximum", bound(field.max)) };
}

function optional<K extends string>(key: K, value: number | undefined): Partial<Record<K, number>> {
  return value === undefined ? {} : ({ [key]: value } as Record<K, number>);
}

/** The view, or, when its type writes out entries the list stands for, a copy of it with them (the element is not changed). */
function withImpliedEntries(target: ParametricObject, view: ParameterView, name: string): ParameterView {
  const imply = target.descriptor.impliedEntries;
  if (imply === undefined) return view;
  const copy = new ParameterView(view.declarations, view.parameters.clone() as ParameterSet);
  imply(copy, name);
  return copy;
}

/** The numbers of a number array (an entry that is no number reads as the item default). */
function numberEntries(parameters: ParameterSet, name: string, fallback: number): number[] {
  const stored = parameters.valueElement(name);
  if (!(stored instanceof ArrayValue)) return [];
  return stored.entries.map((entry) => (entry instanceof FloatValue && Number.isFinite(entry.value) ? entry.value : fallback));
}

/** One value of a record field, stored or the field's default. */
function recordField(view: ParameterView, name: string, index: number, field: ParameterDeclaration): ArrayCell {
  const type = field.type === "enum" ? "s" : (field.type as "f" | "i" | "b");
  const stored = view.parameters.mapField(name, index, field.name, type);
  if (field.type === "enum") return typeof stored === "string" && field.options?.includes(stored) ? stored : (field.defaultValue as string);
  return stored ?? (field.defaultValue as ArrayCell);
}

function recordEntries(view: ParameterView, name: string, fields: readonly ParameterDeclaration[], factors: readonly number[]): ArrayCell[][] {
  return Array.from({ length: view.parameters.mapCount(name) }, (_, index) =>
    fields.map((field, c) => {
      const value = recordField(view, name, index, field);
      return typeof value === "number" ? value * factors[c]! : value;
    }),
  );
}

/** A shown cell value back in its field's stored form. */
function storedCell(field: ParameterDeclaration, value: ArrayCell, factor: number): { type: "f" | "i" | "b" | "s"; value: ArrayCell } {
  if (field.type === "b") return { type: "b", value };
  if (field.type === "enum") return { type: "s", value };
  return { type: field.type === "i" ? "i" : "f", value: (value as number) / factor };
}

/** An array input's edit applied to a record array. */
function editRecords(parameters: ParameterSet, name: string, fields: readonly ParameterDeclaration[], factors: readonly number[], edit: ArrayEdit): void {
  switch (edit.kind) {
    case "add":
      parameters.insertMap(name);
      return;
    case "remove":
      parameters.removeMap(name, edit.index);
      return;
    case "move":
      parameters.swapMaps(name, edit.from, edit.to);
      return;
    case "set": {
      const cell = storedCell(fields[edit.column]!, edit.value, factors[edit.column]!);
      parameters.setMapField(name, edit.index, fields[edit.column]!.name, cell.type, cell.value as never);
      return;
    }
    default: {
      const maps = edit.entries.map((entry) => {
        const map = new ParameterSet();
        map.type = "map";
        fields.forEach((field, c) => {
          const cell = storedCell(field, entry[c]!, factors[c]!);
          map.silentSet(field.name, cell.type, cell.value as never);
        });
        return map;
      });
      parameters.set(name, "array", maps);
    }
  }
}

/** An array input's edit applied to a number array (stored again whole). */
function editNumbers(parameters: ParameterSet, name: string, factor: number, fallback: number, edit: ArrayEdit): void {
  const values = numberEntries(parameters, name, fallback);
  switch (edit.kind) {
    case "add":
      values.push(fallback);
      break;
    case "remove":
      values.splice(edit.index, 1);
      break;
    case "move":
      if (values[edit.to] === undefined) return;
      [values[edit.from], values[edit.to]] = [values[edit.to]!, values[edit.from]!];
      break;
    case "set":
      values[edit.index] = (edit.value as number) / factor;
      break;
    default:
      values.splice(0, values.length, ...edit.entries.map((entry) => (entry[0] as number) / factor));
  }
  parameters.set(name, "array", values);
}

/** The field's tooltip: the bounds in force, in the shown unit. */
function boundsText(min: number | undefined, max: number | undefined, factor: number, decimals: number): string {
  const text = (value: number) => numberText(value * factor, decimals);
  if (min !== undefined && max !== undefined) return `${text(min)} … ${text(max)}`;
  if (min !== undefined) return `≥ ${text(min)}`;
  if (max !== undefined) return `≤ ${text(max)}`;
  return "";
}
