// The settings dialog: every listed setting in collapsible group sections
// with a tree of the groups, a search field, the advanced and changed-only
// filters, import, export and reset, and a second tab for the keyboard
// shortcuts. Edits stay in the rows until "OK" applies them.
import { tr } from "../../platform/i18n/page_translator";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { Checkbox } from "../../platform/ui/controls";
import { closeTopDialog, manualHeaderIcon, openDialog, type DialogResult } from "../../platform/ui/dialog";
import { confirmDialog } from "../../platform/ui/message_dialogs";
import { TreeView, type TreeEntry } from "../../platform/ui/tree_view";
import { CollapsibleSection } from "../../io/widgets/collapsible_section";
import { TabView } from "../../io/widgets/tab_view";
import type { KeyboardManager } from "../commands/keyboard_manager";
import { resetAllShortcuts } from "../commands/shortcut_settings";
import { createRowEditor, hasRowEditor, type RowEditor } from "./row_editors";
import { listedSettings, shownGroups, type SettingsTab, type ShownGroup } from "./setting_listing";
import { applySettingsImport, readSettingsImport, settingsExportText } from "./settings_import";

export const ADMIN_SETTINGS = "adminSettings";
export const SETTINGS_OPEN_GROUPS = "settingsOpenGroups";
const ALL_OPEN = "__all__";

export function registerSettingsDialogSettings(settings: SettingsRegistry): void {
  settings.registerBoolean(ADMIN_SETTINGS, undefined, "Show advanced settings", "", false).hidden();
  settings.registerStringList(SETTINGS_OPEN_GROUPS, undefined, "Open setting groups", "", [ALL_OPEN]).hidden();
}

export interface SettingsDialogParts {
  settings: SettingsRegistry;
  keyboard: KeyboardManager | undefined;
  bridge: Pick<PlatformBridge, "loadFile" | "saveFileAs">;
  /** Stores the settings. */
  saveSettings(): Promise<void>;
  developer(): boolean;
}

const t = (key: string, english: string) => tr(`settings-dialog-ui/${key}`, english);

/** Opens the dialog; answers "OK" or "CLOSE". On "OK" the edits are applied and stored. */
export async function openSettingsDialog(parts: SettingsDialogParts): Promise<DialogResult> {
  const { settings, keyboard } = parts;
  let rows: RowEditor[] = [];
  let search = "";
  let changedOnly = false;
  let done: DialogResult | undefined;

  const applyPending = () => {
    for (const row of rows) {
      try {
        row.apply();
      } catch (error) {
        console.warn("Setter failed during apply", error);
      }
    }
  };
  const finish = async (result: DialogResult) => {
    done = result;
    await closeTopDialog(result);
  };

  const openGroups = (): Set<string> | "all" => {
    const stored = settings.getStringList(SETTINGS_OPEN_GROUPS);
    return stored.includes(ALL_OPEN) ? "all" : new Set(stored);
  };
  const storeOpen = (id: string, open: boolean, topLevel: readonly string[]) => {
    const current = openGroups();
    const set = current === "all" ? new Set(topLevel) : current;
    if (open) set.add(id);
    else set.delete(id);
    settings.setStringList(SETTINGS_OPEN_GROUPS, [...set]);
    void parts.saveSettings();
  };

  const buildTab = (tab: SettingsTab): HTMLElement => {
    rows = [];
    const listed = listedSettings(settings, {
      tab,
      advanced: settings.getBoolean(ADMIN_SETTINGS),
      developer: parts.developer(),
      changedOnly,
      search,
      editable: (option) => hasRowEditor(option, settings, keyboard),
    });
    const groups = shownGroups(settings, listed, settings.getBoolean(ADMIN_SETTINGS) || tab === "keyboard");
    const topLevel = groups.map((group) => group.group.id);
    const open = openGroups();
    const sections = new Map<string, CollapsibleSection>();
    const list = document.createElement("div");
    list.className = "settings-list";
    const section = (shown: ShownGroup, depth: number): HTMLElement => {
      const isOpen = depth > 0 || open === "all" || open.has(shown.group.id);
      const part = new CollapsibleSection(shown.title, {
        open: isOpen,
        id: `settings-group-${shown.path}`,
        ...(depth === 0 ? { onToggle: (now: boolean) => storeOpen(shown.group.id, now, topLevel) } : {}),
      });
      sections.set(shown.path, part);
      for (const option of shown.settings) {
        const row = createRowEditor(option, settings, keyboard);
        if (row === undefined) continue;
        rows.push(row);
        part.body.append(row.element);
      }
      for (const child of shown.children) part.body.append(section(child, depth + 1));
      return part.element;
    };
    list.append(...groups.map((group) => section(group, 0)));

    const toTree = (shown: ShownGroup): TreeEntry => ({ id: shown.group.id, text: shown.title, children: shown.children.map(toTree) });
    const tree = new TreeView({
      highlightSelection: true,
      onClick: (_id, path) => {
        const parts = path.split("/");
        for (let i = 1; i <= parts.length; i++) sections.get(parts.slice(0, i).join("/"))?.setOpen(true);
        sections.get(path)?.element.scrollIntoView?.({ behavior: "smooth", block: "start" });
      },
    });
    tree.setEntries(groups.map(toTree));
    if (tab === "keyboard") tree.expandAll();

    const page = document.createElement("div");
    page.className = "settings-page";
    const side = document.createElement("div");
    side.className = "settings-tree";
    side.append(tree.element);
    page.append(side, list);
    if (tab === "keyboard") {
      const reset = button("reset-shortcuts", "Reset all shortcuts to defaults", async () => {
        const answer = await confirmDialog(t("reset-shortcuts-message", "This will restore all keyboard shortcuts to their default values."), {
          title: t("reset-shortcuts-title", "Reset keyboard shortcuts?"),
          secondLine: t("reset-shortcuts-note", "This only affects shortcuts. Other settings remain unchanged."),
        });
        if (answer !== "OK") return;
        resetAllShortcuts(settings);
        await parts.saveSettings();
        notify("info", t("shortcuts-reset", "Shortcuts reset to defaults."));
        tabs.rebuild();
      });
      const wrap = document.createElement("div");
      wrap.className = "settings-keyboard";
      wrap.append(reset, page);
      return wrap;
    }
    return page;
  };

  const tabSpecs = [{ id: "general", title: t("tab-general", "General"), build: () => buildTab("general") }];
  if (settings.allOptions().some((option) => option.type === "COMMANDSHORTCUTS" && !option.isHidden)) {
    tabSpecs.push({ id: "keyboard", title: t("tab-keyboard", "Keyboard Shortcuts"), build: () => buildTab("keyboard") });
  }
  const tabs: TabView = new TabView(tabSpecs);

  const top = document.createElement("div");
  top.className = "settings-top";
  const searchField = document.createElement("input");
  searchField.type = "search";
  searchField.className = "settings-search";
  searchField.placeholder = t("search-placeholder", "Search settings");
  searchField.addEventListener("input", () => {
    search = searchField.value;
    tabs.rebuild();
  });
  const exportButton = button("export", "Export settings", async () => {
    applyPending();
    await parts.bridge.saveFileAs("json", "settings.json", new TextEncoder().encode(settingsExportText(settings)));
  });
  const importButton = button("import", "Import settings", async () => {
    const failed = () => notify("error", t("import-failed", "Could not import settings."));
    let file;
    try {
      [file] = await parts.bridge.loadFile([{ name: t("json-files", "JSON files"), extensions: ["json"] }], false);
    } catch (error) {
      console.warn("Error loading file:", error);
      return failed();
    }
    if (file === undefined) return;
    const read = readSettingsImport(file.bytes, settings);
    if (!read.ok) {
      console.warn("Error parsing JSON:", read.reason);
      return failed();
    }
    applySettingsImport(settings, read.values);
    await parts.saveSettings();
    notify("info", `${t("imported", "Settings imported.")} ${t("imported-count", "{0} of {1} kept.").replace("{0}", String(read.values.size)).replace("{1}", String(read.total))}`);
    await finish("OK");
  });
  const resetButton = button("reset-all", "Reset all settings", async () => {
    const answer = await confirmDialog(t("reset-all-message", "This will restore all settings to their default values."), {
      title: t("reset-all-title", "Reset all settings?"),
      secondLine: t("reset-all-note", "If you'd like to keep your current setup, click Cancel now and save it before resetting."),
      warning: true,
    });
    if (answer !== "OK") return;
    settings.reset();
    await parts.saveSettings();
    notify("info", t("reset-done", "Settings reset to defaults."));
    await finish("OK");
  });
  const advanced = new Checkbox(t("advanced", "Advanced Settings"), settings.getBoolean(ADMIN_SETTINGS), (on) => {
    settings.setBoolean(ADMIN_SETTINGS, on);
    void parts.saveSettings();
    tabs.rebuild();
  });
  const changed = new Checkbox(t("changed-only", "Show changed only"), false, (on) => {
    changedOnly = on;
    tabs.rebuild();
  });
  top.append(searchField, exportButton, importButton, resetButton, advanced.element(), changed.element());

  const content = document.createElement("div");
  content.className = "settings-dialog";
  content.append(top, tabs.element);
  const result = await openDialog(t("title", "Settings"), content, ["CLOSE", "OK"], {
    texts: { CLOSE: t("abort", "Abort") },
    headerIcons: [manualHeaderIcon("settings-dialog")],
    sizePercent: 90,
    onOpen: () => searchField.focus(),
  });
  tabs.destroy();
  if (done !== undefined) return done;
  if (result === "OK") {
    applyPending();
    await parts.saveSettings();
  }
  return result;
}

function button(key: string, english: string, action: () => Promise<void>): HTMLButtonElement {
  const element = document.createElement("button");
  element.type = "button";
  element.className = `secondary settings-${key}`;
  element.textContent = t(key, english);
  element.addEventListener("click", () => void action().catch((error: unknown) => console.warn(`Settings: ${english} failed:`, error)));
  return element;
}
