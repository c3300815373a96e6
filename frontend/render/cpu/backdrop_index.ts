// The direction index of the ray tracer's backdrops: 64 azimuth sectors x 32
// altitude bands, each listing the backdrop triangles that may cover it, and the
// colour a direction sees through them.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Backdrop } from "../scene/renderer";
import { TEXTURED } from "../scene/render_mesh";
import type { TextureSource } from "../scene/texture_source";
import { sampleBilinear } from "./triangle_raster";

const SECTORS = 64;
const BANDS = 32;

interface BackdropTriangle {
  backdrop: Backdrop;
  corners: [number, number, number];
  /** Unit corner directions, x y z three times. */
  directions: Float64Array;
}

function sectorOf(x: number, y: number): number {
  let azimuth = (Math.atan2(x, y) * 180) / Math.PI;
  if (azimuth < 0) azimuth += 360;
  return Math.min(SECTORS - 1, Math.floor((azimuth / 360) * SECTORS));
}

function bandOf(z: number): number {
  const altitude = (Math.asin(Math.max(-1, Math.min(1, z))) * 180) / Math.PI;
  return Math.min(BANDS - 1, Math.max(0, Math.floor(((90 - altitude) / 180) * BANDS)));
}

const texel = new Float64Array(4);

export class BackdropIndex {
  private readonly cells: BackdropTriangle[][] = Array.from({ length: SECTORS * BANDS }, () => []);

  constructor(backdrops: readonly Backdrop[], private readonly textures: TextureSource | undefined) {
    for (const backdrop of backdrops) {
      const mesh = backdrop.mesh;
      for (let k = 0; k + 2 < mesh.indexCount; k += 3) {
        const corners: [number, number, number] = [mesh.indices[k]!, mesh.indices[k + 1]!, mesh.indices[k + 2]!];
        const directions = new Float64Array(9);
        corners.forEach((v, j) => {
          const x = mesh.positions[v * 3]!, y = mesh.positions[v * 3 + 1]!, z = mesh.positions[v * 3 + 2]!;
          const length = Math.hypot(x, y, z) || 1;
          directions.set([x / length, y / length, z / length], j * 3);
        });
        this.enter({ backdrop, corners, directions });
      }
    }
  }

  private enter(triangle: BackdropTriangle): void {
    const d = triangle.directions;
    const bands = [0, 1, 2].map((j) => bandOf(d[j * 3 + 2]!));
    const azimuths = [0, 1, 2].map((j) => {
      const a = (Math.atan2(d[j * 3]!, d[j * 3 + 1]!) * 180) / Math.PI;
      return a < 0 ? a + 360 : a;
    });
    const bandFrom = Math.max(0, Math.min(...bands) - 1);
    const bandTo = Math.min(BANDS - 1, Math.max(...bands) + 1);
    const span = Math.max(...azimuths) - Math.min(...azimuths);
    const sectors: number[] = [];
    if (span > 180) for (let s = 0; s < SECTORS; s++) sectors.push(s);
    else {
      const from = Math.min(...azimuths.map((a) => Math.min(SECTORS - 1, Math.floor((a / 360) * SECTORS)))) - 1;
      const to = Math.max(...azimuths.map((a) => Math.min(SECTORS - 1, Math.floor((a / 360) * SECTORS)))) + 1;
      for (let s = from; s <= to; s++) sectors.push(((s % SECTORS) + SECTORS) % SECTORS);
    }
    for (let band = bandFrom; band <= bandTo; band++) for (const s of sectors) this.cells[band * SECTORS + s]!.push(triangle);
  }

  /** The sRGB colour seen in the unit direction, or none when no backdrop covers it. */
  colorIn(x: number, y: number, z: number): Rgba | undefined {
    const cell = this.cells[bandOf(z) * SECTORS + sectorOf(x, y)]!;
    let color: Rgba | undefined;
    for (const triangle of cell) {
      const hit = hitFromOrigin(triangle.directions, x, y, z);
      if (!hit) continue;
      const c = this.triangleColor(triangle, hit[0], hit[1]);
      if (!color) color = c;
      else {
        const a = c.a;
        color = { r: color.r + (c.r - color.r) * a, g: color.g + (c.g - color.g) * a, b: color.b + (c.b - color.b) * a, a: color.a + (1 - color.a) * a };
      }
    }
    return color;
  }

  private triangleColor(triangle: BackdropTriangle, u: number, v: number): Rgba {
    const { backdrop, corners } = triangle;
    const mesh = backdrop.mesh;
    const weights = [1 - u - v, u, v];
    const tint = backdrop.tint ?? { r: 1, g: 1, b: 1, a: 1 };
    const pixels = backdrop.texture !== undefined ? this.textures?.pixels(backdrop.texture) : undefined;
    if (pixels && mesh.textureMode === TEXTURED) {
      let tu = backdrop.uvOffset?.x ?? 0;
      let tv = backdrop.uvOffset?.y ?? 0;
      corners.forEach((c, j) => {
        tu += mesh.uvs[c * 2]! * weights[j]!;
        tv += mesh.uvs[c * 2 + 1]! * weights[j]!;
      });
      sampleBilinear(pixels, tu, tv, texel);
      return { r: (texel[0]! / 255) * tint.r, g: (texel[1]! / 255) * tint.g, b: (texel[2]! / 255) * tint.b, a: (texel[3]! / 255) * tint.a };
    }
    const channel = (k: number) =>
      corners.reduce((sum, c, j) => sum + (mesh.colorSet[c] ? mesh.colors[c * 4 + k]! : 1) * weights[j]!, 0);
    return { r: channel(0) * tint.r, g: channel(1) * tint.g, b: channel(2) * tint.b, a: channel(3) * tint.a };
  }
}

/** Barycentric (u, v) where the ray from the origin along (x, y, z) meets the triangle of directions, or none. */
function hitFromOrigin(d: Float64Array, x: number, y: number, z: number): [number, number] | undefined {
  const e1x = d[3]! - d[0]!, e1y = d[4]! - d[1]!, e1z = d[5]! - d[2]!;
  const e2x = d[6]! - d[0]!, e2y = d[7]! - d[1]!, e2z = d[8]! - d[2]!;
  const px = y * e2z - z * e2y, py = z * e2x - x * e2z, pz = x * e2y - y * e2x;
  const det = e1x * px + e1y * py + e1z * pz;
  if (Math.abs(det) < 1e-15) return undefined;
  const inv = 1 / det;
  const sx = -d[0]!, sy = -d[1]!, sz = -d[2]!;
  const u = (sx * px + sy * py + sz * pz) * inv;
  if (u < 0 || u > 1) return undefined;
  const qx = sy * e1z - sz * e1y, qy = sz * e1x - sx * e1z, qz = sx * e1y - sy * e1x;
  const v = (x * qx + y * qy + z * qz) * inv;
  if (v < 0 || u + v > 1) return undefined;
  const t = (e2x * qx + e2y * qy + e2z * qz) * inv;
  return t > 0 ? [u, v] : undefined;
}
