// The closed block of a terrain: the top surface over the height grid (one
// vertex per grid point with the normal of the central differences), the
// bottom as a downward copy of every drawn top triangle at z = 0, and walls
// along the four borders down to the base. Top colours come from the `top`
// material or, with a palette, from 64 height levels × 8 slope levels of the
// palette's gradient mixed towards its steep colour. Built straight into
// typed arrays: a 400 × 400 block has 160,801 top vertices.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { Material } from "../../render/materials/material";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { isVoid, type HeightGrid } from "./height_grid";

export type PaletteId = "alpine" | "meadow" | "moorland" | "desert" | "autumn";
export const PALETTE_IDS: readonly string[] = ["none", "alpine", "meadow", "moorland", "desert", "autumn"];

interface Palette {
  stops: readonly (readonly [number, string])[];
  steep: string;
}

const PALETTES: Readonly<Record<PaletteId, Palette>> = {
  alpine: { stops: [[0, "#4a6b33"], [0.3, "#6b7f3d"], [0.55, "#7e764f"], [0.72, "#78726c"], [0.88, "#c0c2c7"], [1, "#fafcff"]], steep: "#706c66" },
  meadow: { stops: [[0, "#8c8f66"], [0.15, "#5c7a3d"], [0.5, "#4a6b33"], [0.8, "#5a663d"], [1, "#7a785c"]], steep: "#8c8578" },
  moorland: { stops: [[0, "#4f573d"], [0.35, "#706142"], [0.65, "#785c59"], [0.85, "#665c57"], [1, "#9e9994"]], steep: "#686460" },
  desert: { stops: [[0, "#c2ad7a"], [0.35, "#b88c57"], [0.7, "#995c40"], [1, "#b8a38f"]], steep: "#8c543a" },
  autumn: { stops: [[0, "#6b6638"], [0.3, "#9e732e"], [0.6, "#8c4d29"], [0.85, "#73665c"], [1, "#d9dbe0"]], steep: "#736961" },
};

const HEIGHT_LEVELS = 64;
const SLOPE_LEVELS = 8;
const GRADIENT_ENTRIES = 256;
const COS_GENTLE = Math.cos((32 * Math.PI) / 180);
const COS_STEEP = Math.cos((55 * Math.PI) / 180);

function hexColor(hex: string): [number, number, number] {
  const n = parseInt(hex.slice(1), 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

export function isPalette(id: string): id is PaletteId {
  return id in PALETTES;
}

/** The palette gradient sampled to 256 entries, linear between its stops (0..255 channels). */
function gradient(palette: Palette): [number, number, number][] {
  const stops = palette.stops.map(([at, hex]) => [at, hexColor(hex)] as const);
  return Array.from({ length: GRADIENT_ENTRIES }, (_, k) => {
    const t = k / (GRADIENT_ENTRIES - 1);
    const upper = stops.findIndex(([at]) => at >= t);
    if (upper <= 0) return [...stops[Math.max(0, upper)]![1]] as [number, number, number];
    const [a, ca] = stops[upper - 1]!;
    const [b, cb] = stops[upper]!;
    const f = (t - a) / (b - a);
    return [0, 1, 2].map((c) => ca[c]! + (cb[c]! - ca[c]!) * f) as [number, number, number];
  });
}

const GRADIENTS = Object.fromEntries(Object.entries(PALETTES).map(([id, palette]) => [id, gradient(palette)])) as Record<PaletteId, [number, number, number][]>;

/** The colour of a height level (0..63) and slope level (0..7) in the palette, channels 0..1. */
export function paletteColor(id: PaletteId, heightLevel: number, slopeLevel: number): Rgba {
  const palette = PALETTES[id];
  const base = GRADIENTS[id][Math.round((heightLevel / (HEIGHT_LEVELS - 1)) * (GRADIENT_ENTRIES - 1))]!;
  const steep = hexColor(palette.steep);
  const f = slopeLevel / (SLOPE_LEVELS - 1);
  const [r, g, b] = [0, 1, 2].map((c) => (base[c]! + (steep[c]! - base[c]!) * f) / 255) as [number, number, number];
  return { r, g, b, a: 1 };
}

function smoothstep(edge0: number, edge1: number, x: number): number {
  const t = Math.min(1, Math.max(0, (x - edge0) / (edge1 - edge0)));
  return t * t * (3 - 2 * t);
}

/** The palette cell of a point: height level × 8 + slope level. */
export function paletteLevel(height: number, normalZ: number, baseHeight: number, span: number): number {
  const heightLevel = Math.round(Math.min(1, Math.max(0, (height - baseHeight) / span)) * (HEIGHT_LEVELS - 1));
  const slopeLevel = Math.round(smoothstep(COS_GENTLE, COS_STEEP, normalZ) * (SLOPE_LEVELS - 1));
  return heightLevel * SLOPE_LEVELS + slopeLevel;
}

export interface TerrainLook {
  sizeX: number;
  sizeY: number;
  /** "none" or a palette id. */
  palette: string;
  paletteBaseHeight: number;
  paletteSpan: number;
  top: Material;
  wall: Material;
  bottom: Material;
  transposedTexture: boolean;
}

/** The triangle count a grid of this resolution can have (top, bottom and walls). */
export function terrainTriangleBound(resX: number, resY: number): number {
  return 4 * resX * resY + 4 * (resX + resY);
}

class TypedBuilder {
  readonly positions: Float64Array;
  readonly normals: Float64Array;
  readonly uvs: Float64Array;
  readonly materials: Uint32Array;
  readonly triangles: Uint32Array;
  vertexCount = 0;
  indexCount = 0;

  constructor(vertices: number, triangles: number) {
    this.positions = new Float64Array(3 * vertices);
    this.normals = new Float64Array(3 * vertices);
    this.uvs = new Float64Array(2 * vertices);
    this.materials = new Uint32Array(vertices);
    this.triangles = new Uint32Array(3 * triangles);
  }

  vertex(x: number, y: number, z: number, nx: number, ny: number, nz: number, u: number, v: number, material: number): number {
    const n = this.vertexCount++;
    this.positions[3 * n] = x;
    this.positions[3 * n + 1] = y;
    this.positions[3 * n + 2] = z;
    this.normals[3 * n] = nx;
    this.normals[3 * n + 1] = ny;
    this.normals[3 * n + 2] = nz;
    this.uvs[2 * n] = u;
    this.uvs[2 * n + 1] = v;
    this.materials[n] = material;
    return n;
  }

  triangle(a: number, b: number, c: number): void {
    this.triangles[this.indexCount++] = a;
    this.triangles[this.indexCount++] = b;
    this.triangles[this.indexCount++] = c;
  }

  mesh(into: TriMesh): TriMesh {
    const v = this.vertexCount;
    into.setTyped(
      { positions: this.positions.subarray(0, 3 * v), normals: this.normals.subarray(0, 3 * v), uvs: this.uvs.subarray(0, 2 * v), materials: this.materials.subarray(0, v) },
      this.triangles.subarray(0, this.indexCount),
    );
    return into;
  }
}

/** The top normal at each grid point: the cross product of the central differences (one cell each side, clamped), (0, 0, 1) when degenerate. */
function topNormals(grid: HeightGrid, cellX: number, cellY: number): Float64Array {
  const { resX, resY, values } = grid;
  const row = resX + 1;
  const normals = new Float64Array(3 * values.length);
  for (let j = 0; j <= resY; j++) {
    const j0 = Math.max(0, j - 1);
    const j1 = Math.min(resY, j + 1);
    for (let i = 0; i <= resX; i++) {
      const i0 = Math.max(0, i - 1);
      const i1 = Math.min(resX, i + 1);
      const dx = (values[j * row + i1]! - values[j * row + i0]!) / ((i1 - i0) * cellX);
      const dy = (values[j1 * row + i]! - values[j0 * row + i]!) / ((j1 - j0) * cellY);
      const n = j * row + i;
      const length = Math.hypot(dx, dy, 1);
      if (!Number.isFinite(length)) {
        normals[3 * n + 2] = 1;
        continue;
      }
      normals[3 * n] = -dx / length;
      normals[3 * n + 1] = -dy / length;
      normals[3 * n + 2] = 1 / length;
    }
  }
  return normals;
}

/** Whether a top triangle is drawn: not all three of its corners are void. */
function drawn(values: Float32Array, a: number, b: number, c: number): boolean {
  return !(isVoid(values[a]!) && isVoid(values[b]!) && isVoid(values[c]!));
}

/** The closed block in the element frame (model millimetres). */
export function buildTerrainMesh(grid: HeightGrid, look: TerrainLook): TriMesh {
  const { resX, resY, values } = grid;
  const row = resX + 1;
  const points = values.length;
  const cellX = look.sizeX / resX;
  const cellY = look.sizeY / resY;
  const out = new TypedBuilder(2 * points + 8 * (resX + resY), terrainTriangleBound(resX, resY));
  const mesh = new TriMesh();
  const normals = topNormals(grid, cellX, cellY);
  const palette = look.palette;
  const paletteMaterials = new Map<number, number>();
  const topMaterial = isPalette(palette) ? -1 : mesh.materials.add(look.top);
  const materialAt = (n: number): number => {
    if (topMaterial >= 0) return topMaterial;
    const level = paletteLevel(values[n]!, normals[3 * n + 2]!, look.paletteBaseHeight, look.paletteSpan);
    let index = paletteMaterials.get(level);
    if (index === undefined) {
      const color = paletteColor(palette as PaletteId, level >> 3, level & 7);
      paletteMaterials.set(level, (index = mesh.materials.add(new Material(color, undefined, 0, 0.9))));
    }
    return index;
  };
  const uvOf = (x: number, y: number): [number, number] =>
    look.transposedTexture ? [y / look.sizeY, 1 - x / look.sizeX] : [x / look.sizeX, 1 - y / look.sizeY];
  // Top vertices carry the grid index as their vertex index.
  for (let j = 0; j <= resY; j++) {
    for (let i = 0; i <= resX; i++) {
      const n = j * row + i;
      const x = i * cellX;
      const y = j * cellY;
      const [u, v] = uvOf(x, y);
      out.vertex(x, y, values[n]!, normals[3 * n]!, normals[3 * n + 1]!, normals[3 * n + 2]!, u, v, materialAt(n));
    }
  }
  const bottomMaterial = mesh.materials.add(look.bottom);
  for (let j = 0; j <= resY; j++) {
    for (let i = 0; i <= resX; i++) {
      const [u, v] = uvOf(i * cellX, j * cellY);
      out.vertex(i * cellX, j * cellY, 0, 0, 0, -1, u, v, bottomMaterial);
    }
  }
  for (let j = 0; j < resY; j++) {
    for (let i = 0; i < resX; i++) {
      const a = j * row + i;
      const b = a + 1;
      const c = a + row + 1;
      const d = a + row;
      if (drawn(values, a, b, c)) {
        out.triangle(a, b, c);
        out.triangle(points + a, points + c, points + b);
      }
      if (drawn(values, a, c, d)) {
        out.triangle(a, c, d);
        out.triangle(points + a, points + d, points + c);
      }
    }
  }
  const wallMaterial = mesh.materials.add(look.wall);
  // One wall quad from a to b (left to right seen from outside), each end at its height, down to z = 0.
  const wall = (ax: number, ay: number, ha: number, bx: number, by: number, hb: number, along: number, nx: number, ny: number): void => {
    if (isVoid(ha) && isVoid(hb)) return;
    const step = Math.hypot(bx - ax, by - ay) * 0.001;
    const u0 = along * 0.001;
    const p0 = out.vertex(ax, ay, 0, nx, ny, 0, u0, 0, wallMaterial);
    const p1 = out.vertex(bx, by, 0, nx, ny, 0, u0 + step, 0, wallMaterial);
    const p2 = out.vertex(bx, by, hb, nx, ny, 0, u0 + step, hb * 0.001, wallMaterial);
    const p3 = out.vertex(ax, ay, ha, nx, ny, 0, u0, ha * 0.001, wallMaterial);
    if (!isVoid(hb)) out.triangle(p0, p1, p2);
    if (!isVoid(ha)) out.triangle(p0, p2, p3);
  };
  const h = (i: number, j: number) => values[j * row + i]!;
  const X = look.sizeX;
  const Y = look.sizeY;
  for (let i = 0; i < resX; i++) {
    wall(i * cellX, 0, h(i, 0), (i + 1) * cellX, 0, h(i + 1, 0), i * cellX, 0, -1);
    const k = resX - 1 - i;
    wall((k + 1) * cellX, Y, h(k + 1, resY), k * cellX, Y, h(k, resY), i * cellX, 0, 1);
  }
  for (let j = 0; j < resY; j++) {
    wall(X, j * cellY, h(resX, j), X, (j + 1) * cellY, h(resX, j + 1), j * cellY, 1, 0);
    const k = resY - 1 - j;
    wall(0, (k + 1) * cellY, h(0, k + 1), 0, k * cellY, h(0, k), j * cellY, -1, 0);
  }
  return out.mesh(mesh);
}
