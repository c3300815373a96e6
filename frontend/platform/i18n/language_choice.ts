// Choosing the page language: the detected default of the `language`
// setting (address parameter "lang", else the browser's languages), loading
// it at start-up, following later changes, the names of the language choice,
// and the address helpers that pass the language on.
import type { SettingChoice, SettingsRegistry } from "../settings/settings_registry";
import { translateDocument } from "./translate_tree";
import type { Translator } from "./translator";

export const LANGUAGE_SETTING = "language";

const LANGUAGE_NAMES: Readonly<Record<string, string>> = {
  en: "English",
  de: "Deutsch",
  es: "Español",
  fr: "Français",
  it: "Italiano",
  zh: "中文",
};

/** The name shown for a language code; other codes show the code. */
export function languageName(code: string): string {
  return Object.hasOwn(LANGUAGE_NAMES, code) ? LANGUAGE_NAMES[code]! : code;
}

export function languageChoices(codes: readonly string[]): SettingChoice[] {
  return codes.map((code) => ({ id: code, title: languageName(code) }));
}

/** The first candidate that is a known code, or whose part before "-" or "_" is; "_" reads as "-". */
export function matchLanguage(candidates: readonly string[], known: readonly string[]): string | undefined {
  for (const candidate of candidates) {
    const code = candidate.replaceAll("_", "-").trim().toLowerCase();
    if (known.includes(code)) return code;
    const primary = code.split(/[-_]/)[0]!;
    if (known.includes(primary)) return primary;
  }
  return undefined;
}

/** Whether the user ever chose a language (a stored value, not the default). */
function hasStoredLanguage(registry: SettingsRegistry): boolean {
  const option = registry.option(LANGUAGE_SETTING);
  return option !== undefined && Object.hasOwn(registry.valuesOfScope(option.scope), LANGUAGE_SETTING);
}

export interface LanguageSources {
  /** The page address (its query parameter "lang"). */
  address: string;
  /** The browser's preferred languages. */
  browserLanguages: readonly string[];
}

function browserSources(): LanguageSources {
  return {
    address: location.href,
    browserLanguages: typeof navigator === "undefined" ? [] : navigator.languages?.length ? navigator.languages : [navigator.language],
  };
}

/** Without a stored choice the detected language becomes the default of the `language` option. */
export function detectDefaultLanguage(registry: SettingsRegistry, known: readonly string[], sources: LanguageSources = browserSources()): void {
  const option = registry.option(LANGUAGE_SETTING);
  if (option === undefined || hasStoredLanguage(registry)) return;
  const fromAddress = new URL(sources.address, "http://page.invalid/").searchParams.get("lang");
  const candidates = fromAddress !== null ? [fromAddress] : sources.browserLanguages;
  const detected = matchLanguage(candidates, known);
  if (detected !== undefined) option.defaultValue = detected;
}

/** Start-up: the detected default, then the `language` setting loaded and the document translated. */
export async function applyStartupLanguage(registry: SettingsRegistry, translator: Translator, sources?: LanguageSources): Promise<void> {
  detectDefaultLanguage(registry, await translator.languages(), sources);
  await translator.setLanguage(registry.getSingleSelect(LANGUAGE_SETTING));
  translateDocument(translator);
}

/** After start-up: loads the `language` setting when it differs from the current language; answers whether it did. */
export async function followLanguageSetting(registry: SettingsRegistry, translator: Translator): Promise<boolean> {
  const wanted = registry.getSingleSelect(LANGUAGE_SETTING);
  if (wanted === translator.currentLanguage()) return false;
  await translator.setLanguage(wanted);
  translateDocument(translator);
  return true;
}

/** What the window renews after a language change: its panels' texts (at the language change) and its menus (once the document is translated). */
export interface LanguageFollowers {
  relabel(): void;
  rebuildMenus(): void;
}

/**
 * Follows the `language` setting after start-up: every settings change loads a
 * changed language (one load after the other, so that quick changes end in the
 * last one chosen), the translator's listeners relabel the panels and the menus
 * are rebuilt with the new texts.
 */
export function followLanguageChanges(registry: SettingsRegistry, translator: Translator, followers: LanguageFollowers): void {
  translator.onLanguageChange(() => followers.relabel());
  let loading = Promise.resolve();
  registry.addListener(() => {
    loading = loading
      .then(() => followLanguageSetting(registry, translator))
      .then((changed) => {
        if (changed) followers.rebuildMenus();
      })
      .catch((error: unknown) => console.warn("Failed to apply the configured language:", error));
  });
}

/** Fills the choices of the `language` option with the translator's languages and their names. */
export function fillLanguageChoices(registry: SettingsRegistry, codes: readonly string[]): void {
  const option = registry.option(LANGUAGE_SETTING);
  if (option !== undefined) option.choices = languageChoices(codes);
}

/** The address with the query parameter "lang" set to the language. */
export function withLanguageParameter(address: string, language: string): string {
  const url = new URL(address);
  url.searchParams.set("lang", language);
  return url.toString();
}

/** The address with "lang=" + language added to its query, before any "#" part. */
export function withLanguageBeforeHash(address: string, language: string): string {
  const hash = address.indexOf("#");
  const head = hash < 0 ? address : address.slice(0, hash);
  const tail = hash < 0 ? "" : address.slice(hash);
  const separator = head.includes("?") ? "&" : "?";
  return `${head}${separator}lang=${encodeURIComponent(language)}${tail}`;
}
