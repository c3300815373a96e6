import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installTranslator, scopedTranslator, ScopedTranslator, tr } from "./page_translator";
import { lookupIn, Translator, type TranslationFetch, type TranslationTables } from "./translator";

const GERMAN: TranslationTables = {
  app: {
    "statusbar/save/saved": { text: "Gespeichert", hint: "Der Plan ist gespeichert" },
    "statusbar/save/unsaved": { text: "" },
    "dialog/help": { hint: "Hilfe" },
  },
};
const FRENCH: TranslationTables = { app: { "statusbar/save/saved": { text: "Enregistré" } } };

type Answer = unknown | ((url: string) => Promise<Response>);

/** A fetch over a table of answers by address; an address without an answer is a 404. */
function fakeFetch(answers: Record<string, Answer>): TranslationFetch & { calls: string[] } {
  const calls: string[] = [];
  const fetcher = async (url: string, init: RequestInit) => {
    calls.push(url);
    expect(init.credentials).toBe("same-origin");
    const answer = answers[url];
    if (typeof answer === "function") return (answer as (url: string) => Promise<Response>)(url);
    if (answer === undefined) return new Response("missing", { status: 404, statusText: "Not Found" });
    return new Response(JSON.stringify(answer), { status: 200 });
  };
  return Object.assign(fetcher, { calls });
}

const CONFIGURED = {
  "i18n/config.json": { languageConfig: "final_map.json" },
  "i18n/final_map.json": { de: "final_de.json", en: "final_en.json", fr: "final_fr.json" },
  "i18n/final_de.json": GERMAN,
  "i18n/final_fr.json": FRENCH,
};

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  installTranslator(null);
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("lookup", () => {
  it.each([
    ["statusbar/save/saved", "Saved", "text", "Gespeichert"],
    ["statusbar/save/saved", "Saved", "hint", "Der Plan ist gespeichert"],
    ["statusbar/save/unsaved", "Unsaved changes", "text", "Unsaved changes"],
    ["missing/key", "English text", "text", "English text"],
    ["missing/key", undefined, "text", "[missing/key]"],
    ["dialog/help", undefined, "text", "[dialog/help]"],
  ] as const)("%s (%s, %s) gives %s", (key, fallback, field, expected) => {
    expect(lookupIn(GERMAN, "app", key, fallback, field)).toBe(expected);
  });

  it("answers with the English text until the page has a translator, then with its tables", async () => {
    expect(tr("statusbar/save/saved", "Saved")).toBe("Saved");
    const translator = new Translator(fakeFetch(CONFIGURED));
    await translator.setLanguage("de");
    installTranslator(translator);
    expect(tr("statusbar/save/saved", "Saved")).toBe("Gespeichert");
    expect(translator.has("app", "dialog/help", "hint")).toBe(true);
    expect(translator.has("app", "dialog/help", "text")).toBe(false);
  });
});

describe("scoped translators", () => {
  it("prefix the key, show [key] without a fallback, and give a hint only when there is one", async () => {
    const translator = new Translator(fakeFetch(CONFIGURED));
    await translator.setLanguage("de");
    installTranslator(translator);
    const save = scopedTranslator("app", "statusbar/save");
    expect(save.translate("saved")).toBe("Gespeichert");
    expect(save.translate("other")).toBe("[other]");
    expect(save.translate("other", "Other")).toBe("Other");
    expect(save.hint("saved")).toBe("Der Plan ist gespeichert");
    expect(save.hint("unsaved")).toBe("");
    expect(save.hint("unsaved", "Changes not saved")).toBe("Changes not saved");
    expect(scopedTranslator("app").translate("statusbar/save/saved")).toBe("Gespeichert");
  });

  it("use a fallback scope where they have no entry, and are cached per translator object", async () => {
    const translator = new Translator(fakeFetch(CONFIGURED));
    await translator.setLanguage("de");
    installTranslator(translator);
    const own = new ScopedTranslator("app", "dialog", undefined, scopedTranslator("app", "statusbar/save"));
    expect(own.translate("saved")).toBe("Gespeichert");
    expect(own.hint("help")).toBe("Hilfe");
    const cached = scopedTranslator("app", "dialog");
    expect(scopedTranslator("app", "dialog")).toBe(cached);
    installTranslator(new Translator(fakeFetch(CONFIGURED)));
    expect(scopedTranslator("app", "dialog")).not.toBe(cached);
  });
});

describe("Translator", () => {
  it("loads the configuration, lists the languages and switches tables", async () => {
    const fetcher = fakeFetch(CONFIGURED);
    const translator = new Translator(fetcher);
    expect(await translator.languages()).toEqual(["de", "en", "fr"]);
    const heard: string[] = [];
    translator.onLanguageChange((code) => heard.push(code));
    await translator.setLanguage("fr");
    expect(translator.lookup("app", "statusbar/save/saved", "Saved")).toBe("Enregistré");
    expect(translator.currentLanguage()).toBe("fr");
    expect(heard).toEqual(["fr"]);
    expect(fetcher.calls).toEqual(["i18n/config.json", "i18n/final_map.json", "i18n/final_fr.json"]);
  });

  it("keeps the German texts but reports the new code when the new file fails to load", async () => {
    const translator = new Translator(fakeFetch({ ...CONFIGURED, "i18n/final_fr.json": undefined }));
    await translator.setLanguage("de");
    await translator.setLanguage("fr");
    expect(translator.currentLanguage()).toBe("fr");
    expect(translator.lookup("app", "statusbar/save/saved", "Saved")).toBe("Gespeichert");
    expect(warn).toHaveBeenCalledWith("Failed to load translations for 'fr' from final_fr.json; UI will use default labels.", expect.any(Error));
  });

  it("keeps its tables for a language the map does not name", async () => {
    const translator = new Translator(fakeFetch(CONFIGURED));
    await translator.setLanguage("de");
    await translator.setLanguage("pt");
    expect(translator.currentLanguage()).toBe("pt");
    expect(translator.lookup("app", "statusbar/save/saved", "Saved")).toBe("Gespeichert");
    expect(warn).toHaveBeenCalledWith("Translation file for language 'pt' is not configured; UI will use default labels.");
  });

  it.each([
    ["a missing configuration", { "i18n/config.json": undefined }, "GET i18n/config.json failed: 404 Not Found"],
    ["a configuration without languageConfig", { "i18n/config.json": {} }, "Missing languageConfig in translation config.json"],
  ])("goes on with the English texts after %s", async (_, answers, message) => {
    const translator = new Translator(fakeFetch({ ...CONFIGURED, ...answers }));
    expect(await translator.languages()).toEqual([]);
    expect(translator.hasFailed).toBe(true);
    expect(translator.isReady).toBe(true);
    expect(warn).toHaveBeenCalledWith("Translation config unavailable, continuing with default labels.", expect.objectContaining({ message }));
    await translator.setLanguage("de");
    expect(translator.currentLanguage()).toBe("de");
    expect(translator.lookup("app", "statusbar/save/saved", "Saved")).toBe("Saved");
  });

  it("gives up a configuration that does not load within 1,200 ms", async () => {
    vi.useFakeTimers();
    const never = () => new Promise<Response>(() => {});
    const translator = new Translator(fakeFetch({ "i18n/config.json": never }));
    const languages = translator.languages();
    await vi.advanceTimersByTimeAsync(1199);
    expect(translator.isReady).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await languages).toEqual([]);
    expect(warn).toHaveBeenCalledWith("Translation config unavailable, continuing with default labels.", expect.objectContaining({ message: "Translation config load timeout" }));
  });

  it("logs a throwing language listener and still tells the others", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const translator = new Translator(fakeFetch(CONFIGURED));
    const heard: string[] = [];
    translator.onLanguageChange(() => {
      throw new Error("listener broke");
    });
    translator.onLanguageChange((code) => heard.push(code));
    await translator.setLanguage("en");
    expect(error).toHaveBeenCalledWith("language change listener threw", expect.any(Error));
    expect(heard).toEqual(["en"]);
  });
});
