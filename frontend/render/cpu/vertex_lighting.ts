// Per-vertex lighting of the software 3-D rasteriser: an ambient term plus the sun
// on the normal, times the exposure, tone mapped and turned into sRGB bytes.
import { Vec3 } from "../../platform/core/vec3";
import type { LightSet } from "../scene/lights";
import type { ToneMappingOperator } from "../scene/render_features";
import { toneMap } from "../shading/color_space";
import { linearOf, srgbByteOf } from "./color_tables";

export interface VertexLight {
  /** Unit vector towards the sun. */
  toLight: Vec3;
  ambient: number;
  sun: number;
  exposure: number;
  operator: ToneMappingOperator;
}

/** Toward-light = minus the sun's direction ((0, 0, 1) without a sun); ambient 0.4 and sun 0.6 when missing. */
export function vertexLight(lights: LightSet, exposure: number, operator: ToneMappingOperator): VertexLight {
  const sun = lights.sunLight();
  const ambient = lights.ambientLight();
  return {
    toLight: sun?.direction ? sun.direction.negate().normalize() : new Vec3(0, 0, 1),
    ambient: ambient ? ambient.intensity : 0.4,
    sun: sun ? sun.intensity : 0.6,
    exposure,
    operator,
  };
}

const scratch = [0, 0, 0];

/**
 * The lit sRGB bytes (0..255) of a vertex colour (0..1 sRGB) with the normal (nx, ny, nz);
 * a zero normal counts as a vertex without one (ambient + half the sun).
 */
export function lightVertex(light: VertexLight, r: number, g: number, b: number, nx: number, ny: number, nz: number, out: Float64Array, o: number): void {
  const hasNormal = nx !== 0 || ny !== 0 || nz !== 0;
  const lambert = hasNormal ? Math.max(0, nx * light.toLight.x + ny * light.toLight.y + nz * light.toLight.z) : 0.5;
  const factor = (lambert * light.sun + light.ambient) * light.exposure;
  scratch[0] = linearOf(r) * factor;
  scratch[1] = linearOf(g) * factor;
  scratch[2] = linearOf(b) * factor;
  toneMap(light.operator, scratch);
  out[o] = srgbByteOf(scratch[0]!);
  out[o + 1] = srgbByteOf(scratch[1]!);
  out[o + 2] = srgbByteOf(scratch[2]!);
}
