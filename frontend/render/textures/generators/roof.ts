// "roof": plain tiles with rounded tails, pantiles with their roll and groove, and
// slates, laid in half-bond courses from the bottom up so that each course
// overlaps the one below it, with surface noise and grime.
import { courseLayout, type CourseUnit } from "./courses";
import { mulberry32 } from "../../../platform/core/mulberry32";
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, pixelSpan, type GeneratedImage } from "./painter";
import type { GeneratorParams, Rgb } from "./params";

const KINDS = ["plain", "pantile", "slate"] as const;
type Kind = (typeof KINDS)[number];

interface RoofKind {
  width: number;
  course: number;
  across: number;
  courses: number;
  tail: number;
  shade: number;
}

const KIND_TABLE: Record<Kind, RoofKind> = {
  plain: { width: 180, course: 155, across: 6, courses: 7, tail: 0.5, shade: 0.067 },
  pantile: { width: 300, course: 335, across: 4, courses: 3, tail: 0, shade: 0.031 },
  slate: { width: 300, course: 250, across: 4, courses: 4, tail: 0, shade: 0.059 },
};

export const ROOF_DEFAULT_SEED = 4256163;

/** The brightness factor across a pantile: a wide pan, a narrow roll and the groove between them at 66 %. */
export function pantileProfile(x: number): number {
  const across = x < 0.66 ? 0.97 + 0.05 * Math.sin((Math.PI * x) / 0.66) : 0.95 + 0.22 * Math.sin((Math.PI * (x - 0.66)) / 0.34);
  return across * (1 - 0.15 * Math.exp(-(((x - 0.66) / 0.035) ** 2)));
}

export function drawRoof(params: GeneratorParams): GeneratedImage {
  const kindName = params.choice("kind", KINDS);
  const kind = KIND_TABLE[kindName];
  const color = params.color("colour", "9C4F3A");
  const seed = params.seed(ROOF_DEFAULT_SEED);
  const width = kind.across * kind.width;
  const height = kind.courses * kind.course;
  const surface = new FractalNoise([40, 12, 5], [0.45, 0.33, 0.22], layerSeed(seed, 986173851));
  const grime = ValueGrid.seeded(6, layerSeed(seed, 2007642565));
  const units = courseLayout(
    {
      rows: kind.courses,
      rowHeight: kind.course,
      joint: 0,
      tileWidth: width,
      patterns: [{ lengths: [kind.width], offset: 0 }, { lengths: [kind.width], offset: kind.width / 2 }],
    },
    mulberry32(seed),
  );
  const painter = new Painter(width, height);
  painter.fill(color[0] * 0.34, color[1] * 0.34, color[2] * 0.34);
  const tail = (kind.tail * kind.width) / 2;
  const coursePixels = Math.round(kind.course * painter.sy);
  const drawTile = (unit: CourseUnit, lift: number) => {
    const top = unit.y - lift;
    const [py0, py1] = pixelSpan(top, top + kind.course + tail, painter.sy);
    const [px0, px1] = pixelSpan(unit.x, unit.x + unit.length, painter.sx);
    const rows = py1 - py0 + 1;
    const columns = px1 - px0 + 1;
    for (let py = py0; py <= py1; py++) {
      if (py < 0 || py >= TILE_PIXELS) continue;
      const y = py - py0;
      const z = y / rows;
      for (let px = px0; px <= px1; px++) {
        const x = (px - px0 + 0.5) / columns;
        if (y >= coursePixels && y - coursePixels > (rows - coursePixels) * Math.sqrt(Math.max(0, 1 - (2 * Math.abs(x - 0.5)) ** 2))) continue;
        paintTilePixel(painter, px, py, unit, x, z, (px - px0) / painter.sx, y / painter.sy, kindName, kind, color, surface, grime);
      }
    }
  };
  for (let i = units.length - 1; i >= 0; i--) drawTile(units[i]!, 0);
  for (const unit of units) if (unit.row === kind.courses - 1) drawTile(unit, height);
  return painter.result();
}

function paintTilePixel(
  painter: Painter,
  px: number,
  py: number,
  unit: CourseUnit,
  x: number,
  z: number,
  dx: number,
  dy: number,
  kindName: Kind,
  kind: RoofKind,
  [r, g, b]: Rgb,
  surface: FractalNoise,
  grime: ValueGrid,
): void {
  const o = surface.sample(unit.u + dx, unit.v + dy) * 0.047 + unit.shade * kind.shade;
  let c = 1;
  if (kindName === "pantile") c *= pantileProfile(x);
  if (z < 0.07) c *= 1 - 0.2 * (1 - z / 0.07);
  if (Math.min(x, 1 - x) < 0.03) c *= 0.9;
  const wrapped = ((px % TILE_PIXELS) + TILE_PIXELS) % TILE_PIXELS;
  const m = Math.max(0, grime.sample(wrapped / TILE_PIXELS, (py / TILE_PIXELS) * 0.5) - 0.55) * (1 - z) * 0.55;
  painter.set(px, py, (r + o) * c * (1 - m), (g + o) * c * (1 - 0.72 * m), (b + o) * c * (1 - 0.88 * m));
}
