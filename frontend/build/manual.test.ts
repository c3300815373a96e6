import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import { parsePage, plainText } from "./manual.mjs";
import { buildTranslations, LANGUAGES } from "./translations.mjs";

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
