// "surface": ground and slab surfaces (concrete with board marks, precast panels,
// asphalt, sand, earth, roofing felt) from fractal noise and blotches, with
// joint lines and optional wear.
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams } from "./params";

const KINDS = ["concrete", "precast", "asphalt", "sand", "earth", "felt"] as const;

type Lines = "boards" | "panels" | "rolls" | "none";

interface SurfaceKind {
  tile: number;
  periods: number[];
  weights: number[];
  amount: number;
  blotchCells: number;
  blotch: number;
  lines: Lines;
}

const KIND_TABLE: Record<(typeof KINDS)[number], SurfaceKind> = {
  concrete: { tile: 1000, periods: [180, 60, 20], weights: [0.4, 0.34, 0.26], amount: 0.055, blotchCells: 130, blotch: 0.05, lines: "boards" },
  precast: { tile: 1000, periods: [160, 55, 18], weights: [0.4, 0.34, 0.26], amount: 0.04, blotchCells: 130, blotch: 0.04, lines: "panels" },
  asphalt: { tile: 500, periods: [90, 30, 10], weights: [0.3, 0.34, 0.36], amount: 0.07, blotchCells: 170, blotch: 0.11, lines: "none" },
  sand: { tile: 400, periods: [70, 24, 8], weights: [0.34, 0.33, 0.33], amount: 0.05, blotchCells: 190, blotch: 0.05, lines: "none" },
  earth: { tile: 800, periods: [150, 50, 16], weights: [0.42, 0.33, 0.25], amount: 0.13, blotchCells: 110, blotch: 0.09, lines: "none" },
  felt: { tile: 1000, periods: [60, 20, 7], weights: [0.3, 0.34, 0.36], amount: 0.05, blotchCells: 200, blotch: 0.13, lines: "rolls" },
};

export const SURFACE_DEFAULT_SEED = 2210021;

/** d(e, spacing, width) = max(0, 1 - (spacing/2 - |e mod spacing - spacing/2|)/width): 1 on a line, 0 beyond its width. */
export function lineProfile(e: number, spacing: number, width: number): number {
  const m = ((e % spacing) + spacing) % spacing;
  return Math.max(0, 1 - (spacing / 2 - Math.abs(m - spacing / 2)) / width);
}

function lineAt(lines: Lines, x: number, y: number): number {
  switch (lines) {
    case "boards":
      return lineProfile(y, 150, 5);
    case "panels":
      return Math.max(lineProfile(x, 1000, 8), lineProfile(y, 1000, 8));
    case "rolls":
      return lineProfile(y, 1000, 14);
    case "none":
      return 0;
  }
}

export function drawSurface(params: GeneratorParams): GeneratedImage {
  const kind = KIND_TABLE[params.choice("kind", KINDS)];
  const color = params.color("colour", "999999");
  const wear = params.unit("wear", 0);
  const seed = params.seed(SURFACE_DEFAULT_SEED);
  const fractal = new FractalNoise(kind.periods, kind.weights, layerSeed(seed, 5188273));
  const blotch = ValueGrid.seeded(kind.blotchCells, layerSeed(seed, 8264131));
  const wearNoise = new FractalNoise([300, 90], [0.6, 0.4], layerSeed(seed, 10671231));
  const painter = new Painter(kind.tile, kind.tile);
  const toPeriod = 1000 / TILE_PIXELS;
  painter.everyPixel((px, py, x, y) => {
    const nx = px * toPeriod;
    const ny = py * toPeriod;
    let value = 1 + fractal.sample(nx, ny) * kind.amount + (blotch.sample(px / TILE_PIXELS, py / TILE_PIXELS) - 0.5) * 2 * kind.blotch;
    value *= 1 - lineAt(kind.lines, x, y) * (0.14 + 0.16 * wear);
    if (wear > 0) value *= 1 - Math.max(0, wearNoise.sample(nx, ny) - 0.15) * wear * 0.22;
    painter.set(px, py, color[0] * value, color[1] * value, color[2] * value);
  });
  return painter.result();
}
