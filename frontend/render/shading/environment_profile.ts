// The sky-and-ground light profile over elevation from which the environment is
// generated: 1024 linear colours from z = -1 to 1, blurred per level of detail, and
// the environment intensity that matches it to the ambient light.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { luminance, srgbToLinear } from "./color_space";

const ENTRIES = 1024;
export const LEVEL_SIZES = [64, 32, 16, 8, 4, 2, 1] as const;
export const DEFAULT_SKY: Rgba = { r: 200 / 255, g: 210 / 255, b: 230 / 255, a: 1 };
export const DEFAULT_GROUND: Rgba = { r: 145 / 255, g: 140 / 255, b: 135 / 255, a: 1 };

type Profile = Float64Array;

function rawProfile(sky: Rgba, ground: Rgba): Profile {
  const s = [srgbToLinear(sky.r), srgbToLinear(sky.g), srgbToLinear(sky.b)];
  const g = [srgbToLinear(ground.r), srgbToLinear(ground.g), srgbToLinear(ground.b)];
  const skyLuminance = luminance(s[0]!, s[1]!, s[2]!);
  const out = new Float64Array(ENTRIES * 3);
  for (let i = 0; i < ENTRIES; i++) {
    const z = (2 * i + 1) / ENTRIES - 1;
    for (let k = 0; k < 3; k++) {
      if (z >= 0) {
        const t = Math.sqrt(z);
        const pale = s[k]! + (skyLuminance - s[k]!) * 0.6 * (1 - t);
        out[i * 3 + k] = pale * (1.5 + (0.8 - 1.5) * t);
      } else {
        out[i * 3 + k] = g[k]! * (1 + (0.8 - 1) * -z);
      }
    }
  }
  return out;
}

function meanLuminance(profile: Profile): number {
  let sum = 0;
  for (let i = 0; i < ENTRIES; i++) sum += luminance(profile[i * 3]!, profile[i * 3 + 1]!, profile[i * 3 + 2]!);
  return sum / ENTRIES;
}

function boxBlur(profile: Profile, halfWidth: number): Profile {
  if (halfWidth <= 0) return profile.slice();
  const out = new Float64Array(profile.length);
  for (let i = 0; i < ENTRIES; i++) {
    const from = Math.max(0, i - halfWidth);
    const to = Math.min(ENTRIES - 1, i + halfWidth);
    for (let k = 0; k < 3; k++) {
      let sum = 0;
      for (let j = from; j <= to; j++) sum += profile[j * 3 + k]!;
      out[i * 3 + k] = sum / (to - from + 1);
    }
  }
  return out;
}

export class EnvironmentProfile {
  private readonly raw: Profile;
  private readonly levels: (Profile | undefined)[] = [];
  /** 1 / the largest entry of the level-0 blurred profile. */
  readonly scale: number;

  constructor(sky: Rgba = DEFAULT_SKY, ground: Rgba = DEFAULT_GROUND) {
    let raw = rawProfile(sky, ground);
    if (!(meanLuminance(raw) > 0)) raw = rawProfile(DEFAULT_SKY, DEFAULT_GROUND);
    this.raw = raw;
    const level0 = this.level(0);
    let largest = 0;
    for (const v of level0) largest = Math.max(largest, v);
    this.scale = largest > 0 ? 1 / largest : 1;
  }

  /** Level k blurred with a box of half width round(b/2 x 1024) entries, b = max(min(1, k/3)², 1.5/size). */
  level(k: number): Profile {
    const index = Math.max(0, Math.min(LEVEL_SIZES.length - 1, Math.round(k)));
    let level = this.levels[index];
    if (!level) {
      const b = Math.max(Math.min(1, index / 3) ** 2, 1.5 / LEVEL_SIZES[index]!);
      level = boxBlur(this.raw, Math.round((b / 2) * ENTRIES));
      this.levels[index] = level;
    }
    return level;
  }

  /** The normalised linear colour of a level at elevation z (-1..1) into `out`. */
  sample(k: number, z: number, out: Float64Array | number[]): void {
    const level = this.level(k);
    const entry = Math.min(ENTRIES - 1, Math.max(0, Math.floor(((z + 1) / 2) * ENTRIES)));
    for (let c = 0; c < 3; c++) out[c] = level[entry * 3 + c]! * this.scale;
  }

  /** Strength x ambient intensity x luminance(ambient colour) / (mean profile luminance x scale). */
  intensity(strength: number, ambientIntensity: number, ambientColor: Rgba): number {
    const mean = meanLuminance(this.level(0)) * this.scale;
    const ambient = luminance(srgbToLinear(ambientColor.r), srgbToLinear(ambientColor.g), srgbToLinear(ambientColor.b));
    return mean > 0 ? (Math.max(0, strength) * ambientIntensity * ambient) / mean : 0;
  }
}
