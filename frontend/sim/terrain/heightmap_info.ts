// The info lines of the dialog "Import Heightmap": the ground size, the
// height range of a colour-encoded picture (above sea level and of relief),
// the ground's size at the plan's scale, the model size and the horizontal
// and vertical scale of the import.
import { tr } from "../../platform/i18n/page_translator";
import type { HeightMapImage } from "../../render/textures/png_heightmap";
import { encodedMetres, type HeightEncoding } from "./heightmap_import";

export interface ImportSizes {
  /** Ground width and depth in metres. */
  groundWidth: number;
  groundDepth: number;
  /** Model width and depth in mm. */
  modelWidth: number;
  modelDepth: number;
  planScale: number;
  exaggeration: number;
  /** The lowest and highest ground heights in metres; none when the encoding gives no metres. */
  metres?: { lowest: number; highest: number };
}

const rounded = (value: number, digits: number) => String(Math.round(value * 10 ** digits) / 10 ** digits);
const groundText = (metres: number) => (Math.abs(metres) >= 1000 ? `${rounded(metres / 1000, 2)} km` : `${rounded(metres, 1)} m`);
const modelText = (mm: number) => (Math.abs(mm) >= 1000 ? `${rounded(mm / 1000, 2)} m` : `${rounded(mm, 1)} mm`);
const scaleText = (value: number) => `1:${rounded(value, value >= 10 ? 0 : 2)}`;

/** The lowest and highest metres of the picture's non-void samples in a colour encoding; none for greyscale or an all-void picture. */
export function metresRange(image: HeightMapImage, encoding: HeightEncoding, voidThreshold: number): { lowest: number; highest: number } | undefined {
  if (encoding === "grayscale" || image.channels < 3) return undefined;
  const shift = image.maxValue === 65535 ? 8 : 0;
  const s = image.samples;
  let lowest = Infinity;
  let highest = -Infinity;
  for (let at = 0; at < s.length; at += image.channels) {
    const metres = encodedMetres(encoding, s[at]! >> shift, s[at + 1]! >> shift, s[at + 2]! >> shift);
    if (metres <= voidThreshold) continue;
    lowest = Math.min(lowest, metres);
    highest = Math.max(highest, metres);
  }
  return lowest <= highest ? { lowest, highest } : undefined;
}

/** The info lines for the sizes, one text a line. */
export function importInfoLines(sizes: ImportSizes): string[] {
  const { groundWidth, groundDepth, modelWidth, modelDepth, planScale, exaggeration, metres } = sizes;
  const lines = [`${tr("heightmap/info-ground", "Ground: ")}${groundText(groundWidth)} × ${groundText(groundDepth)}`];
  if (metres !== undefined) {
    const relief = metres.highest - metres.lowest;
    lines.push(
      `${rounded(metres.lowest, 1)}…${rounded(metres.highest, 1)} m ${tr("heightmap/info-above-sea", "above sea level")}, ${rounded(relief, 1)} m ${tr("heightmap/info-relief", "of relief")}`,
    );
  }
  lines.push(`${tr("heightmap/info-plan-scale", "At the plan’s 1:")}${rounded(planScale, 2)}: ${modelText((groundWidth * 1000) / planScale)} × ${modelText((groundDepth * 1000) / planScale)}`);
  lines.push(`${tr("heightmap/info-model", "Model: ")}${modelText(modelWidth)} × ${modelText(modelDepth)}`);
  if (modelWidth > 0 && groundWidth > 0) {
    const horizontal = (groundWidth * 1000) / modelWidth;
    const vertical = metres !== undefined && exaggeration > 0 ? horizontal / exaggeration : horizontal;
    lines.push(
      Math.abs(vertical / horizontal - 1) > 0.01
        ? `${scaleText(horizontal)} ${tr("heightmap/info-horizontally", "horizontally")}, ${scaleText(vertical)} ${tr("heightmap/info-vertically", "vertically")}`
        : scaleText(horizontal),
    );
  }
  return lines;
}
