// The shipped translation tables: every language has the keys of the English
// table, no text is empty, and the English table holds the texts the code
// writes at the place of use (every source folder).
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import type { TranslationTables } from "./translator";

const FRONTEND = join(__dirname, "..", "..");
const TABLES = join(FRONTEND, "assets", "i18n");
const LANGUAGES = ["de", "en", "es", "fr", "it", "zh"];
const SOURCE_FOLDERS = ["document", "editor", "input_overlay", "io", "mesh", "objects", "platform", "render", "sim", "track"];

const table = (code: string): TranslationTables => JSON.parse(readFileSync(join(TABLES, `${code}.json`), "utf8"));
const keysOf = (tables: TranslationTables) => Object.entries(tables).flatMap(([namespace, entries]) => Object.keys(entries).map((key) => `${namespace} ${key}`)).sort();

function sources(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return name === "testing" ? [] : sources(path);
    return name.endsWith(".ts") && !name.endsWith(".test.ts") ? [path] : [];
  });
}

describe("translation tables", () => {
  const english = table("en");

  it.each(LANGUAGES)("%s has the English keys, each with a text", (code) => {
    const tables = table(code);
    expect(keysOf(tables)).toEqual(keysOf(english));
    for (const entries of Object.values(tables)) for (const entry of Object.values(entries)) expect(entry.text?.trim()).toBeTruthy();
  });

  it("the English table holds the English texts of the code", () => {
    const calls = SOURCE_FOLDERS.flatMap((folder) => sources(join(FRONTEND, folder))).flatMap((file) =>
      [...readFileSync(file, "utf8").matchAll(/\btr\("([^"]+)", "((?:[^"\\]|\\.)*)"(?:, (DIALOG_NAMESPACE|"[a-z-]+"))?\)/g)].map((m) => ({
        file,
        namespace: m[3] === undefined ? "app" : m[3] === "DIALOG_NAMESPACE" ? "standard-dialogs" : m[3].slice(1, -1),
        key: m[1]!,
        text: JSON.parse(`"${m[2]}"`) as string,
      })),
    );
    expect(calls.length).toBeGreaterThan(20);
    for (const call of calls) expect([call.key, english[call.namespace]?.[call.key]?.text]).toEqual([call.key, call.text]);
  });
});
