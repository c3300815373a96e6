// Every key the window uses is in the tables of all six languages: the keys
// of the pages' static markup (and no markup text without a key), the keys
// the code names through a key prefix of its file, dialog titles, message
// keys, menu entries, the prefixes of keys the code puts together, and the command
// texts of the keyboard settings and the manual's shortcut tables, and the
// titles of the settings the settings dialog lists.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { APPLICATION_COMMANDS } from "../../editor/commands/application_commands";
import { EDITOR_COMMANDS } from "../../editor/commands/editor_commands";
import { registerDialogSettings, registerRailDisplaySettings } from "../../editor/dialogs/dialog_settings";
import { registerFrameSettings } from "../../editor/frame/frame_settings";
import { registerSettingsDialogSettings } from "../../editor/settings_dialog/settings_dialog";
import { idVariants } from "../../editor/settings_dialog/setting_texts";
import { registerViewSettings } from "../../editor/views/graphics_quality";
import { registerPrintSettings } from "../../io/print/page_settings";
import { registerTrainSettings } from "../../sim/train_settings";
import { registerSculptSettings } from "../../sim/terrain/terrain_sculptor";
import { registerBackupSettings } from "../backups/backup_manager";
import { registerLoadInNewTabSetting } from "../session/document_files";
import { registerApplicationSettings } from "../settings/application_settings";
import { registerGeneralSettings, registerSettingGroups } from "../settings/general_settings";
import { SettingsRegistry } from "../settings/settings_registry";
import { registerExternalLinkSettings } from "../ui/external_link";
import type { TranslationTables } from "./translator";

const FRONTEND = join(__dirname, "..", "..");
const LANGUAGES = ["de", "en", "es", "fr", "it", "zh"];
const SOURCE_FOLDERS = ["document", "editor", "input_overlay", "io", "mesh", "objects", "platform", "render", "sim", "track"];

/** Keys the tables lack on purpose, each with its reason. */
const EXCEPTIONS: Record<string, string> = {
  "app lang": "the markup key that shows the current language code instead of a text",
};

/** Commands whose texts stay English on purpose. */
const ENGLISH_COMMANDS = (command: { developerOnly?: boolean }) =>
  // Developer tools are offered only with the developer setting on and are not translated.
  command.developerOnly === true;

const tables = Object.fromEntries(LANGUAGES.map((code) => [code, JSON.parse(readFileSync(join(FRONTEND, "assets", "i18n", `${code}.json`), "utf8")) as TranslationTables]));
const english = tables.en!;

function sources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return name === "testing" ? [] : sources(path);
    return name.endsWith(".ts") && !name.endsWith(".test.ts") ? [path] : [];
  });
}
const files = SOURCE_FOLDERS.flatMap((folder) => sources(join(FRONTEND, folder))).map((path) => ({ path: path.slice(FRONTEND.length + 1), text: readFileSync(path, "utf8") }));

/** The languages whose table lacks the key's text (all six checked). */
function lacking(namespace: string, key: string): string[] {
  if (EXCEPTIONS[`${namespace} ${key}`] !== undefined) return [];
  return LANGUAGES.filter((code) => !tables[code]![namespace]?.[key]?.text?.trim());
}

const unquote = (literal: string) => JSON.parse(`"${literal}"`) as string;

describe("keys the window uses", () => {
  it("the pages' static markup: every key in every table, no text without a key", () => {
    const faults: string[] = [];
    for (const name of readdirSync(join(FRONTEND, "pages")).filter((n) => n.endsWith(".html"))) {
      const markup = readFileSync(join(FRONTEND, "pages", name), "utf8");
      const body = markup.slice(markup.indexOf("<body"));
      for (const m of body.matchAll(/<([a-z0-9]+)([^>]*)>([^<]*)/g)) {
        const key = /data-translation-key="([^"]+)"/.exec(m[2]!)?.[1];
        const namespace = /data-translation-namespace="([^"]+)"/.exec(m[2]!)?.[1] ?? "app";
        if (key !== undefined) faults.push(...lacking(namespace, key).map((code) => `${name}: ${code} lacks "${key}"`));
        else if (m[3]!.trim() !== "" && !["script", "style", "title"].includes(m[1]!)) faults.push(`${name}: "${m[3]!.trim()}" has no key`);
      }
    }
    expect(faults).toEqual([]);
  });

  it("keys named through a file's key prefix, dialog titles, messages and menu entries", () => {
    const faults: string[] = [];
    for (const file of files) {
      const prefix = /const PREFIX = "([^"]+)";/.exec(file.text)?.[1];
      // The file's translating helpers: `const t = (key, fallback) => tr(`${PREFIX}/${key}`, fallback)` and the like.
      const helpers = prefix === undefined ? [] : [...file.text.matchAll(/(?:const|function) (\w+)\s*=?\s*\(key: string, fallback: string\)(?::\s*string)?\s*(?:=>|\{)\s*(?:return )?(?:[\w.]+\()?tr\(`\$\{PREFIX\}\/\$\{key\}`/g)].map((m) => m[1]!);
      for (const helper of helpers) {
        for (const m of file.text.matchAll(new RegExp(`\\b${helper}\\("([^"]+)", "((?:[^"\\\\]|\\\\.)*)"\\)`, "g"))) {
          const key = `${prefix}/${m[1]}`;
          faults.push(...lacking("app", key).map((code) => `${file.path}: ${code} lacks "${key}"`));
          if (english.app?.[key] !== undefined && english.app[key]!.text !== unquote(m[2]!)) faults.push(`${file.path}: the English table's "${key}" differs from the code's text`);
        }
      }
      // Messages name their key beside the English text: notify(level, "text", { key: "…" }).
      for (const m of file.text.matchAll(/\bnotify\("\w+", "((?:[^"\\]|\\.)*)", \{ key: "([^"]+)"/g)) {
        faults.push(...lacking("app", m[2]!).map((code) => `${file.path}: ${code} lacks the message "${m[2]}"`));
        if (english.app?.[m[2]!] !== undefined && english.app[m[2]!]!.text !== unquote(m[1]!)) faults.push(`${file.path}: the English table's "${m[2]}" differs from the code's text`);
      }
      for (const m of file.text.matchAll(/titleKey: "([^"]+)"/g)) faults.push(...lacking("app", m[1]!).map((code) => `${file.path}: ${code} lacks the title "${m[1]}"`));
      if (prefix !== undefined) for (const m of file.text.matchAll(/titleKey: `\$\{PREFIX\}\/([^`$]+)`/g)) faults.push(...lacking("app", `${prefix}/${m[1]}`).map((code) => `${file.path}: ${code} lacks the title "${prefix}/${m[1]}"`));
      // A menu entry's key is looked up under its group's prefix ("menu/", the editor's "vector-editor/" …).
      for (const m of file.text.matchAll(/\{[^{}]*\bkey: "([^"]+)"[^{}]*\btitle: "(?:[^"\\]|\\.)*"[^{}]*|\{[^{}]*\btitle: "(?:[^"\\]|\\.)*"[^{}]*\bkey: "([^"]+)"[^{}]*/g)) {
        const key = m[1] ?? m[2]!;
        const namespace = /namespace: "([^"]+)"/.exec(m[0])?.[1] ?? "app";
        const own = /prefix: PREFIX\b/.test(m[0]) && prefix !== undefined ? [`${prefix}/${key}`] : undefined;
        for (const code of LANGUAGES) {
          const entries = tables[code]![namespace] ?? {};
          const found = own !== undefined ? own.some((k) => entries[k]?.text) : Object.keys(entries).some((k) => (k === key || k.endsWith(`/${key}`)) && entries[k]!.text);
          if (!found) faults.push(`${file.path}: ${code} has no text for the menu entry "${key}"`);
        }
      }
    }
    expect(faults).toEqual([]);
  });

  it("every key the code puts together from a fixed prefix has entries under that prefix", () => {
    const faults: string[] = [];
    for (const file of files) {
      for (const m of file.text.matchAll(/\btr\(`([a-zA-Z][\w.-]*[/.-])\$\{[^\n]*/g)) {
        // The namespace: a literal or a constant of the file as the call's last argument on its line, else "app".
        const argument = /, ("[a-z-]+"|[A-Z_]+)\)/.exec(m[0])?.[1];
        const constant = argument === undefined || argument.startsWith('"') ? undefined : new RegExp(`const ${argument} = "([a-z-]+)"`).exec(file.text)?.[1];
        const namespace = argument === undefined ? "app" : argument.startsWith('"') ? argument.slice(1, -1) : argument === "DIALOG_NAMESPACE" ? "standard-dialogs" : constant;
        if (namespace === undefined) {
          faults.push(`${file.path}: the namespace ${argument} of "${m[1]}" is not a constant of the file`);
          continue;
        }
        for (const code of LANGUAGES) if (!Object.keys(tables[code]![namespace] ?? {}).some((key) => key.startsWith(m[1]!))) faults.push(`${file.path}: ${code} has no key beginning "${m[1]}" in "${namespace}"`);
      }
    }
    expect(faults).toEqual([]);
  });

  it("every setting the settings dialog lists has its title under one of the keys the dialog tries", () => {
    // The settings a window registers, as its start-up does.
    const settings = new SettingsRegistry();
    registerSettingGroups(settings);
    registerGeneralSettings(settings, { languages: [{ id: "en", title: "English" }] });
    registerApplicationSettings(settings, { platform: "linux" });
    for (const register of [registerExternalLinkSettings, registerLoadInNewTabSetting, registerFrameSettings, registerPrintSettings, registerDialogSettings, registerRailDisplaySettings, registerSettingsDialogSettings, registerViewSettings, registerTrainSettings, registerBackupSettings, registerSculptSettings]) register(settings);
    const listed = settings.allOptions().filter((option) => !option.isHidden && !option.isDeveloperOnly && option.type !== "COMMANDSHORTCUTS");
    expect(listed.length).toBeGreaterThan(50);
    const faults: string[] = [];
    for (const option of listed) {
      for (const code of LANGUAGES) {
        const entries = tables[code]![option.namespace] ?? {};
        if (!idVariants(option.key).some((id) => entries[`settings-dialog/${id}`]?.text)) faults.push(`${code} has no title for the setting "${option.key}" (${option.title})`);
      }
    }
    expect(faults).toEqual([]);
  });

  it("every command a user is offered has its text, as the keyboard settings and the manual show it", () => {
    const faults: string[] = [];
    for (const command of [...EDITOR_COMMANDS, ...APPLICATION_COMMANDS]) {
      if (ENGLISH_COMMANDS(command)) continue;
      const key = `settings-dialog/${command.id}`;
      faults.push(...lacking("app", key).map((code) => `${code} lacks "${key}" (${command.description})`));
    }
    expect(faults).toEqual([]);
  });
});
