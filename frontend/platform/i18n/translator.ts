// `Translator`: the page's translation tables. The configuration names the
// language map ({code: table file}); the tables of the current language are
// {namespace: {key: entry}}. Every lookup carries the English text of the
// place of use, which serves when the tables lack the key, so the page keeps
// working when the tables never arrive.

export interface TranslationEntry {
  text?: string;
  /** Tooltip. */
  hint?: string;
  href?: string;
  placeholder?: string;
}

export type EntryField = keyof TranslationEntry;
export type TranslationTables = Record<string, Record<string, TranslationEntry>>;
export type LanguageListener = (language: string) => void;

/** What the translator fetches with: the page's fetch unless a test gives another. */
export type TranslationFetch = (url: string, init: RequestInit) => Promise<Response>;

export const CONFIG_FILE = "config.json";
export const LOAD_TIMEOUT_MS = 1200;

/** What every part of the page looks texts up through. */
export interface TextSource {
  lookup(namespace: string, key: string, fallback?: string, field?: EntryField): string;
  has(namespace: string, key: string, field?: EntryField): boolean;
  currentLanguage(): string | undefined;
}

/** The text of an entry's field when the tables have it (non-empty), else the fallback, else "[" + key + "]". */
export function lookupIn(tables: TranslationTables, namespace: string, key: string, fallback?: string, field: EntryField = "text"): string {
  const value = tables[namespace]?.[key]?.[field];
  if (typeof value === "string" && value !== "") return value;
  return fallback ?? `[${key}]`;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

async function fetchJson(fetcher: TranslationFetch, url: string): Promise<unknown> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error("Translation config load timeout")), LOAD_TIMEOUT_MS);
  });
  try {
    return await Promise.race([
      (async () => {
        const response = await fetcher(url, { credentials: "same-origin" });
        if (!response.ok) throw new Error(`GET ${url} failed: ${response.status} ${response.statusText}`);
        return response.json() as Promise<unknown>;
      })(),
      timeout,
    ]);
  } finally {
    clearTimeout(timer);
  }
}

export class Translator implements TextSource {
  readonly baseFolder: string;
  readonly defaultNamespace = "app";
  private languageMap: Record<string, string> | null = null;
  private languageList: string[] = [];
  private tables: TranslationTables = {};
  private language: string | undefined = undefined;
  private ready = false;
  private failed = false;
  private readonly settled: Promise<void>;
  private readonly listeners = new Set<LanguageListener>();

  /** Starts loading the configuration at once. */
  constructor(
    private readonly fetcher: TranslationFetch = (url, init) => fetch(url, init),
    baseFolder = "i18n",
  ) {
    this.baseFolder = baseFolder;
    this.settled = this.loadConfiguration();
  }

  private async loadConfiguration(): Promise<void> {
    try {
      const config = await fetchJson(this.fetcher, `${this.baseFolder}/${CONFIG_FILE}`);
      const mapFile = isObject(config) ? config.languageConfig : undefined;
      if (typeof mapFile !== "string" || mapFile === "") throw new Error("Missing languageConfig in translation config.json");
      const map = await fetchJson(this.fetcher, `${this.baseFolder}/${mapFile}`);
      if (!isObject(map)) throw new Error(`The language map ${mapFile} is not an object`);
      this.languageMap = Object.fromEntries(Object.entries(map).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
      this.languageList = Object.keys(this.languageMap);
    } catch (error) {
      this.failed = true;
      this.languageList = [];
      console.warn("Translation config unavailable, continuing with default labels.", error);
    } finally {
      this.ready = true;
    }
  }

  /** Resolves once the configuration has loaded or failed. */
  whenConfigured(): Promise<void> {
    return this.settled;
  }

  get isReady(): boolean {
    return this.ready;
  }

  get hasFailed(): boolean {
    return this.failed;
  }

  /** The codes of the language map, once the configuration is settled. */
  async languages(): Promise<string[]> {
    await this.settled;
    return [...this.languageList];
  }

  /** The codes known so far (none before the configuration is settled). */
  knownLanguages(): string[] {
    return [...this.languageList];
  }

  currentLanguage(): string | undefined {
    return this.language;
  }

  async setLanguage(code: string): Promise<void> {
    await this.settled;
    const map = this.languageMap;
    if (map !== null) {
      const file = Object.hasOwn(map, code) ? map[code] : undefined;
      if (file === undefined) {
        console.warn(`Translation file for language '${code}' is not configured; UI will use default labels.`);
      } else {
        try {
          const tables = await fetchJson(this.fetcher, `${this.baseFolder}/${file}`);
          if (!isObject(tables)) throw new Error(`${file} is not an object`);
          this.tables = tables as TranslationTables;
        } catch (error) {
          console.warn(`Failed to load translations for '${code}' from ${file}; UI will use default labels.`, error);
        }
      }
    }
    this.language = code;
    this.ready = true;
    for (const listener of [...this.listeners]) {
      try {
        listener(code);
      } catch (error) {
        console.error("language change listener threw", error);
      }
    }
  }

  onLanguageChange(listener: LanguageListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  lookup(namespace: string, key: string, fallback?: string, field: EntryField = "text"): string {
    return lookupIn(this.tables, namespace, key, fallback, field);
  }

  has(namespace: string, key: string, field: EntryField = "text"): boolean {
    const value = this.tables[namespace]?.[key]?.[field];
    return typeof value === "string";
  }
}

/** Until the page has its translator: every lookup answers the fallback, and the language is "en". */
export const placeholderTranslator: TextSource = {
  lookup: (_namespace, key, fallback) => fallback ?? `[${key}]`,
  has: () => false,
  currentLanguage: () => "en",
};
