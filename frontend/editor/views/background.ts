// The background colour of a view: the plan's in 2-D; in 3-D the plan's 3-D
// background, else sky blue behind a sky backdrop, else the plan's; following
// the sun's daylight and twilight when the sky follows the sun. The renderer is
// told only when the colour changes at 8 levels per channel.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { luminance } from "../../render/shading/color_space";
import { mixColor } from "./simulated_sun";
import type { ModeKind } from "./view_kinds";

export const SKY_BLUE: Rgba = { r: 0x9c / 255, g: 0xc4 / 255, b: 0xe4 / 255, a: 1 };
const NIGHT_SKY: Rgba = { r: 0x0b / 255, g: 0x10 / 255, b: 0x26 / 255, a: 1 };
const TWILIGHT_GLOW: Rgba = { r: 1, g: 0x9e / 255, b: 0x5e / 255, a: 1 };

export interface BackgroundInputs {
  kind: ModeKind;
  planBackground: Rgba;
  background3d: Rgba | undefined;
  skyShown: boolean;
  /** The sky follows the simulated sun. */
  followsSun: boolean;
  daylight: number;
  sunElevationDeg: number;
}

export function backgroundColor(inputs: BackgroundInputs): Rgba {
  if (inputs.kind === "2d") return { ...inputs.planBackground };
  let color = inputs.background3d ?? (inputs.skyShown ? SKY_BLUE : inputs.planBackground);
  if (inputs.followsSun) {
    color = mixColor(NIGHT_SKY, color, inputs.daylight);
    color = mixColor(color, TWILIGHT_GLOW, Math.min(1, Math.max(0, 1 - Math.abs(inputs.sunElevationDeg) / 6)) * 0.12);
  }
  return { ...color, a: 1 };
}

export interface BackgroundChange {
  color: Rgba;
  /** 0.45 x the colour's luminance: the environment strength that goes with it. */
  ambientTint: number;
}

/** Passes a background on only when it differs at 8 levels per channel from the last one passed. */
export class BackgroundFilter {
  private key: string | undefined;

  change(color: Rgba): BackgroundChange | undefined {
    const key = [color.r, color.g, color.b].map((c) => Math.round(Math.min(1, Math.max(0, c)) * 7)).join(",");
    if (key === this.key) return undefined;
    this.key = key;
    return { color: { ...color }, ambientTint: 0.45 * luminance(color.r, color.g, color.b) };
  }

  reset(): void {
    this.key = undefined;
  }
}
