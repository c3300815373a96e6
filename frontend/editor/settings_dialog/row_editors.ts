// The row editors of the settings dialog, one per setting type: a label
// with its hint, the control and "Reset to default". Edits stay in the row
// until the dialog applies them: a changed value is written, a reset
// without a later change removes the stored value.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingOption, SettingsRegistry } from "../../platform/settings/settings_registry";
import { NumberInput } from "../../io/widgets/number_input";
import type { KeyboardManager } from "../commands/keyboard_manager";
import { sameShortcutValue, ShortcutEditor } from "../commands/shortcut_input";
import { TextField } from "../dialogs/text_field";
import { choiceTitle, settingHint, settingTitle } from "./setting_texts";

export interface RowEditor {
  readonly element: HTMLElement;
  /** Writes the row's edit into the registry (nothing when untouched). */
  apply(): void;
}

/** What a row's control offers: its element, its value's difference from the default, and the writes. */
interface Control {
  element: HTMLElement;
  differsFromDefault(): boolean;
  /** Shows the default again. */
  showDefault(): void;
  write(): void;
  remove(): void;
}

/** A factory of extra row editors: a control for the setting, or nothing to fall back to the built-in ones. */
export type RowEditorExtension = (option: SettingOption, settings: SettingsRegistry, keyboard: KeyboardManager | undefined) => ((changed: () => void) => Control) | undefined;

export const rowEditorExtensions: RowEditorExtension[] = [];

function select(entries: readonly [id: string, text: string][], value: string, changed: () => void): HTMLSelectElement {
  const element = document.createElement("select");
  for (const [id, text] of entries) {
    const option = document.createElement("option");
    option.value = id;
    option.textContent = text;
    element.append(option);
  }
  element.value = value;
  element.addEventListener("change", changed);
  return element;
}

function builtInControl(option: SettingOption, settings: SettingsRegistry, keyboard: KeyboardManager | undefined, changed: () => void): Control | undefined {
  const key = option.key;
  switch (option.type) {
    case "BOOLEAN": {
      const yes = tr("settings-dialog-ui/yes", "yes");
      const no = tr("settings-dialog-ui/no", "no");
      const fallback = `${tr("settings-dialog-ui/default", "default")} (${option.defaultValue ? yes : no})`;
      const raw = settings.getRawBoolean(key);
      const element = select([["undefined", fallback], ["true", yes], ["false", no]], raw === undefined ? "undefined" : String(raw), changed);
      return {
        element,
        differsFromDefault: () => element.value !== "undefined",
        showDefault: () => (element.value = "undefined"),
        write: () => settings.setBoolean(key, element.value === "undefined" ? undefined : element.value === "true"),
        remove: () => settings.setBoolean(key, undefined),
      };
    }
    case "STRING": {
      const field = new TextField({ value: settings.getString(key), onInput: changed });
      return {
        element: field.element,
        differsFromDefault: () => field.value !== option.defaultValue,
        showDefault: () => (field.value = String(option.defaultValue)),
        write: () => settings.setString(key, field.value),
        remove: () => settings.setString(key, undefined),
      };
    }
    case "SINGLESELECT": {
      const element = select(option.choices.map((choice) => [choice.id, choiceTitle(option, choice.id, choice.title)]), settings.getSingleSelect(key), changed);
      return {
        element,
        differsFromDefault: () => element.value !== option.defaultValue,
        showDefault: () => (element.value = String(option.defaultValue)),
        write: () => settings.setSingleSelect(key, element.value),
        remove: () => settings.setSingleSelect(key, undefined),
      };
    }
    case "INTEGER":
    case "FLOAT": {
      const integer = option.type === "INTEGER";
      const input = new NumberInput({
        value: integer ? settings.getInteger(key) : settings.getFloat(key),
        decimals: integer ? 0 : 2,
        ...(option.minimum === undefined ? {} : { minimum: option.minimum }),
        ...(option.maximum === undefined ? {} : { maximum: option.maximum }),
        ...(!integer && option.unit !== undefined ? { unit: option.unit } : {}),
        onChange: changed,
      });
      return {
        element: input.element,
        differsFromDefault: () => input.value !== option.defaultValue,
        showDefault: () => input.set(option.defaultValue as number),
        write: () => (integer ? settings.setInteger(key, input.value) : settings.setFloat(key, input.value)),
        remove: () => (integer ? settings.setInteger(key, undefined) : settings.setFloat(key, undefined)),
      };
    }
    case "COMMANDSHORTCUTS": {
      const command = keyboard?.commandOfSetting(key);
      if (command === undefined || keyboard === undefined) return undefined;
      const host = document.createElement("span");
      const defaults = option.defaultValue as string[];
      let editor = new ShortcutEditor(command, keyboard, settings, changed);
      host.append(editor.element);
      return {
        element: host,
        differsFromDefault: () => !sameShortcutValue(editor.value(), defaults),
        showDefault: () => {
          // A fresh row on the defaults: the editor reads its keys from the registry.
          const stored = settings.valuesOfScope(option.scope)[key] as string[] | undefined;
          settings.setCommandShortcuts(key, undefined);
          editor = new ShortcutEditor(command, keyboard, settings, changed);
          settings.setCommandShortcuts(key, stored);
          host.replaceChildren(editor.element);
        },
        write: () => settings.setCommandShortcuts(key, editor.value()),
        remove: () => settings.setCommandShortcuts(key, undefined),
      };
    }
    default:
      return undefined;
  }
}

/** Whether the dialog can show the setting: an extension or a built-in editor takes it. */
export function hasRowEditor(option: SettingOption, settings: SettingsRegistry, keyboard: KeyboardManager | undefined): boolean {
  for (const extension of rowEditorExtensions) {
    try {
      if (extension(option, settings, keyboard)) return true;
    } catch {
      // A failing extension is passed over.
    }
  }
  if (option.type === "COMMANDSHORTCUTS") {
    const command = keyboard?.commandOfSetting(option.key);
    return command !== undefined && keyboard!.offered(command);
  }
  return ["BOOLEAN", "STRING", "SINGLESELECT", "INTEGER", "FLOAT"].includes(option.type);
}

/** The row of one setting, or undefined when no editor takes it. */
export function createRowEditor(option: SettingOption, settings: SettingsRegistry, keyboard: KeyboardManager | undefined): RowEditor | undefined {
  let changedFlag = false;
  let resetRequested = false;
  const refresh = () => {
    const modified = control.differsFromDefault();
    row.classList.toggle("setting-modified", modified);
    reset.hidden = !modified;
  };
  const changed = () => {
    changedFlag = true;
    refresh();
  };
  let found: Control | undefined;
  for (const extension of rowEditorExtensions) {
    try {
      found = extension(option, settings, keyboard)?.(changed);
    } catch {
      found = undefined;
    }
    if (found !== undefined) break;
  }
  found ??= builtInControl(option, settings, keyboard, changed);
  if (found === undefined) return undefined;
  const control = found;

  const row = document.createElement("div");
  row.className = `setting-row setting-${option.type.toLowerCase()}`;
  row.dataset.setting = option.key;
  const label = document.createElement("label");
  label.id = `settings-label-${option.key}`;
  label.className = "setting-label";
  label.textContent = settingTitle(option);
  const hint = settingHint(option);
  if (hint !== "") {
    const info = document.createElement("span");
    info.className = "setting-info";
    info.textContent = "ⓘ";
    info.title = hint;
    label.append(" ", info);
  }
  control.element.classList.add("setting-control");
  control.element.setAttribute("aria-labelledby", label.id);
  const reset = document.createElement("button");
  reset.type = "button";
  reset.className = "reset-default";
  reset.textContent = tr("settings-dialog-ui/reset-default", "Reset to default");
  reset.addEventListener("click", () => {
    control.showDefault();
    changedFlag = false;
    resetRequested = true;
    refresh();
  });
  row.append(label, control.element, reset);
  refresh();
  return {
    element: row,
    apply: () => {
      if (changedFlag) control.write();
      else if (resetRequested) control.remove();
    },
  };
}
