import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { labelKeys } from "../framework/label_keys";
import { WALKER } from "../../sim/driven/walker";
import { DRONE } from "../../sim/flyers/drone";
import { CAR } from "../../sim/driven/car";
import { PARAMETRIC_TYPES } from "./register_types";

const I18N = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets", "i18n");

describe("label keys of the parametric types", () => {
  it.each(["de", "en", "es", "fr", "it", "zh"])("%s has the type, its kinds, every parameter and option", (language) => {
    const table = (JSON.parse(readFileSync(join(I18N, `${language}.json`), "utf8")) as { app: Record<string, { text: string; hint?: string }> }).app;
    const missing: string[] = [];
    for (const type of [...PARAMETRIC_TYPES, WALKER, CAR, DRONE]) {
      const keys = [labelKeys.type(type.typeName), labelKeys.variant(type.typeName), ...type.kinds.map((kind) => labelKeys.kind(type.typeName, kind.id))];
      for (const declaration of type.kinds.flatMap((kind) => kind.declarations)) {
        keys.push(labelKeys.parameter(type.typeName, declaration.name));
        for (const option of declaration.options ?? []) keys.push(labelKeys.option(type.typeName, declaration.name, option));
        if (declaration.hint !== undefined && table[labelKeys.parameter(type.typeName, declaration.name)]?.hint === undefined) missing.push(`${declaration.name} hint`);
      }
      missing.push(...keys.filter((key) => !(table[key]?.text ?? "")));
    }
    expect(missing).toEqual([]);
    expect(table["ParamChimney/capStyle.pots"]?.text).toBe(language === "en" ? "Chimney pots" : table["ParamChimney/capStyle.pots"]?.text);
  });
});
