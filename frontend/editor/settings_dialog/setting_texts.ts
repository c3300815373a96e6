// The texts of the settings dialog: a setting's title and hint, an option's
// title and a group's title, each looked up under its key and then under
// simpler variants of the key, with the registered English text last.
import { texts } from "../../platform/i18n/page_translator";
import type { TextSource } from "../../platform/i18n/translator";
import type { SettingOption, SettingsGroup } from "../../platform/settings/settings_registry";

const PREFIX = "settings-dialog/";

/** The id, then without a leading "*.", after the last "." and after the last "/" (repeats dropped). */
export function idVariants(id: string): string[] {
  const variants = [id];
  if (id.startsWith("*.")) variants.push(id.slice(2));
  variants.push(id.slice(id.lastIndexOf(".") + 1), id.slice(id.lastIndexOf("/") + 1));
  return [...new Set(variants)];
}

function firstText(source: TextSource, namespace: string, keys: readonly string[], field: "text" | "hint", fallback: string): string {
  for (const key of keys) if (source.has(namespace, key, field)) return source.lookup(namespace, key, fallback, field);
  return fallback;
}

export function settingTitle(option: SettingOption, source: TextSource = texts()): string {
  return firstText(source, option.namespace, idVariants(option.key).map((id) => PREFIX + id), "text", option.title);
}

export function settingHint(option: SettingOption, source: TextSource = texts()): string {
  return firstText(source, option.namespace, idVariants(option.key).map((id) => PREFIX + id), "hint", option.description);
}

export function choiceTitle(option: SettingOption, choiceId: string, fallback: string, source: TextSource = texts()): string {
  return firstText(source, option.namespace, idVariants(option.key).map((id) => `${PREFIX}${id}:${choiceId}`), "text", fallback);
}

export function groupTitle(group: SettingsGroup, source: TextSource = texts()): string {
  const keys = [`${PREFIX}group:${group.id}`, `${PREFIX}group:${group.id.slice(group.id.lastIndexOf(".") + 1)}`];
  return firstText(source, "app", [...new Set(keys)], "text", group.title);
}
