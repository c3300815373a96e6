// "Plan Properties": the plan's scale (a named scale or "Custom" 1:N), the
// plan-wide settings registered with the plan setting registry (the smallest
// curve radius among them), the annotation size factor, the background
// colour, the author, the licence of the plan's content (all rights reserved
// or one of three Creative Commons licences, with a link to its text) and the
// description (rich text with its toolbar). OK answers the edited values;
// writing them into a copy of the plan's properties is one step of the plan's
// history.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { StyledRun } from "../../document/properties/rich_text_runs";
import { NumberInput } from "../../io/widgets/number_input";
import { ColorButton } from "../../io/widgets/color_button";
import type { ColorDialogSettings } from "../../io/widgets/color_dialog";
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { CUSTOM_SCALE, SCALE_PRESETS, scalePresetOf } from "../../io/widgets/scale_presets";
import { planContentLicense, type ContentLicense } from "../../document/plan/content_license";
import { descriptionField, licenseChoice } from "../dialogs/plan_text_fields";
import { Properties } from "../../document/plan/properties";
import { storedSetting, type PlanSettingRegistry, type PlanSettingValue } from "./plan_settings";

export const MIN_ANNOTATION_SCALE = 0.01;
const MAX_SCALE_RATIO = 10_000;
/** The description box: millimetres of its text layout, and CSS pixels per millimetre. */
const DESCRIPTION_BOX = { width: 120, height: 45, scale: 4 };

export interface PlanPropertyValues {
  /** N of the model scale 1:N. */
  scale: number;
  /** The registered plan settings by name; none while the plan keeps a setting's default. */
  settings: ReadonlyMap<string, PlanSettingValue | undefined>;
  annotationScale: number;
  backgroundColor: Rgba;
  author: string;
  /** None: all rights reserved. */
  license: ContentLicense | undefined;
  description: StyledRun[];
}

/** The values the dialog starts with; a setting the plan does not store stays at its default. */
export function planPropertyValues(properties: Properties, registry: PlanSettingRegistry): PlanPropertyValues {
  return {
    scale: properties.scale(),
    settings: new Map(registry.settings.map((setting) => [setting.name, storedSetting(properties, setting)])),
    annotationScale: properties.annotationScale(),
    backgroundColor: properties.backgroundColor(),
    author: properties.author(),
    license: planContentLicense(properties),
    description: properties.description(),
  };
}

/** Writes the values into (a copy of) the plan's properties. */
export function writePlanPropertyValues(properties: Properties, values: PlanPropertyValues, registry: PlanSettingRegistry): void {
  properties.set("scale", "f", values.scale);
  registry.write(properties, values.settings);
  properties.set("annotationScale", "f", Math.max(MIN_ANNOTATION_SCALE, values.annotationScale));
  properties.set("backgroundColor", "color", values.backgroundColor);
  properties.set("author", "s", values.author);
  properties.set("license", "s", values.license ?? "");
  properties.set("description", "text", values.description);
}

function option(text: string, value: string): HTMLOptionElement {
  const out = document.createElement("option");
  out.value = value;
  out.textContent = text;
  return out;
}

function labelled(key: string, english: string, control: HTMLElement, hint?: { key: string; text: string }): HTMLElement {
  const row = element("label", "plan-properties-row");
  row.append(element("span", "plan-properties-label", tr(key, english)), control);
  if (hint !== undefined) row.title = tr(hint.key, hint.text);
  return row;
}

/** Opens the dialog; answers the edited values on OK, else nothing. */
export async function showPlanPropertiesDialog(start: PlanPropertyValues, registry: PlanSettingRegistry, colorSettings: ColorDialogSettings): Promise<PlanPropertyValues | undefined> {
  const content = element("div", "plan-properties-dialog");
  const draftAt = (scale: number) => {
    const draft = new Properties();
    draft.set("scale", "f", scale);
    return draft;
  };
  const settingRows = registry.settings.map((setting) => ({ setting, row: setting.row(start.settings.get(setting.name), draftAt(start.scale)) }));
  const followScale = (scale: number) => {
    const draft = draftAt(scale);
    for (const { row } of settingRows) row.follow(draft);
  };

  const scaleSelect = document.createElement("select");
  scaleSelect.className = "plan-properties-scale";
  for (const preset of SCALE_PRESETS) {
    const entry = option(preset.name, preset.id);
    if (preset.hint !== undefined) entry.title = tr(`plan-properties/scale-hint-${preset.id}`, preset.hint);
    scaleSelect.append(entry);
  }
  scaleSelect.append(option(tr("plan-properties/scale-custom", "Custom"), CUSTOM_SCALE));
  const ratio = new NumberInput({
    value: start.scale,
    minimum: 1,
    maximum: MAX_SCALE_RATIO,
    decimals: 1,
    onChange: (value) => {
      scaleSelect.value = scalePresetOf(value);
      followScale(value);
    },
  });
  ratio.input.classList.add("plan-properties-ratio");
  scaleSelect.value = scalePresetOf(start.scale);
  scaleSelect.addEventListener("change", () => {
    const preset = SCALE_PRESETS.find((entry) => entry.id === scaleSelect.value);
    if (preset === undefined) {
      ratio.input.focus();
      return;
    }
    ratio.set(preset.ratio);
    followScale(preset.ratio);
  });
  const scaleControls = element("span", "plan-properties-scale-controls");
  scaleControls.append(scaleSelect, element("span", "plan-properties-ratio-prefix", "1 :"), ratio.element);

  const annotation = new NumberInput({ value: start.annotationScale, minimum: MIN_ANNOTATION_SCALE, decimals: 2, step: 0.1 });
  annotation.input.classList.add("plan-properties-annotation");
  const background = new ColorButton({ color: { ...start.backgroundColor, a: 1 }, ...colorSettings, hint: tr("plan-properties/background-color", "Background color") });
  background.element.classList.add("plan-properties-background");
  const text = (className: string, value: string) => {
    const input = document.createElement("input");
    input.type = "text";
    input.className = className;
    input.value = value;
    return input;
  };
  const author = text("plan-properties-author", start.author);
  const license = licenseChoice("plan-properties", start.license, true);
  const { element: description, box } = descriptionField("plan-properties-description", start.description, DESCRIPTION_BOX, colorSettings);

  content.append(
    labelled("plan-properties/scale", "Scale", scaleControls),
    ...settingRows.map(({ setting, row }) => labelled(setting.label.key, setting.label.text, row.control, setting.hint)),
    labelled("plan-properties/annotation-scale", "Annotation size factor", annotation.element),
    labelled("plan-properties/background-color", "Background color", background.element),
    labelled("plan-properties/author", "Author", author),
    labelled("plan-properties/license", "License", license.element),
    element("div", "plan-properties-label", tr("plan-properties/description", "Description")),
    description,
  );
  const result = await openDialog(tr("plan-properties/title", "Plan Properties"), content, ["CLOSE", "OK"], { titleKey: "plan-properties/title" });
  const edited = box.controller.text.toStyledRuns();
  box.destroy();
  if (result !== "OK") return undefined;
  return {
    scale: ratio.value,
    settings: new Map(settingRows.map(({ setting, row }) => [setting.name, row.value()])),
    annotationScale: annotation.value,
    backgroundColor: background.color ?? start.backgroundColor,
    author: author.value,
    license: license.value(),
    description: edited,
  };
}
