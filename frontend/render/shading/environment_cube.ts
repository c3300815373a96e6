// The environment cube map generated from a sky and a ground colour: seven
// levels (64 down to 1 texels a side), six faces each (+X, -X, +Y, -Y, +Z, -Z,
// world z up), every texel the blurred profile at the texel's elevation.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { linearToSrgb } from "./color_space";
import { EnvironmentProfile, LEVEL_SIZES } from "./environment_profile";

export interface CubeLevel {
  size: number;
  /** RGBA8 faces in the order +X, -X, +Y, -Y, +Z, -Z. */
  faces: Uint8Array[];
}

/** The elevation coordinate f(u, v) of each face: -u, u, v, -v, 1, -1. */
const FACE_Z: readonly ((u: number, v: number) => number)[] = [(u) => -u, (u) => u, (_, v) => v, (_, v) => -v, () => 1, () => -1];

export function environmentCube(profile: EnvironmentProfile): CubeLevel[] {
  const color = [0, 0, 0];
  return LEVEL_SIZES.map((size, level) => {
    const faces = FACE_Z.map((f) => {
      const bytes = new Uint8Array(size * size * 4);
      for (let l = 0; l < size; l++) {
        const v = (2 * l + 1) / size - 1;
        for (let n = 0; n < size; n++) {
          const u = (2 * n + 1) / size - 1;
          profile.sample(level, f(u, v) / Math.hypot(1, u, v), color);
          const o = (l * size + n) * 4;
          for (let c = 0; c < 3; c++) bytes[o + c] = Math.round(Math.min(1, linearToSrgb(color[c]!)) * 255);
          bytes[o + 3] = 255;
        }
      }
      return bytes;
    });
    return { size, faces };
  });
}

export function environmentCubeOf(sky: Rgba, ground: Rgba): { profile: EnvironmentProfile; levels: CubeLevel[] } {
  const profile = new EnvironmentProfile(sky, ground);
  return { profile, levels: environmentCube(profile) };
}
