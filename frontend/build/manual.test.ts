import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { queryWords, searchManual, type ManualIndex } from "../platform/i18n/manual_search";
import { buildManual, loadCommandTables, parsePage, plainText, shortcutTables } from "./manual.mjs";
import { buildTranslations, LANGUAGES } from "./translations.mjs";

const FRONTEND = join(__dirname, "..");

let out = "";
afterEach(() => {
  if (out) rmSync(out, { recursive: true, force: true });
});

describe("manual pages", () => {
  it("take the title, give every section an id and keep headings apart from the prose", () => {
    const page = parsePage('<h1>Laying &amp; joining</h1>\n<h2>Curves</h2><p>Bend <b>them</b>.</p><h2 id="own">Turnouts</h2><h3>Left</h3><p>Set  them.</p>', "en/x.html");
    expect(page.title).toBe("Laying & joining");
    expect(page.sections).toEqual([
      { id: "section-1", heading: "Curves" },
      { id: "own", heading: "Turnouts" },
    ]);
    expect(page.headings).toEqual(["Curves", "Turnouts", "Left"]);
    expect(page.prose).toBe("Bend them . Set them.");
    expect(page.body).toContain('<h2 id="section-1">Curves</h2>');
  });

  it("refuse a page without its title", () => {
    expect(() => parsePage("<p>No title</p>", "de/x.html")).toThrow("manual: de/x.html must begin with its <h1> title");
    expect(plainText("a&nbsp;&lt;b&gt;")).toBe("a <b>");
  });
});

describe("translation files", () => {
  it("are written under hashed names with a map in the order of the languages and the configuration naming it", () => {
    out = mkdtempSync(join(tmpdir(), "i18n-"));
    const map = buildTranslations(join(__dirname, "..", "assets", "i18n"), out);
    expect(Object.keys(map)).toEqual(LANGUAGES);
    const config = JSON.parse(readFileSync(join(out, "i18n", "config.json"), "utf8"));
    expect(config.languageConfig).toMatch(/^final_[A-Za-z0-9_-]{43}=\.json$/);
    expect(JSON.parse(readFileSync(join(out, "i18n", config.languageConfig), "utf8"))).toEqual(map);
    expect(readdirSync(join(out, "i18n"))).toHaveLength(LANGUAGES.length + 2);
    expect(JSON.parse(readFileSync(join(out, "i18n", map.de!), "utf8")).app["statusbar/save/saved"].text).toBe("Gespeichert");
  });
});

describe("the built manual", () => {
  let dist = "";
  let built: { languages: string[]; pages: string[] };
  beforeAll(async () => {
    dist = mkdtempSync(join(tmpdir(), "manual-"));
    built = await buildManual({ root: FRONTEND, sourceFolder: join(FRONTEND, "assets", "doc"), distFolder: dist, buildDate: "2026-01-01 00:00", version: "0" });
  }, 60_000);
  afterAll(() => rmSync(dist, { recursive: true, force: true }));

  const index = (language: string): ManualIndex => JSON.parse(readFileSync(join(dist, "doc", language, "search-index.json"), "utf8"));

  it("finds every page by its title, and by a word of its title before the pages that only mention it", () => {
    expect(built.languages).toEqual(LANGUAGES);
    for (const language of built.languages) {
      const documents = index(language).documents;
      expect(documents.map((d) => d.url).sort(), language).toEqual(built.pages.map((page) => `${page}.html`).sort());
      for (const page of documents) {
        const titled = (title: string, words: string[]) => words.every((word) => title.toLowerCase().includes(word));
        for (const query of [page.title, ...queryWords(page.title)]) {
          const words = queryWords(query);
          if (words.length === 0) continue;
          const hits = searchManual({ documents }, query);
          const at = hits.findIndex((hit) => hit.url === page.url);
          // Pages whose titles hold every word come first; the page itself is among them
          // unless twelve other titles hold the word as well.
          const firstOther = hits.findIndex((hit) => !titled(hit.title, words));
          if (at < 0) expect(firstOther, `${language} "${query}": ${page.url} is missing`).toBe(-1);
          else expect(firstOther === -1 || at < firstOther, `${language} "${query}": ${page.url} after a page that only mentions it`).toBe(true);
          if (hits.length < 12) expect(at, `${language} "${query}" finds ${page.url}`).toBeGreaterThanOrEqual(0);
        }
      }
    }
  });

  it("have the same sections and the same links in every language", () => {
    const outline = (language: string, page: string) => {
      const html = readFileSync(join(FRONTEND, "assets", "doc", language, `${page}.html`), "utf8");
      return {
        sections: [...html.matchAll(/<h[2-6][^>]*\bid="([^"]*)"/g)].map((match) => match[1]),
        links: [...html.matchAll(/href="([^"]*)"/g)].map((match) => match[1]).sort(),
      };
    };
    for (const page of built.pages) {
      if (page === "keyboard-shortcuts") continue; // its sections come from the command tables
      const english = outline("en", page);
      for (const language of built.languages) expect(outline(language, page), `${language}/${page}.html`).toEqual(english);
    }
  });

  it("links only to pages and sections that exist", () => {
    const broken: string[] = [];
    for (const language of built.languages) {
      for (const page of built.pages) {
        const html = readFileSync(join(dist, "doc", language, `${page}.html`), "utf8");
        for (const [, target, anchor] of html.matchAll(/href="([^"#:]*)(?:#([^"]*))?"/g)) {
          const file = join(dist, "doc", language, target === "" ? `${page}.html` : target!);
          let linked = "";
          try {
            linked = readFileSync(file, "utf8");
          } catch {
            broken.push(`${language}/${page}.html -> ${target}`);
            continue;
          }
          if (anchor !== undefined && !linked.includes(`id="${anchor}"`)) broken.push(`${language}/${page}.html -> ${target}#${anchor}`);
        }
      }
    }
    expect(broken).toEqual([]);
  });

  it("lists every key of the command tables on the keyboard-shortcuts page, with the texts of the page's language", async () => {
    const { commands, displayShortcut } = await loadCommandTables(FRONTEND);
    const bound = commands.filter((c: { keys: string[]; developerOnly?: boolean }) => c.keys.length > 0 && !c.developerOnly);
    for (const language of built.languages) {
      const html = readFileSync(join(dist, "doc", language, "keyboard-shortcuts.html"), "utf8");
      const app = JSON.parse(readFileSync(join(FRONTEND, "assets", "i18n", `${language}.json`), "utf8")).app;
      const rows = [...html.matchAll(/<tr><td>([^<]*)<\/td><td>(.*?)<\/td><\/tr>/g)].map((m) => `${plainText(m[1]!)} = ${[...m[2]!.matchAll(/<kbd>([^<]*)<\/kbd>/g)].map((k) => plainText(k[1]!)).join(" ")}`);
      const expected = bound.map((c: { id: string; keys: string[]; description: string }) => `${app[`settings-dialog/${c.id}`]?.text ?? "(no text)"} = ${c.keys.map(displayShortcut).join(" ")}`);
      expect(rows.sort(), language).toEqual(expected.sort());
    }
    const german = readFileSync(join(dist, "doc", "de", "keyboard-shortcuts.html"), "utf8");
    expect(german).toContain("<tr><td>Rückgängig</td><td><kbd>Ctrl+Z</kbd></td></tr>");
    expect(german).toContain('<h2 id="scope-inserting_rails">Gleise verlegen</h2>');
  });
});

describe("shortcut tables", () => {
  const display = (key: string) => key.toUpperCase();
  const ui = { shortcutsEverywhere: "Everywhere", shortcutsCommand: "Command", shortcutsKeys: "Keys" };
  it("give a section per scope in a fixed order, leave out developer commands and commands without keys, and fall back to the English text", () => {
    const commands = [
      { id: "placeTrain", mode: "navigation", keys: ["p"], description: "Put a train on the track" },
      { id: "undo", keys: ["mod+z"], description: "Undo" },
      { id: "debug", mode: "navigation", keys: ["d"], description: "Debug", developerOnly: true },
      { id: "exportDXF", keys: [], description: "Export DXF" },
    ];
    const html = shortcutTables({ commands, displayShortcut: display }, { "settings-dialog/undo": { text: "Annulla" }, "settings-dialog/group:keyboard.navigation": { text: "Vista" } }, ui);
    expect([...html.matchAll(/<h2 id="([^"]*)">([^<]*)/g)].map((m) => `${m[1]} ${m[2]}`)).toEqual(["scope-everywhere Everywhere", "scope-navigation Vista"]);
    expect(plainText(html)).toContain("Annulla MOD+Z");
    expect(plainText(html)).toContain("Put a train on the track P");
    expect(html).not.toContain("Debug");
    expect(html).not.toContain("DXF");
  });

  it("refuse a scope they have no place for", () => {
    expect(() => shortcutTables({ commands: [{ id: "x", mode: "somewhere", keys: ["x"], description: "X" }], displayShortcut: display }, {}, ui)).toThrow('manual: the shortcut tables have no place for the scope "somewhere" of "x"');
  });
});
