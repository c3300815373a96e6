// The dialog "Add New Rail": id, rail type, switch type (for switches only)
// and the numbers the type uses; OK only with an id that is given and new.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import type { ModuleRecord } from "../../track/library/module_record";
import { railFields } from "./module_editor_model";
import { NEW_RAIL_KINDS, NEW_SWITCH_TYPES, newRailIdProblem, type NewRailSpec } from "./new_rail";

const PREFIX = "module-editor";
const t = (key: string, fallback: string) => tr(`${PREFIX}/${key}`, fallback);

const SWITCH_TYPE_TEXTS: Record<NewRailSpec["switchType"], [string, string]> = {
  left: ["switch-left", "left"],
  right: ["switch-right", "right"],
  three_way: ["switch-three-way", "three-way"],
};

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

/** Asks for the new rail; undefined when cancelled. */
export async function askNewRail(module: Pick<ModuleRecord, "rails">): Promise<NewRailSpec | undefined> {
  const form = document.createElement("div");
  form.className = "module-editor-number-dialog new-rail-dialog";
  const id = document.createElement("input");
  const problem = document.createElement("p");
  problem.className = "new-rail-problem";
  const kind = document.createElement("select");
  for (const name of NEW_RAIL_KINDS) kind.add(new Option(name, name));
  const switchType = document.createElement("select");
  for (const name of NEW_SWITCH_TYPES) switchType.add(new Option(tr(`${PREFIX}/${SWITCH_TYPE_TEXTS[name][0]}`, SWITCH_TYPE_TEXTS[name][1]), name));
  const length = numberInput(100, 0);
  const radius = numberInput(360, 0);
  const angle = numberInput(30, -360, 360);
  const remark = document.createElement("input");
  row(form, "new-rail-id", t("id", "ID:"), id);
  form.append(problem);
  row(form, "new-rail-kind", t("rail-type", "Rail Type:"), kind);
  const switchRow = row(form, "new-rail-switch-type", t("switch-type", "Switch Type:"), switchType);
  const lengthRow = row(form, "new-rail-length", t("length", "Length:"), length);
  const radiusRow = row(form, "new-rail-radius", t("radius", "Radius:"), radius);
  const angleRow = row(form, "new-rail-angle", t("angle", "Angle:"), angle);
  row(form, "new-rail-remark", t("remark", "Remark:"), remark);
  let enableOk: (enabled: boolean) => void = () => undefined;
  const update = () => {
    const isSwitch = kind.value === "switch";
    const fields = railFields(kind.value as NewRailSpec["kind"]);
    switchRow.hidden = !isSwitch;
    lengthRow.hidden = !(fields.length || isSwitch || kind.value === "flex");
    radiusRow.hidden = !(fields.radius || isSwitch);
    angleRow.hidden = !(fields.angle || isSwitch);
    const reason = newRailIdProblem(id.value, module);
    problem.textContent = reason === "required" ? t("id-required", "ID is required") : reason === "used" ? t("id-used", "ID is already used") : "";
    const numbers = [length, radius, angle].every((input) => Number.isFinite(Number(input.value)) && input.value.trim() !== "");
    enableOk(reason === "" && numbers);
  };
  for (const control of [id, kind, length, radius, angle]) for (const event of ["input", "change"]) control.addEventListener(event, update);
  const result = await openDialog(t("add-new-rail", "Add New Rail"), form, ["CLOSE", "OK"], {
    okEnabler: (enable) => (enableOk = enable),
    onOpen: () => {
      update();
      id.focus();
    },
  });
  if (result !== "OK") return undefined;
  return {
    id: id.value.trim(),
    kind: kind.value as NewRailSpec["kind"],
    switchType: switchType.value as NewRailSpec["switchType"],
    length: Number(length.value),
    radius: Number(radius.value),
    angle: Number(angle.value),
    remark: remark.value,
  };
}
