// "rust" and "patina": one recipe of bare metal with corrosion in patches and
// downward streaks, darker where it is deep, with grain and (when heavy) pits.
import { FractalNoise, layerSeed, smoothstep, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams, Rgb } from "./params";

const AMOUNTS = ["medium", "light", "heavy"] as const;

interface Amount {
  threshold: number;
  band: number;
  streak: number;
  pitting: number;
}

const AMOUNT_TABLE: Record<(typeof AMOUNTS)[number], Amount> = {
  light: { threshold: 0.62, band: 0.16, streak: 0.05, pitting: 0 },
  medium: { threshold: 0.46, band: 0.1, streak: 0.1, pitting: 0.06 },
  heavy: { threshold: 0.3, band: 0.06, streak: 0.16, pitting: 0.13 },
};

export const RUST_DEFAULT_SEED = 8141329;
export const PATINA_DEFAULT_SEED = 3910012;
const TILE = 1000;

interface Recipe {
  metal: Rgb;
  corrosion: Rgb;
  deep: number;
  amount: Amount;
  seed: number;
}

function mix(a: number, b: number, t: number): number {
  return a + (b - a) * t;
}

function drawCorrosion({ metal, corrosion, deep, amount, seed }: Recipe): GeneratedImage {
  const cover = new FractalNoise([200, 80, 32, 12], [0.32, 0.28, 0.24, 0.16], layerSeed(seed, 5350391));
  const grain = new FractalNoise([70, 22, 8], [0.45, 0.33, 0.22], layerSeed(seed, 3107609));
  const pits = ValueGrid.seeded(96, layerSeed(seed, 7848421));
  const metalNoise = new FractalNoise([300, 60], [0.6, 0.4], layerSeed(seed, 10300433));
  const { threshold, band, streak, pitting } = amount;
  const painter = new Painter(TILE, TILE);
  const out = [0, 0, 0];
  painter.everyPixel((px, py, x, y) => {
    const a = cover.sample(x, y) / 2 + 0.5;
    let b = -Infinity;
    for (let n = 1; n <= 3; n++) b = Math.max(b, cover.sample(x, y - (streak * 1000 * n) / 3) / 2 + 0.5 - 0.06 * n);
    const l = Math.max(smoothstep(threshold, threshold + band, a), 0.55 * smoothstep(threshold, threshold + band, b));
    const shine = 1 + metalNoise.sample(x, y) * 0.1;
    const depth = Math.min(1, Math.max(0, (l - 0.5) * 2));
    const grainFactor = 1 + grain.sample(x, y) * 0.2 * l;
    const pitFactor = pitting > 0 && l > 0.6 ? 1 - smoothstep(0.72, 0.9, pits.sample(px / TILE_PIXELS, py / TILE_PIXELS)) * pitting * 3 : 1;
    for (let k = 0; k < 3; k++) {
      const corroded = mix(corrosion[k]!, corrosion[k]! * deep, depth);
      out[k] = mix(metal[k]! * shine, corroded, l) * grainFactor * pitFactor;
    }
    painter.set(px, py, out[0]!, out[1]!, out[2]!);
  });
  return painter.result();
}

export function drawRust(params: GeneratorParams): GeneratedImage {
  return drawCorrosion({
    metal: params.color("metal", "6E6A63"),
    corrosion: params.color("rust", "9A5A32"),
    deep: 0.45,
    amount: AMOUNT_TABLE[params.choice("amount", AMOUNTS)],
    seed: params.seed(RUST_DEFAULT_SEED),
  });
}

export function drawPatina(params: GeneratorParams): GeneratedImage {
  return drawCorrosion({
    metal: params.color("metal", "B87333"),
    corrosion: params.color("verdigris", "63B79E"),
    deep: 0.72,
    amount: AMOUNT_TABLE[params.choice("amount", AMOUNTS)],
    seed: params.seed(PATINA_DEFAULT_SEED),
  });
}
