// "Display Settings" (command "showDisplayOverrides"): the page's rail display
// overrides over every placed track piece. The preset bar at the top (the
// built-in "No overrides", "Print", "Animation" and the user's presets, kept
// in the collection "display-overrides"), then the form; every change applies at once and the plan is drawn
// again. OK keeps the overrides and stores them as "@last" of the collection
// "display-overrides"; Close puts back those from before the dialog.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { manualHeaderIcon, openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { RailDisplay } from "../../track/drawing/display_bits";
import { railDisplayForm, type FormSection } from "./rail_display_form";
import { RAIL_DISPLAY_MANUAL_PAGE } from "./rail_display_dialog";
import { railDisplayJson, readRailDisplay } from "./rail_display_record";
import { PresetBar } from "../../io/widgets/preset_bar";
import { fileStorePresetStorage, PresetStore, type Preset } from "../../io/widgets/preset_store";
import { DISPLAY_OVERRIDES_COLLECTION, LAST_OVERRIDES_RECORD, writeRecord } from "./rail_display_store";

export const DISPLAY_OVERRIDES_NAMESPACE = "display-override-settings-dialog";

/** The built-in presets. */
export function builtInPresets(): Preset<RailDisplay>[] {
  return [
    { id: "none", name: tr("preset-none", "No overrides", "display-override-settings-dialog"), value: {} },
    {
      id: "print",
      name: tr("preset-print", "Print", "display-override-settings-dialog"),
      value: { centerLine: true, separatorLines: true, markings: true, trackLines: false, beddingLines: false, bedding: false, connectionLines: false, sleepers: false, showElementName: "short" },
    },
    {
      id: "animation",
      name: tr("preset-animation", "Animation", "display-override-settings-dialog"),
      value: { real3d: true, railRusty: true, railTopRusty: false, markings: false, showElementName: "none" },
    },
  ];
}

const sameRecord = (a: RailDisplay, b: RailDisplay) => JSON.stringify(railDisplayJson(a)) === JSON.stringify(railDisplayJson(b));

function overrideSections(): FormSection[] {
  const unchanged = tr("leave-unchanged", "leave unchanged", "display-override-settings-dialog");
  return [
    {
      id: "rendering",
      title: tr("rendering", "Rendering", "display-override-settings-dialog"),
      rows: [
        { kind: "flag", key: "real3d", label: tr("real3d", "3D", "display-override-settings-dialog") },
        { kind: "flag", key: "railRusty", label: tr("rusty-rails", "Rusty rails", "display-override-settings-dialog") },
        { kind: "flag", key: "railTopRusty", label: tr("rusty-running-surface", "Rusty running surface", "display-override-settings-dialog") },
      ],
    },
    {
      id: "lines",
      title: tr("lines", "Lines", "display-override-settings-dialog"),
      rows: [
        { kind: "flag", key: "centerLine", label: tr("center-line", "Center Line", "display-override-settings-dialog"), color: "color" },
        { kind: "flag", key: "trackLines", label: tr("track-lines", "Track Lines", "display-override-settings-dialog") },
        { kind: "flag", key: "beddingLines", label: tr("bedding-lines", "Bedding Lines", "display-override-settings-dialog") },
        { kind: "flag", key: "separatorLines", label: tr("separators", "Separators", "display-override-settings-dialog") },
        { kind: "flag", key: "connectionLines", label: tr("connections", "Connections", "display-override-settings-dialog") },
        { kind: "number", key: "lineWidth", label: tr("line-width", "Line width", "display-override-settings-dialog"), minimum: 0, step: 0.1, read: (value) => value },
        {
          kind: "choice",
          key: "lineStyle",
          label: tr("line-style", "Line style", "display-override-settings-dialog"),
          choices: [
            ["", unchanged],
            ["solid", tr("solid", "solid", "display-override-settings-dialog")],
            ["dashed", tr("dashed", "dashed", "display-override-settings-dialog")],
            ["dotted", tr("dotted", "dotted", "display-override-settings-dialog")],
          ],
        },
      ],
    },
    {
      id: "filling",
      title: tr("filling", "Filling", "display-override-settings-dialog"),
      rows: [
        { kind: "flag", key: "bedding", label: tr("bedding", "Bedding", "display-override-settings-dialog"), color: "beddingColor" },
        { kind: "flag", key: "sleepers", label: tr("sleepers", "Sleepers", "display-override-settings-dialog"), color: "sleeperColor" },
        { kind: "flag", key: "markings", label: tr("markings", "Markings", "display-override-settings-dialog") },
      ],
    },
    {
      id: "text",
      title: tr("text", "Text", "display-override-settings-dialog"),
      rows: [
        {
          kind: "choice",
          key: "showElementName",
          label: tr("rail-names", "Rail Names", "display-override-settings-dialog"),
          choices: [
            ["", unchanged],
            ["none", tr("name-none", "none", "display-override-settings-dialog")],
            ["short", tr("name-short", "short", "display-override-settings-dialog")],
            ["long", tr("name-long", "long", "display-override-settings-dialog")],
          ],
        },
        { kind: "flag", key: "textHorizontal", label: tr("horizontal-text", "Horizontal Text", "display-override-settings-dialog") },
        // A set height of 0 stands for the default height and shows as 30.
        { kind: "number", key: "textHeight", label: tr("text-height", "Text height", "display-override-settings-dialog"), minimum: 0.001, step: 1, read: Math.floor, shown: (value) => (value === 0 ? 30 : value) },
      ],
    },
  ];
}

/** What the dialog works on: the page's overrides and where "@last" is kept. */
export interface DisplayOverridesTarget {
  get(): RailDisplay;
  set(overrides: RailDisplay): void;
  store: FileStore;
  settings: SettingsRegistry;
  saveSettings?: () => void;
  log?: (message: string, error: unknown) => void;
}

/** The user's presets of the collection; when they cannot be read the dialog works on an empty list whose saving fails with the same error. */
async function openUserPresets(target: DisplayOverridesTarget, log: (message: string, error: unknown) => void): Promise<PresetStore<RailDisplay>> {
  const options = { readValue: readRailDisplay, writeValue: railDisplayJson, log };
  try {
    return await PresetStore.open(fileStorePresetStorage(target.store), DISPLAY_OVERRIDES_COLLECTION, options);
  } catch (error) {
    log("Failed to read the display presets", error);
    const refused = { read: async () => undefined, write: async () => Promise.reject(error) };
    return PresetStore.open(refused, DISPLAY_OVERRIDES_COLLECTION, options);
  }
}

/** Opens "Display Settings" over the page's overrides. */
export async function showDisplayOverrides(target: DisplayOverridesTarget): Promise<void> {
  const before = target.get();
  const log = target.log ?? ((m, e) => console.warn(m, e));
  const store = await openUserPresets(target, log);
  const form = railDisplayForm({
    start: before,
    sections: overrideSections(),
    flagTexts: [
      tr("if-enabled-in-plan", "if enabled in plan", "display-override-settings-dialog"),
      tr("always", "always", "display-override-settings-dialog"),
      tr("never", "never", "display-override-settings-dialog"),
    ],
    settings: target.settings,
    ...(target.saveSettings ? { saveSettings: target.saveSettings } : {}),
    onChange: (values) => {
      target.set(values);
      presets.show();
    },
  });
  const presets = new PresetBar({
    builtIns: builtInPresets(),
    store,
    start: before,
    same: sameRecord,
    current: () => form.value(),
    apply: (value) => {
      form.show(value);
      target.set(value);
    },
    log,
  });
  presets.choice.classList.add("display-presets");
  const content = element("div", "display-overrides-dialog");
  content.append(presets.element, form.element);
  const result = await openDialog(tr("title", "Display Settings", "display-override-settings-dialog"), content, ["CLOSE", "OK"], { headerIcons: [manualHeaderIcon(RAIL_DISPLAY_MANUAL_PAGE)] });
  if (result !== "OK") {
    target.set(before);
    return;
  }
  const kept = form.value();
  target.set(kept);
  try {
    await writeRecord(target.store, LAST_OVERRIDES_RECORD, kept);
  } catch (error) {
    log("Failed to store the display overrides", error);
  }
}
