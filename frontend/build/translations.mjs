// The translation files of the served tree: each language's table and the
// language map under content-hashed names, and i18n/config.json naming the
// map. The sources are assets/i18n/<code>.json.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { hashedAssetName } from "./asset_names.mjs";

/** The languages of the map, in their order. */
export const LANGUAGES = ["de", "en", "es", "fr", "it", "zh"];

/** Writes dist/i18n; answers the language map {code: file name}. */
export function buildTranslations(sourceFolder, distFolder) {
  const out = join(distFolder, "i18n");
  mkdirSync(out, { recursive: true });
  /** @type {Record<string, string>} */
  const map = {};
  for (const code of LANGUAGES) {
    const source = join(sourceFolder, `${code}.json`);
    if (!existsSync(source)) continue;
    let tables;
    try {
      tables = JSON.parse(readFileSync(source, "utf8"));
    } catch (error) {
      throw new Error(`translations: ${source} is not valid JSON: ${error.message}`);
    }
    const content = JSON.stringify(tables);
    const file = hashedAssetName(content, ".json");
    writeFileSync(join(out, file), content);
    map[code] = file;
  }
  const mapContent = JSON.stringify(map);
  const mapFile = hashedAssetName(mapContent, ".json");
  writeFileSync(join(out, mapFile), mapContent);
  writeFileSync(join(out, "config.json"), `${JSON.stringify({ languageConfig: mapFile })}\n`);
  return map;
}
