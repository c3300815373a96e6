// The dialog "Add New Rail": id, rail type, switch or special type (for
// those kinds only) and the numbers the type uses, a turntable's radius and
// diameter (and outer radius and diameter) kept consistent; OK only with an id
// that is given and new and numbers the shape can be drawn from.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { ModuleRecord } from "../../track/library/module_record";
import { railFields } from "./module_editor_model";
import { newRailIdProblem, type NewRailSpec } from "./new_rail";
import { NEW_RAIL_KINDS, NEW_SPECIAL_TYPES, NEW_SWITCH_TYPES, shapeProblem } from "./new_rail_shapes";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

const SWITCH_TYPE_TEXTS: Record<NewRailSpec["switchType"], [string, string]> = {
  left: ["switch-left", "left"],
  right: ["switch-right", "right"],
  three_way: ["switch-three-way", "three-way"],
  curved_left: ["switch-curved-left", "curved left"],
  curved_right: ["switch-curved-right", "curved right"],
  symmetric: ["switch-symmetric", "symmetric"],
};

const SPECIAL_TYPE_TEXTS: Record<NewRailSpec["specialType"], [string, string]> = {
  turntable: ["special-turntable", "turntable"],
  turntable_adapter: ["special-turntable-adapter", "turntable adapter"],
  bumper_block: ["special-buffer-stop", "buffer stop"],
  transfer_table: ["special-transfer-table", "transfer table"],
};

/** A turntable's ports unless asked otherwise. */
const DEFAULT_PORTS = 24;

function row(form: HTMLElement, className: string, label: string, control: HTMLElement): HTMLLabelElement {
  const caption = document.createElement("label");
  caption.className = className;
  caption.append(label, control);
  form.append(caption);
  return caption;
}

function numberInput(value: number, min?: number, max?: number): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "number";
  input.step = "any";
  input.value = String(value);
  if (min !== undefined) input.min = String(min);
  if (max !== undefined) input.max = String(max);
  return input;
}

/** A number field and its twice-as-large twin (radius and diameter), each following the other. */
function radiusAndDiameter(value: number): [HTMLInputElement, HTMLInputElement] {
  const radius = numberInput(value, 0);
  const diameter = numberInput(2 * value, 0);
  radius.addEventListener("input", () => (diameter.value = String(2 * Number(radius.value))));
  diameter.addEventListener("input", () => (radius.value = String(Number(diameter.value) / 2)));
  return [radius, diameter];
}

function choice<T extends string>(names: readonly T[], texts: Record<T, [string, string]>): HTMLSelectElement {
  const select = document.createElement("select");
  for (const name of names) select.add(new Option(t(texts[name][0], texts[name][1]), name));
  return select;
}

/** Asks for the new rail; undefined when cancelled. */
export async function askNewRail(module: Pick<ModuleRecord, "rails">): Promise<NewRailSpec | undefined> {
  const form = document.createElement("div");
  form.className = "module-editor-number-dialog new-rail-dialog";
  const id = document.createElement("input");
  const problem = document.createElement("p");
  problem.className = "new-rail-problem";
  const kind = document.createElement("select");
  for (const name of NEW_RAIL_KINDS) kind.add(new Option(name, name));
  const switchType = choice(NEW_SWITCH_TYPES, SWITCH_TYPE_TEXTS);
  const specialType = choice(NEW_SPECIAL_TYPES, SPECIAL_TYPE_TEXTS);
  const length = numberInput(100, 0);
  const [radius, diameter] = radiusAndDiameter(360);
  const [outerRadius, outerDiameter] = radiusAndDiameter(540);
  const angle = numberInput(30, -360, 360);
  const connectorCount = numberInput(DEFAULT_PORTS, 2);
  connectorCount.step = "2";
  const remark = document.createElement("input");
  row(form, "new-rail-id", t("id", "ID:"), id);
  form.append(problem);
  row(form, "new-rail-kind", t("rail-type", "Rail Type:"), kind);
  const switchRow = row(form, "new-rail-switch-type", t("switch-type", "Switch Type:"), switchType);
  const specialRow = row(form, "new-rail-special-type", t("special-type", "Special Element Type:"), specialType);
  const lengthRow = row(form, "new-rail-length", t("length", "Length:"), length);
  const radiusRow = row(form, "new-rail-radius", t("radius", "Radius:"), radius);
  const diameterRow = row(form, "new-rail-diameter", t("diameter", "Diameter:"), diameter);
  const outerRadiusRow = row(form, "new-rail-outer-radius", t("outer-radius", "Outer Radius:"), outerRadius);
  const outerDiameterRow = row(form, "new-rail-outer-diameter", t("outer-diameter", "Outer Diameter:"), outerDiameter);
  const angleRow = row(form, "new-rail-angle", t("angle", "Angle:"), angle);
  const connectorRow = row(form, "new-rail-connectors", t("connector-count", "Number of Connectors:"), connectorCount);
  row(form, "new-rail-remark", t("remark", "Remark:"), remark);
  // The pit's outer edge stays at 1.5 × the radius until it is given.
  let outerGiven = false;
  for (const input of [outerRadius, outerDiameter]) input.addEventListener("input", () => (outerGiven = true));
  const followRadius = () => {
    if (outerGiven) return;
    outerRadius.value = String(1.5 * Number(radius.value));
    outerDiameter.value = String(3 * Number(radius.value));
  };
  for (const input of [radius, diameter]) input.addEventListener("input", followRadius);
  const spec = (): NewRailSpec => ({
    id: id.value.trim(),
    kind: kind.value as NewRailSpec["kind"],
    switchType: switchType.value as NewRailSpec["switchType"],
    specialType: specialType.value as NewRailSpec["specialType"],
    length: Number(length.value),
    radius: Number(radius.value),
    angle: Number(angle.value),
    outerRadius: Number(outerRadius.value),
    connectorCount: Number(connectorCount.value),
    remark: remark.value,
  });
  let enableOk: (enabled: boolean) => void = () => undefined;
  const update = () => {
    const asked = spec();
    const isSwitch = asked.kind === "switch";
    const turntable = asked.kind === "special" && asked.specialType === "turntable";
    const fields = railFields(asked.kind);
    const straightSwitch = isSwitch && !["curved_left", "curved_right", "symmetric"].includes(asked.switchType);
    switchRow.hidden = !isSwitch;
    specialRow.hidden = asked.kind !== "special";
    lengthRow.hidden = !(fields.length || straightSwitch || asked.kind === "flex");
    radiusRow.hidden = !(fields.radius || isSwitch || turntable);
    angleRow.hidden = !(fields.angle || isSwitch);
    for (const turntableRow of [diameterRow, outerRadiusRow, outerDiameterRow, connectorRow]) turntableRow.hidden = !turntable;
    const idReason = newRailIdProblem(id.value, module);
    const visible = [length, radius, diameter, outerRadius, outerDiameter, angle, connectorCount].filter((input) => !input.closest("label")!.hidden);
    const numbers = visible.every((input) => Number.isFinite(Number(input.value)) && input.value.trim() !== "");
    const shapeReason = numbers ? shapeProblem(asked) : "";
    problem.textContent =
      idReason === "required"
        ? t("id-required", "ID is required")
        : idReason === "used"
          ? t("id-used", "ID is already used")
          : shapeReason === "crossswitch-angle"
            ? t("crossswitch-angle", "A crossing switch needs an angle between 0° and 180°")
            : shapeReason === "turntable-radius"
              ? t("turntable-radius", "A turntable needs a radius above 0 and an outer radius no smaller than it")
              : "";
    enableOk(idReason === "" && numbers && shapeReason === "");
  };
  for (const control of [id, kind, switchType, specialType, length, radius, diameter, outerRadius, outerDiameter, angle, connectorCount]) {
    for (const event of ["input", "change"]) control.addEventListener(event, update);
  }
  const result = await openDialog(t("add-new-rail", "Add New Rail"), form, ["CLOSE", "OK"], {
    okEnabler: (enable) => (enableOk = enable),
    onOpen: () => {
      update();
      id.focus();
    },
  });
  return result === "OK" ? spec() : undefined;
}
