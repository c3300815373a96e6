// The texture generators by name, shared by the page and the textures worker:
// drawing a "gen:" id, and the preset ids the texture selectors offer.
import { buildGeneratedId, parseGeneratedId } from "../texture_id";
import { drawBoards } from "./boards";
import { drawBrick } from "./brick";
import { drawPatina, drawRust } from "./corrosion";
import { drawCorrugated } from "./corrugated";
import type { GeneratedImage } from "./painter";
import { GeneratorParams } from "./params";
import { drawRoof } from "./roof";
import { drawStone } from "./stone";
import { drawSurface } from "./surface";

export type { GeneratedImage };

const GENERATORS: ReadonlyMap<string, (params: GeneratorParams) => GeneratedImage> = new Map([
  ["brick", drawBrick],
  ["roof", drawRoof],
  ["rust", drawRust],
  ["patina", drawPatina],
  ["stone", drawStone],
  ["corrugated", drawCorrugated],
  ["surface", drawSurface],
  ["wood", drawBoards],
]);

export const GENERATOR_NAMES: readonly string[] = [...GENERATORS.keys()];

/** The picture of a "gen:" id, or none when the id is not one or names no generator. */
export function generateTexture(id: string): GeneratedImage | undefined {
  const parsed = parseGeneratedId(id);
  const draw = parsed && GENERATORS.get(parsed.generator);
  return draw ? draw(new GeneratorParams(parsed.params)) : undefined;
}

type Preset = readonly (readonly [string, string | number])[];

const PRESETS: Readonly<Record<string, { keys: readonly string[]; rows: readonly (readonly (string | number)[])[] }>> = {
  brick: {
    keys: ["bond", "age", "brick", "mortar"],
    rows: [
      ["stretcher", "new", "964A37", "C9C5BB"],
      ["stretcher", "old", "8B4737", "C9C5BB"],
      ["cross", "new", "944836", "C4C0B6"],
      ["flemish", "new", "924736", "C4C0B6"],
      ["stretcher", "new", "BCA585", "C6C1B6"],
      ["block", "new", "4A4C58", "96948E"],
    ],
  },
  roof: {
    keys: ["kind", "colour"],
    rows: [["plain", "9C4F3A"], ["pantile", "984A34"], ["slate", "4A4E52"], ["pantile", "7C7B77"]],
  },
  rust: {
    keys: ["amount", "metal", "rust"],
    rows: [["light", "7C7A72", "A56A3C"], ["medium", "6E6A63", "9A5A32"], ["heavy", "5A554E", "8A4A28"], ["light", "6E6A63", "8A6A4A"]],
  },
  patina: { keys: ["amount", "metal", "verdigris"], rows: [["medium", "B87333", "6FBFA6"], ["heavy", "8A5A2B", "63B79E"]] },
  stone: {
    keys: ["kind", "stone"],
    rows: [["ashlar", "A8A296"], ["ashlar", "C2A878"], ["ashlar", "6E6E6B"], ["granite", "4D4D4D"], ["sandstone", "C2A878"]],
  },
  corrugated: { keys: ["profile", "sheet", "weathering"], rows: [["sine", "9AA0A0", 0.5], ["sine", "6E7A6B", 0.35], ["box", "A8ACAB", 0.3]] },
  surface: {
    keys: ["kind", "colour", "wear"],
    rows: [
      ["concrete", "999999", 0],
      ["concrete", "8C8A83", 0.75],
      ["precast", "A8A8A2", 0.2],
      ["asphalt", "3C3C3E", 0],
      ["asphalt", "6A6A68", 0.7],
      ["sand", "C9B58A", 0],
      ["earth", "6B5334", 0.3],
      ["felt", "3A3A38", 0.3],
    ],
  },
  wood: {
    keys: ["wood", "board", "grain", "knots"],
    rows: [
      ["996633", 150, 1, 0.3],
      ["B39966", 150, 0.85, 0.55],
      ["3E2C22", 250, 0.7, 0.3],
      ["9A958C", 150, 1, 0.4],
      ["D8D4CB", 150, 0.15, 0.1],
    ],
  },
};

/** The preset ids of every generator, in table order ("gen:corrugated:profile=sine,sheet=9AA0A0,weathering=0.5"). */
export function generatorPresetIds(): string[] {
  const ids: string[] = [];
  for (const [name, { keys, rows }] of Object.entries(PRESETS)) {
    for (const row of rows) ids.push(buildGeneratedId(name, row.map((value, i): Preset[number] => [keys[i]!, value])));
  }
  return ids;
}

/** A generator's parameter keys in id order and the values of its first preset; none for an unknown name. */
export function generatorParameters(name: string): { keys: readonly string[]; defaults: readonly (string | number)[] } | undefined {
  const preset = PRESETS[name];
  return preset === undefined ? undefined : { keys: preset.keys, defaults: preset.rows[0]! };
}
