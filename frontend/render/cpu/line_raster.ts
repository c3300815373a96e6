// Line rasterising of the software 3-D renderer: near-plane cut, outcode clipping to
// the unit cube and a DDA whose depth is pulled forward by one step's depth change,
// so that a line lying on a face stays visible.
import { blendPixel, packBytes } from "./pixel_buffer";
import type { RasterTarget } from "./raster_target";

const NEAR_W = 1e-6;
const MAX_CLIP_STEPS = 7;

function outcode(x: number, y: number, z: number): number {
  return (x < -1 ? 1 : 0) | (x > 1 ? 2 : 0) | (y < -1 ? 4 : 0) | (y > 1 ? 8 : 0) | (z < -1 ? 16 : 0) | (z > 1 ? 32 : 0);
}

/**
 * Draws the segment between two clip-space points (x, y, z, w) in one colour (0..255
 * channels); opaque pixels are written with depth, lower alpha blends.
 */
export function drawLine3d(
  target: RasterTarget,
  a: readonly number[],
  b: readonly number[],
  color: readonly [number, number, number, number],
  depthTest: boolean,
): void {
  let [ax, ay, az, aw] = a as [number, number, number, number];
  let [bx, by, bz, bw] = b as [number, number, number, number];
  if (aw <= 0 && bw <= 0) return;
  if (aw < NEAR_W || bw < NEAR_W) {
    const t = (NEAR_W - aw) / (bw - aw);
    const cx = ax + (bx - ax) * t, cy = ay + (by - ay) * t, cz = az + (bz - az) * t;
    if (aw < NEAR_W) [ax, ay, az, aw] = [cx, cy, cz, NEAR_W];
    else [bx, by, bz, bw] = [cx, cy, cz, NEAR_W];
  }
  const p = [ax / aw, ay / aw, az / aw];
  const q = [bx / bw, by / bw, bz / bw];
  let codeP = outcode(p[0]!, p[1]!, p[2]!);
  let codeQ = outcode(q[0]!, q[1]!, q[2]!);
  for (let step = 0; step < MAX_CLIP_STEPS && (codeP | codeQ) !== 0; step++) {
    if ((codeP & codeQ) !== 0) return;
    const outside = codeP !== 0 ? p : q;
    const code = codeP !== 0 ? codeP : codeQ;
    const other = outside === p ? q : p;
    const bit = code & -code;
    const axis = bit <= 2 ? 0 : bit <= 8 ? 1 : 2;
    const bound = bit === 1 || bit === 4 || bit === 16 ? -1 : 1;
    const t = (bound - outside[axis]!) / (other[axis]! - outside[axis]!);
    for (let k = 0; k < 3; k++) outside[k] = k === axis ? bound : outside[k]! + (other[k]! - outside[k]!) * t;
    if (outside === p) codeP = outcode(p[0]!, p[1]!, p[2]!);
    else codeQ = outcode(q[0]!, q[1]!, q[2]!);
  }
  if ((codeP | codeQ) !== 0) return;
  const { width, height, pixels, data, depth } = target;
  const x0 = width / 2 + (width / 2) * p[0]!;
  const y0 = height / 2 - (height / 2) * p[1]!;
  const x1 = width / 2 + (width / 2) * q[0]!;
  const y1 = height / 2 - (height / 2) * q[1]!;
  const dx = x1 - x0;
  const dy = y1 - y0;
  const steps = Math.max(Math.abs(dx), Math.abs(dy));
  const n = Math.max(1, Math.ceil(steps));
  const dz = q[2]! - p[2]!;
  const offset = Math.abs(dz) / Math.max(steps, 1e-12) + 1e-6;
  const [r, g, bl, alpha] = color;
  const opaque = alpha >= 255;
  const packed = packBytes(r, g, bl, 255);
  const useDepth = depthTest && depth !== undefined;
  for (let i = 0; i <= n; i++) {
    const t = i / n;
    const x = Math.floor(x0 + dx * t);
    const y = Math.floor(y0 + dy * t);
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    const index = y * width + x;
    const z = p[2]! + dz * t - offset;
    if (useDepth && !(z < depth![index]!)) continue;
    if (opaque) {
      pixels[index] = packed;
      if (useDepth) depth![index] = z;
    } else if (alpha > 0) {
      blendPixel(data, index * 4, r, g, bl, alpha);
    }
  }
}
