// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { SettingsRegistry } from "../settings/settings_registry";
import { registerGeneralSettings } from "../settings/general_settings";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { MANUAL_PAGES, manualPageAddress, openManualPage, registerHelpOpener, shellHelpOpener, SBOM_WINDOW, openHelp } from "./help";
import {
  applyStartupLanguage,
  detectDefaultLanguage,
  fillLanguageChoices,
  followLanguageChanges,
  followLanguageSetting,
  languageChoices,
  withLanguageBeforeHash,
  withLanguageParameter,
} from "./language_choice";
import { installTranslator, tr } from "./page_translator";
import { translateMenuTitles, translateTree, type TranslatableMenuEntry } from "./translate_tree";
import { Translator, type TranslationFetch } from "./translator";

const KNOWN = ["de", "en", "es", "fr", "it", "zh"];

function registry(): SettingsRegistry {
  const settings = new SettingsRegistry();
  registerGeneralSettings(settings, { languages: languageChoices(KNOWN) });
  return settings;
}

const tables = {
  de: {
    app: {
      "frame/title": { text: "Gleisplan", hint: "Der Plan" },
      "frame/search": { text: "Suche" },
      "frame/field": { placeholder: "Suchen" },
      "frame/manual": { text: "Handbuch", href: "doc/de/index.html" },
      "frame/send": { text: "Senden" },
      "menu/file": { text: "Datei" },
      "menu/file-open": { text: "Öffnen" },
    },
    other: { label: { text: "Anderes" } },
  },
  fr: { app: { "menu/file": { text: "Fichier" } } },
};

const serve: TranslationFetch = async (url) => {
  const files: Record<string, unknown> = {
    "i18n/config.json": { languageConfig: "map.json" },
    "i18n/map.json": Object.fromEntries(KNOWN.map((code) => [code, `${code}.json`])),
    "i18n/de.json": tables.de,
    "i18n/fr.json": tables.fr,
  };
  const body = files[url];
  return body === undefined ? new Response("", { status: 404 }) : new Response(JSON.stringify(body));
};

let restore = () => {};
beforeEach(() => {
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  restore();
  installTranslator(null);
  registerHelpOpener(null);
  vi.restoreAllMocks();
});

describe("choosing the language", () => {
  it.each([
    [["pt-BR"], "de"],
    [["pt"], "de"],
    [["fr-CH", "en"], "fr"],
    [["en_GB"], "en"],
    [[" IT "], "it"],
    [["sv", "zh-Hans-CN"], "zh"],
  ])("the browser languages %j give %s", (browserLanguages, expected) => {
    const settings = registry();
    detectDefaultLanguage(settings, KNOWN, { address: "http://app/index.html", browserLanguages });
    expect(settings.getSingleSelect("language")).toBe(expected);
  });

  it("prefers the address parameter lang and never overrides a stored choice", () => {
    const settings = registry();
    detectDefaultLanguage(settings, KNOWN, { address: "http://app/index.html?lang=es", browserLanguages: ["fr"] });
    expect(settings.getSingleSelect("language")).toBe("es");
    const stored = registry();
    stored.merge({ language: "it" });
    detectDefaultLanguage(stored, KNOWN, { address: "http://app/index.html", browserLanguages: ["fr"] });
    expect(stored.getSingleSelect("language")).toBe("it");
    expect(stored.option("language")!.defaultValue).toBe("de");
  });

  it("loads the language at start-up, translates the document and follows later changes", async () => {
    document.body.innerHTML = '<p data-translation-key="menu/file">File</p>';
    const settings = registry();
    const translator = new Translator(serve);
    installTranslator(translator);
    await applyStartupLanguage(settings, translator, { address: "http://app/", browserLanguages: ["de-AT"] });
    expect(document.documentElement.lang).toBe("de");
    expect(document.body.textContent).toBe("Datei");
    expect(await followLanguageSetting(settings, translator)).toBe(false);
    settings.setSingleSelect("language", "fr");
    expect(await followLanguageSetting(settings, translator)).toBe(true);
    expect(document.body.textContent).toBe("Fichier");
    fillLanguageChoices(settings, await translator.languages());
    expect(settings.option("language")!.choices.map((c) => c.title)).toEqual(["Deutsch", "English", "Español", "Français", "Italiano", "中文"]);
    expect(languageChoices(["pt"])).toEqual([{ id: "pt", title: "pt" }]);
  });

  it("relabels the panels and rebuilds the menus once per language change; a file that fails keeps the tables", async () => {
    document.body.innerHTML = '<p data-translation-key="menu/file">File</p>';
    const settings = registry();
    const translator = new Translator(serve);
    installTranslator(translator);
    await applyStartupLanguage(settings, translator, { address: "http://app/?lang=de", browserLanguages: [] });
    const heard: string[] = [];
    followLanguageChanges(settings, translator, {
      relabel: () => heard.push(`relabel ${translator.currentLanguage()} ${tr("menu/file", "File")}`),
      rebuildMenus: () => heard.push(`menus ${document.body.textContent}`),
    });
    settings.notifyListeners();
    settings.setSingleSelect("language", "fr");
    // Two notifications while the file loads make one load and one rebuild.
    settings.notifyListeners();
    settings.notifyListeners();
    await vi.waitFor(() => expect(heard).toContain("menus Fichier"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    settings.setSingleSelect("language", "es");
    settings.notifyListeners();
    await vi.waitFor(() => expect(heard).toHaveLength(4));
    expect(heard).toEqual(["relabel fr Fichier", "menus Fichier", "relabel es Fichier", "menus Fichier"]);
    expect(document.documentElement.lang).toBe("es");
  });

  it("adds the language to addresses", () => {
    expect(withLanguageParameter("https://example.invalid/account?x=1", "de")).toBe("https://example.invalid/account?x=1&lang=de");
    expect(withLanguageBeforeHash("https://example.invalid/login#state=7", "fr")).toBe("https://example.invalid/login?lang=fr#state=7");
    expect(withLanguageBeforeHash("https://example.invalid/login?a=b", "zh")).toBe("https://example.invalid/login?a=b&lang=zh");
  });
});

describe("translating markup", () => {
  it("follows the data attributes of each node and of its ancestors", async () => {
    document.body.innerHTML = `
      <div id="root" data-translation-prefix="frame">
        <h1 id="title" data-translation-key="title">Track plan</h1>
        <label id="search" data-translation-key="search"><input id="field" data-translation-key="field"> Search <b>now</b> here</label>
        <a id="manual" data-translation-key="manual" href="#">Manual</a>
        <input id="send" type="submit" value="Send" data-translation-key="send">
        <span id="kept" data-translation-key="title" data-translation-skip-text="true">Track plan</span>
        <span id="missing" data-translation-key="nothing">English</span>
        <span id="lang" data-translation-key="lang"></span>
        <div data-translation-namespace="other" data-translation-prefix=""><em id="other" data-translation-key="label">Other</em></div>
      </div>`;
    const translator = new Translator(serve);
    await translator.setLanguage("de");
    translateTree([document.getElementById("root")!], "app", "", translator);
    const node = (id: string) => document.getElementById(id)!;
    expect(node("title").textContent).toBe("Gleisplan");
    expect(node("title").title).toBe("Der Plan");
    expect(node("search").childNodes[1]!.textContent).toBe("Suche");
    expect(node("search").textContent).toBe("Suchenow");
    expect(node("field").getAttribute("placeholder")).toBe("Suchen");
    expect(node("manual").getAttribute("href")).toBe("doc/de/index.html");
    expect((node("send") as HTMLInputElement).value).toBe("Senden");
    expect(node("kept").textContent).toBe("Track plan");
    expect(node("kept").title).toBe("Der Plan");
    expect(node("missing").textContent).toBe("English");
    expect(node("lang").textContent).toBe("de");
    expect(node("other").textContent).toBe("Anderes");
  });

  it("translates menu titles recursively, keeping separators and untranslated titles", async () => {
    const translator = new Translator(serve);
    await translator.setLanguage("de");
    const menu: TranslatableMenuEntry[] = [
      {
        title: "File",
        namespace: "app",
        prefix: "menu",
        key: "file",
        children: [{ title: "Open", namespace: "app", key: "menu/file-open" }, { title: "-", namespace: "app", key: "menu/file" }, { title: "Recent" }],
      },
    ];
    translateMenuTitles(menu, translator);
    expect(menu[0]!.title).toBe("Datei");
    expect(menu[0]!.children!.map((e) => e.title)).toEqual(["Öffnen", "-", "Recent"]);
  });
});

describe("the manual", () => {
  it.each([
    [undefined, "index", "doc/en/index.html"],
    ["pt", "index", "doc/en/index.html"],
    ["de", "getting-started", "doc/de/getting-started.html"],
    ["fr-CH", "index", "doc/fr/index.html"],
    ["ZH", "laying-track", "doc/zh/laying-track.html"],
  ])("the language %s opens %s at %s", (language, page, address) => {
    expect(manualPageAddress(page, language)).toBe(address);
  });

  it("opens in the shell's help window, in the system browser without an opener", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    await openManualPage("getting-started");
    expect(shell.opened.urls).toEqual([`${location.origin}/doc/en/getting-started.html`]);
    registerHelpOpener(shellHelpOpener(() => "de"));
    await openManualPage();
    await openHelp(SBOM_WINDOW);
    expect(shell.commandsCalled("open_help_window").map((call) => call.args)).toEqual([
      { url: "doc/de/index.html", title: "Manual", width: 1000, height: 800, label: "help-manual" },
      { url: "doc/legal/sbom.html", title: "Software Bill of Materials (SBOM)", width: 1000, height: 800, label: "help-sbom" },
    ]);
  });

  it("opens the index for a page the manual does not have; its pages are those of its contents, in every language", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    registerHelpOpener(shellHelpOpener(() => "it"));
    await openManualPage("no-such-mode-help");
    await openManualPage("laying-track");
    expect(shell.commandsCalled("open_help_window").map((call) => (call.args as { url: string }).url)).toEqual(["doc/it/index.html", "doc/it/laying-track.html"]);
    const doc = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets", "doc");
    const contents = JSON.parse(readFileSync(join(doc, "manual.json"), "utf8")) as { languages: string[] };
    expect(MANUAL_PAGES).toContain("laying-track");
    for (const language of contents.languages) {
      for (const page of MANUAL_PAGES) expect(existsSync(join(doc, language, `${page}.html`)), `${language}/${page}`).toBe(true);
    }
  });

  it("falls back to the system browser when the shell cannot open the help window", async () => {
    const shell = new FakeShell();
    shell.failCommand("open_help_window", "open_help_window: cannot open ");
    restore = installFakeHost(shell.page("main"));
    registerHelpOpener(shellHelpOpener(() => undefined));
    await openManualPage();
    expect(shell.opened.urls).toEqual([`${location.origin}/doc/en/index.html`]);
  });
});
