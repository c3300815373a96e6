// "stone": dressed blocks (ashlar, setts) in half-bond courses with bevelled edges
// and streaked faces, or whole surfaces of granite, sandstone or veined marble.
import { courseLayout } from "./courses";
import { mulberry32 } from "../../../platform/core/mulberry32";
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams, Rgb } from "./params";

const KINDS = ["ashlar", "granite", "sandstone", "setts", "marble"] as const;
type Kind = (typeof KINDS)[number];

interface BlockKind {
  length: number;
  height: number;
  joint: number;
  across: number;
  courses: number;
  bevel: number;
  shade: number;
}

const BLOCKS: Partial<Record<Kind, BlockKind>> = {
  ashlar: { length: 600, height: 300, joint: 15, across: 2, courses: 4, bevel: 8, shade: 0.09 },
  setts: { length: 100, height: 100, joint: 15, across: 10, courses: 10, bevel: 6, shade: 0.16 },
};

export const STONE_DEFAULT_SEED = 6106000;
const SURFACE_TILE = 400;

export function drawStone(params: GeneratorParams): GeneratedImage {
  const kind = params.choice("kind", KINDS);
  const stone = params.color("stone", "A8A296");
  const seed = params.seed(STONE_DEFAULT_SEED);
  const block = BLOCKS[kind];
  return block ? drawBlocks(block, stone, seed) : drawSurface(kind, stone, seed);
}

function drawBlocks(kind: BlockKind, stone: Rgb, seed: number): GeneratedImage {
  const pitch = kind.length + kind.joint;
  const width = kind.across * pitch;
  const height = kind.courses * (kind.height + kind.joint);
  const face = new FractalNoise([70, 26, 9], [0.36, 0.34, 0.3], layerSeed(seed, 4135335));
  const joint = new FractalNoise([80, 25], [0.6, 0.4], layerSeed(seed, 6407379));
  const streak = new FractalNoise([40, 14], [0.6, 0.4], layerSeed(seed, 1618670));
  const units = courseLayout(
    {
      rows: kind.courses,
      rowHeight: kind.height + kind.joint,
      joint: kind.joint,
      tileWidth: width,
      patterns: [{ lengths: [kind.length], offset: 0 }, { lengths: [kind.length], offset: pitch / 2 }],
    },
    mulberry32(seed),
  );
  const painter = new Painter(width, height);
  const toPeriod = 1000 / TILE_PIXELS;
  painter.everyPixel((px, py) => {
    const j = 0.72 * (1 + joint.sample(px * toPeriod, py * toPeriod) * 0.08);
    painter.set(px, py, stone[0] * j, stone[1] * j, stone[2] * j);
  });
  const bevel = Math.max(1.5, kind.bevel * Math.min(painter.sx, painter.sy));
  for (const unit of units) {
    const shade = 1 + unit.shade * kind.shade;
    painter.rectangle(unit.x, unit.y, unit.length, kind.height, (px, py, dx, dy) => {
      const e = Math.min(dx * painter.sx, (unit.length - dx) * painter.sx, dy * painter.sy, (kind.height - dy) * painter.sy);
      const edge = e < bevel ? 1 - 0.14 * (1 - e / bevel) : 1;
      const u = unit.u + dx;
      const v = unit.v + dy;
      const f = shade * edge * (1 + face.sample(u, v) * 0.17 + streak.sample(0.2 * u, 2.6 * v) * 0.05);
      painter.set(px, py, stone[0] * f, stone[1] * f, stone[2] * f);
    });
  }
  return painter.result();
}

function drawSurface(kind: Kind, stone: Rgb, seed: number): GeneratedImage {
  const n1 = new FractalNoise([160, 55, 18], [0.34, 0.33, 0.33], layerSeed(seed, 2799487));
  const g1 = ValueGrid.seeded(90, layerSeed(seed, 6197698));
  const g2 = ValueGrid.seeded(70, layerSeed(seed, 11747709));
  const warp = new FractalNoise([420, 150], [0.6, 0.4], layerSeed(seed, 1897891));
  const painter = new Painter(SURFACE_TILE, SURFACE_TILE);
  const toPeriod = 1000 / TILE_PIXELS;
  painter.everyPixel((px, py) => {
    const c = px * toPeriod;
    const p = py * toPeriod;
    let factor: number;
    if (kind === "marble") {
      const vein = n1.sample(c + warp.sample(c, p) * 260, p + warp.sample(c + 5000, p - 5000) * 260);
      factor = 1 - Math.max(0, 1 - Math.abs(vein) * 5.5) * 0.26 + n1.sample(c, p) * 0.02;
    } else if (kind === "granite") {
      const d = Math.max(0, g1.sample(px / TILE_PIXELS, py / TILE_PIXELS) - 0.55) * 1.6;
      const e = Math.max(0, g2.sample(px / TILE_PIXELS, py / TILE_PIXELS) - 0.6) * 1.8;
      factor = 1 + n1.sample(c, p) * 0.05 + 1.15 * d - 0.75 * e;
    } else {
      factor = 1 + n1.sample(0.25 * c, 3.5 * p) * 0.1 + n1.sample(c, p) * 0.05;
    }
    painter.set(px, py, stone[0] * factor, stone[1] * factor, stone[2] * factor);
  });
  return painter.result();
}
