// Contour lines of a height grid: levels from a start height in steps of an
// interval (the first at or above the lowest height, up to the highest,
// each rounded to 1e-9, at most `MAX_CONTOUR_LEVELS`), per level marching
// squares over the cells (a corner is inside at or above the level; the two
// saddle cases decided by the cell's mean height; crossings interpolated
// along the cell edges), the segments chained into polylines by the edges
// they share.
import { heightRange, type HeightGrid } from "./height_grid";

export const MAX_CONTOUR_LEVELS = 1000;
export const BAD_INTERVAL = "heightInterval must be positive";

export interface ContourLevel {
  level: number;
  /** Polylines in the element frame; a closed ring repeats its first point at the end. */
  lines: { x: number; y: number }[][];
}

/** The contour levels for the heights; none when the interval is not positive. */
export function contourLevels(low: number, high: number, start: number, interval: number): number[] | string {
  if (!(interval > 0)) return BAD_INTERVAL;
  const levels: number[] = [];
  const first = Math.ceil((low - start) / interval - 1e-12);
  for (let k = first; levels.length < MAX_CONTOUR_LEVELS; k++) {
    const level = Math.round((start + k * interval) * 1e9) / 1e9;
    if (level > high) break;
    if (level >= low) levels.push(level);
  }
  return levels;
}

// Cell edges: 0 bottom (i,j)-(i+1,j), 1 right (i+1,j)-(i+1,j+1), 2 top (i,j+1)-(i+1,j+1), 3 left (i,j)-(i,j+1).
const SEGMENTS: readonly (readonly (readonly [number, number])[])[] = (() => {
  const table: [number, number][][] = [];
  for (let c = 0; c < 16; c++) {
    const a = c & 1;
    const b = (c >> 1) & 1;
    const cc = (c >> 2) & 1;
    const d = (c >> 3) & 1;
    const crossing: number[] = [];
    if (a !== b) crossing.push(0);
    if (b !== cc) crossing.push(1);
    if (d !== cc) crossing.push(2);
    if (a !== d) crossing.push(3);
    table.push(crossing.length === 2 ? [[crossing[0]!, crossing[1]!]] : []);
  }
  return table;
})();

/** Saddles: which corners the segments cut off, by whether the cell's middle is inside. */
function saddleSegments(cell: number, middleInside: boolean): readonly (readonly [number, number])[] {
  // Case 5: a and c inside; case 10: b and d inside. Cutting off a is (3, 0), b (0, 1), c (1, 2), d (2, 3).
  const cutBAndD: [number, number][] = [[0, 1], [2, 3]];
  const cutAAndC: [number, number][] = [[3, 0], [1, 2]];
  if (cell === 5) return middleInside ? cutBAndD : cutAAndC;
  return middleInside ? cutAAndC : cutBAndD;
}

/** The contours of one level in the element frame. */
export function contourLines(grid: HeightGrid, sizeX: number, sizeY: number, level: number): { x: number; y: number }[][] {
  const { resX, resY, values } = grid;
  const row = resX + 1;
  const cellX = sizeX / resX;
  const cellY = sizeY / resY;
  // Crossing points keyed by edge: horizontal edge (i, j)-(i+1, j) is 2 × (j × row + i), vertical (i, j)-(i, j+1) is that + 1.
  const points = new Map<number, { x: number; y: number }>();
  const ends = new Map<number, number[]>();
  const segments: [number, number][] = [];
  const cross = (key: number, ha: number, hb: number, ax: number, ay: number, bx: number, by: number): number => {
    if (!points.has(key)) {
      const t = (level - ha) / (hb - ha);
      points.set(key, { x: ax + (bx - ax) * t, y: ay + (by - ay) * t });
    }
    return key;
  };
  for (let j = 0; j < resY; j++) {
    for (let i = 0; i < resX; i++) {
      const n = j * row + i;
      const ha = values[n]!;
      const hb = values[n + 1]!;
      const hc = values[n + row + 1]!;
      const hd = values[n + row]!;
      const cell = (ha >= level ? 1 : 0) | (hb >= level ? 2 : 0) | (hc >= level ? 4 : 0) | (hd >= level ? 8 : 0);
      if (cell === 0 || cell === 15) continue;
      const pairs = cell === 5 || cell === 10 ? saddleSegments(cell, (ha + hb + hc + hd) / 4 >= level) : SEGMENTS[cell]!;
      const x0 = i * cellX;
      const x1 = (i + 1) * cellX;
      const y0 = j * cellY;
      const y1 = (j + 1) * cellY;
      const edgePoint = (edge: number): number => {
        if (edge === 0) return cross(2 * n, ha, hb, x0, y0, x1, y0);
        if (edge === 1) return cross(2 * (n + 1) + 1, hb, hc, x1, y0, x1, y1);
        if (edge === 2) return cross(2 * (n + row), hd, hc, x0, y1, x1, y1);
        return cross(2 * n + 1, ha, hd, x0, y0, x0, y1);
      };
      for (const [e0, e1] of pairs) {
        const s = segments.length;
        const p = edgePoint(e0);
        const q = edgePoint(e1);
        segments.push([p, q]);
        for (const key of [p, q]) {
          const list = ends.get(key);
          if (list === undefined) ends.set(key, [s]);
          else list.push(s);
        }
      }
    }
  }
  return chain(segments, ends).map((keys) => keys.map((key) => points.get(key)!));
}

/** Joins segments that share an end into polylines (open ones from one of their ends first). */
function chain(segments: readonly [number, number][], ends: ReadonlyMap<number, number[]>): number[][] {
  const used = new Uint8Array(segments.length);
  const lines: number[][] = [];
  const walk = (start: number, from: number): number[] => {
    const line = [from];
    let at = from;
    let segment = start;
    while (segment >= 0) {
      used[segment] = 1;
      const [p, q] = segments[segment]!;
      at = p === at ? q : p;
      line.push(at);
      segment = (ends.get(at) ?? []).find((s) => used[s] === 0) ?? -1;
    }
    return line;
  };
  // Open lines first, from an end that only one segment touches; then the rings.
  for (const [key, list] of ends) {
    if (list.length === 1 && used[list[0]!] === 0) lines.push(walk(list[0]!, key));
  }
  for (let s = 0; s < segments.length; s++) if (used[s] === 0) lines.push(walk(s, segments[s]![0]));
  return lines;
}

/** Every level's contours, or the interval's fault. */
export function terrainContours(grid: HeightGrid, sizeX: number, sizeY: number, start: number, interval: number): ContourLevel[] | string {
  const { low, high } = heightRange(grid.values);
  const levels = contourLevels(low, high, start, interval);
  if (typeof levels === "string") return levels;
  return levels.map((level) => ({ level, lines: contourLines(grid, sizeX, sizeY, level) }));
}
