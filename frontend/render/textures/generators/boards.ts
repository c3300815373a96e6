// "wood": six boards across a square tile with gaps between them, streaked
// grain, growth rings, optional knots, darkened board edges and a slow tone.
import { mulberry32 } from "../../../platform/core/mulberry32";
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams } from "./params";

export const BOARDS_DEFAULT_SEED = 5143827;
const BOARDS = 6;
const GAP = 4;

/** The square tile side in millimetres for a board width: 6 x (board + 4). */
export function boardTileSize(board: number): number {
  return BOARDS * (board + GAP);
}

export function drawBoards(params: GeneratorParams): GeneratedImage {
  const wood = params.color("wood", "B39966");
  const board = Math.max(1, params.number("board", 150));
  const grain = params.unit("grain", 1);
  const knots = params.unit("knots", 0.35);
  const seed = params.seed(BOARDS_DEFAULT_SEED);
  const pitch = board + GAP;
  const side = BOARDS * pitch;
  const streaks = new FractalNoise([90, 30, 10], [0.4, 0.34, 0.26], layerSeed(seed, 7090607));
  const rings = new FractalNoise([140, 45], [0.6, 0.4], layerSeed(seed, 1960391));
  const tone = ValueGrid.seeded(7, layerSeed(seed, 9676075));
  const random = mulberry32(layerSeed(seed, 2871648));
  const painter = new Painter(side, side);
  painter.fill(wood[0] * 0.42, wood[1] * 0.42, wood[2] * 0.42);
  const edgePixels = Math.max(1, 3 * painter.sy);
  for (let b = 0; b < BOARDS; b++) {
    const t = 1 + (random() - 0.5) * 0.16;
    const p = random() * 1000;
    const q = random() * 1000;
    const knot = random() < knots;
    const knotAt = random() * side;
    painter.rectangle(0, b * pitch, side, board, (px, py, hu, u) => {
      let v = streaks.sample(q + 0.18 * hu, p + 5.5 * u);
      const r = 1 - Math.abs(rings.sample(q + 0.1 * hu, p + 3.2 * u)) * 3.2;
      v = 1 + (0.55 * v - 0.5 * Math.max(0, r)) * grain;
      if (knot) {
        const d = Math.sqrt((hu - knotAt) ** 2 + 1.8 * (u - board / 2) ** 2) / 34;
        if (d < 1) v *= 1 - (1 - d) * 0.45;
      }
      const e = Math.min(u, board - u) * painter.sy;
      if (e < edgePixels) v *= 1 - 0.12 * (1 - e / edgePixels);
      v *= 1 + (tone.sample(hu / side, py / TILE_PIXELS) - 0.5) * 0.06;
      const f = t * v;
      painter.set(px, py, wood[0] * f, wood[1] * f, wood[2] * f);
    });
  }
  return painter.result();
}
