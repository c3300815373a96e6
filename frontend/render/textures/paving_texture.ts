// The picture of the built-in concrete paving, the texture folder's
// "beton-pflastersteine80x80cm.jpg": one 80 x 80 cm slab with its joint,
// bevelled edges and concrete noise, drawn by the generators' painter. Used by
// the asset tool make_texture_assets.mjs.
import { FractalNoise, layerSeed, ValueGrid } from "./generators/noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./generators/painter";

const SLAB = 800;
const JOINT = 8;
const COLOR = [0x98 / 255, 0x91 / 255, 0x8c / 255] as const;

export function pavingSlab(seed = 80_80): GeneratedImage {
  const painter = new Painter(SLAB, SLAB);
  const face = new FractalNoise([120, 40, 12], [0.4, 0.34, 0.26], layerSeed(seed, 5188273));
  const stains = ValueGrid.seeded(9, layerSeed(seed, 8264131));
  const bevel = 6;
  painter.everyPixel((px, py, x, y) => {
    const edge = Math.min(x, SLAB - x, y, SLAB - y);
    let f: number;
    if (edge < JOINT / 2) f = 0.55 + face.sample(px * 2, py * 2) * 0.05;
    else {
      const toPeriod = 1000 / TILE_PIXELS;
      f = 1 + face.sample(px * toPeriod, py * toPeriod) * 0.06 + (stains.sample(px / TILE_PIXELS, py / TILE_PIXELS) - 0.5) * 0.08;
      if (edge < JOINT / 2 + bevel) f *= 1 - 0.12 * (1 - (edge - JOINT / 2) / bevel);
    }
    painter.set(px, py, COLOR[0] * f, COLOR[1] * f, COLOR[2] * f);
  });
  return painter.result();
}
