// "brick": brickwork in four bonds and two ages, with mortar joints, shaded and
// darkened bricks, surface noise, bevelled edges and, when old, soot and chipping.
import { courseLayout, type CoursePattern } from "./courses";
import { mulberry32 } from "../../../platform/core/mulberry32";
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams } from "./params";

const BONDS = ["stretcher", "block", "cross", "flemish"] as const;
const AGES = ["new", "old"] as const;

interface Bond {
  module: number;
  across: number;
  courses: number;
  patterns: CoursePattern[];
}

const BOND_TABLE: Record<(typeof BONDS)[number], Bond> = {
  stretcher: { module: 252, across: 4, courses: 12, patterns: [{ lengths: [240], offset: 0 }, { lengths: [240], offset: 126 }] },
  block: { module: 252, across: 4, courses: 12, patterns: [{ lengths: [240], offset: 0 }, { lengths: [114, 114], offset: 63 }] },
  cross: {
    module: 252,
    across: 4,
    courses: 12,
    patterns: [
      { lengths: [240], offset: 0 },
      { lengths: [114, 114], offset: 63 },
      { lengths: [240], offset: 126 },
      { lengths: [114, 114], offset: 63 },
    ],
  },
  flemish: { module: 378, across: 3, courses: 14, patterns: [{ lengths: [240, 114], offset: 0 }, { lengths: [240, 114], offset: 189 }] },
};

const COURSE = 83;
const BRICK = 71;
const JOINT = 12;

interface Age {
  shade: number;
  darkFraction: number;
  darkAmount: number;
  soot: number;
  chipping: number;
  mortarBrightness: number;
}

const AGE_TABLE: Record<(typeof AGES)[number], Age> = {
  new: { shade: 0.063, darkFraction: 0.04, darkAmount: 0.1, soot: 0, chipping: 0, mortarBrightness: 1 },
  old: { shade: 0.118, darkFraction: 0.13, darkAmount: 0.165, soot: 0.18, chipping: 4, mortarBrightness: 0.76 },
};

export const BRICK_DEFAULT_SEED = 10099713;

/** The tile size in millimetres of a bond. */
export function brickTileSize(bond: (typeof BONDS)[number]): [number, number] {
  const b = BOND_TABLE[bond];
  return [b.across * b.module, b.courses * COURSE];
}

export function drawBrick(params: GeneratorParams): GeneratedImage {
  const bond = BOND_TABLE[params.choice("bond", BONDS)];
  const age = AGE_TABLE[params.choice("age", AGES)];
  const [br, bg, bb] = params.color("brick", "964A37");
  const mortar = params.color("mortar", "C9C5BB");
  const seed = params.seed(BRICK_DEFAULT_SEED);
  const width = bond.across * bond.module;
  const height = bond.courses * COURSE;
  const surface = new FractalNoise([60, 18, 6], [0.45, 0.32, 0.23], layerSeed(seed, 1542469173));
  const mortarNoise = new FractalNoise([90, 20, 7], [0.5, 0.3, 0.2], layerSeed(seed, 668265263));
  const soot = ValueGrid.seeded(7, layerSeed(seed, 495397697));
  const chipping = new FractalNoise([40, 9], [0.6, 0.4], layerSeed(seed, 2654435769));
  const units = courseLayout({ rows: bond.courses, rowHeight: COURSE, joint: JOINT, tileWidth: width, patterns: bond.patterns }, mulberry32(seed));
  const painter = new Painter(width, height);
  const toPeriod = 1000 / TILE_PIXELS;
  painter.everyPixel((px, py) => {
    const m = mortarNoise.sample(px * toPeriod, py * toPeriod) * 0.06;
    painter.set(px, py, mortar[0] * age.mortarBrightness + m, mortar[1] * age.mortarBrightness + m, mortar[2] * age.mortarBrightness + m);
  });
  const bevel = Math.max(1.5, 2.5 * Math.min(painter.sx, painter.sy));
  for (const unit of units) {
    const f = unit.shade * age.shade - (unit.variant < age.darkFraction ? age.darkAmount : 0);
    const r = br + f, g = bg + 0.9 * f, b = bb + 0.8 * f;
    painter.rectangle(unit.x, unit.y, unit.length, BRICK, (px, py, dx, dy) => {
      const q = unit.u + dx;
      const t = unit.v + dy;
      const edgeUnits = Math.min(dx, unit.length - dx, dy, BRICK - dy);
      if (age.chipping > 0 && edgeUnits < (chipping.sample(q, t) * 0.5 + 0.5) * age.chipping) return;
      const s = surface.sample(q, t) * 0.067;
      const e = Math.min(dx * painter.sx, (unit.length - dx) * painter.sx, dy * painter.sy, (BRICK - dy) * painter.sy);
      const edge = e < bevel ? 1 - 0.09 * (1 - e / bevel) : 1;
      const wrapped = ((px % TILE_PIXELS) + TILE_PIXELS) % TILE_PIXELS;
      const u = age.soot * Math.max(0, soot.sample(wrapped / TILE_PIXELS, (py / TILE_PIXELS) * 0.3) - 0.45);
      painter.set(px, py, (r + s) * edge - u, (g + s) * edge - 0.95 * u, (b + s) * edge - 0.9 * u);
    });
  }
  return painter.result();
}
