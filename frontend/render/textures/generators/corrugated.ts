// "corrugated": sine or box profiled sheet, lit across its pitch, with weathering
// streaks that spare the crests, a shaded top edge and fine noise.
import { FractalNoise, layerSeed, ValueGrid } from "./noise";
import { Painter, TILE_PIXELS, type GeneratedImage } from "./painter";
import type { GeneratorParams } from "./params";

const PROFILES = ["sine", "box"] as const;

const PROFILE_TABLE: Record<(typeof PROFILES)[number], { pitch: number; pitches: number; length: number }> = {
  sine: { pitch: 76, pitches: 8, length: 760 },
  box: { pitch: 177, pitches: 4, length: 900 },
};

export const CORRUGATED_DEFAULT_SEED = 7000601;

/** Height 0..1 of the profile at k = 0..1 across one pitch. */
function profileHeight(profile: (typeof PROFILES)[number], k: number): number {
  if (profile === "sine") return 0.5 - 0.5 * Math.cos(2 * Math.PI * k);
  if (k < 0.42) return 0.18;
  if (k < 0.5) return 0.18 + ((k - 0.42) / 0.08) * 0.82;
  if (k < 0.86) return 1;
  return 1 - (k - 0.86) / 0.14;
}

export function drawCorrugated(params: GeneratorParams): GeneratedImage {
  const profile = params.choice("profile", PROFILES);
  const sheet = params.color("sheet", "8B8D8A");
  const weathering = params.unit("weathering", 0.5);
  const seed = params.seed(CORRUGATED_DEFAULT_SEED);
  const { pitch, pitches, length } = PROFILE_TABLE[profile];
  const width = pitches * pitch;
  const fine = new FractalNoise([180, 60, 20], [0.4, 0.35, 0.25], layerSeed(seed, 2923329));
  const streaks = ValueGrid.seeded(24, layerSeed(seed, 8516525));
  const painter = new Painter(width, length);
  const toPeriod = 1000 / TILE_PIXELS;
  painter.everyPixel((px, py, p, q) => {
    const l = profileHeight(profile, (p % pitch) / pitch);
    let brightness = 0.72 + 0.42 * l;
    if (weathering > 0) brightness *= 1 - Math.max(0, streaks.sample(p / width, (q / length) * 0.2) - 0.38) * weathering * (1 - 0.7 * l);
    if (q / length < 0.035) brightness *= 1 - 0.22 * (1 - q / length / 0.035);
    const f = brightness * (1 + fine.sample(px * toPeriod, py * toPeriod) * 0.05);
    painter.set(px, py, sheet[0] * f, sheet[1] * f, sheet[2] * f);
  });
  return painter.result();
}
