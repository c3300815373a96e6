// Sculpting terrain blocks: the Gaussian brush (raise, lower, flatten,
// smooth) applied to every selected block under it in its own frame, the
// shift of whole blocks, the palette band matched to the heights, and the
// seams that keep neighbouring blocks joined (the finer edge follows the
// coarser one after each stroke).
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { heightRange, type HeightGrid } from "./height_grid";
import type { ParametricTerrain } from "./parametric_terrain";

export type Brush = "raise" | "lower" | "flatten" | "smooth";
export const BRUSHES: readonly Brush[] = ["raise", "lower", "flatten", "smooth"];

/** A selected block with its frames. */
export interface SculptBlock {
  terrain: ParametricTerrain;
  toWorld: Mat4;
  toLocal: Mat4;
}

export function sculptBlock(terrain: ParametricTerrain): SculptBlock {
  const toWorld = terrain.worldTransform(true);
  return { terrain, toWorld, toLocal: toWorld.inverse() ?? toWorld };
}

/** The brush weight at a distance: e^(−d² ÷ (2 × (0.666 r)²)) within the radius, 0 outside. */
export function brushWeight(distance: number, radius: number): number {
  if (!(distance <= radius)) return 0;
  const sigma = 0.666 * radius;
  return Math.exp(-(distance * distance) / (2 * sigma * sigma));
}

function size(terrain: ParametricTerrain): { x: number; y: number } {
  const view = terrain.view();
  return { x: view.boundedFloat("sizeX"), y: view.boundedFloat("sizeY") };
}

function cellSizes(terrain: ParametricTerrain): { x: number; y: number } {
  const grid = terrain.heights();
  const extent = size(terrain);
  return { x: extent.x / grid.resX, y: extent.y / grid.resY };
}

/** Brush lengths are multiples of this: 1 at a plan scale other than 1, else max(1, 2.5 × the largest cell ÷ 40). */
export function brushUnit(planScale: number, blocks: readonly SculptBlock[]): number {
  if (planScale !== 1) return 1;
  const largest = Math.max(0, ...blocks.map(({ terrain }) => Math.max(cellSizes(terrain).x, cellSizes(terrain).y)));
  return Math.max(1, (2.5 * largest) / 40);
}

/** The world height of the surface over a world point: the first block that covers it; none outside every block. */
export function surfaceHeightAt(blocks: readonly SculptBlock[], point: Vec3): number | undefined {
  for (const block of blocks) {
    const local = block.toLocal.applyToPoint(point);
    const extent = size(block.terrain);
    if (local.x < 0 || local.y < 0 || local.x > extent.x || local.y > extent.y) continue;
    return block.toWorld.applyToPoint(new Vec3(local.x, local.y, block.terrain.heightAt(local.x, local.y))).z;
  }
  return undefined;
}

export interface StrokeStep {
  brush: Brush;
  radius: number;
  strength: number;
  /** The right button or the inversion modifier. */
  inverted: boolean;
  /** Flatten: the world height under the pointer when the stroke began. */
  target: number;
}

/** Calls `visit` for every grid point of the block within the radius of the local centre, with its index and weight. */
function pointsUnderBrush(grid: HeightGrid, extent: { x: number; y: number }, centre: Vec3, radius: number, visit: (index: number, x: number, y: number, weight: number) => void): void {
  const cellX = extent.x / grid.resX;
  const cellY = extent.y / grid.resY;
  const i0 = Math.max(0, Math.floor((centre.x - radius) / cellX));
  const i1 = Math.min(grid.resX, Math.ceil((centre.x + radius) / cellX));
  const j0 = Math.max(0, Math.floor((centre.y - radius) / cellY));
  const j1 = Math.min(grid.resY, Math.ceil((centre.y + radius) / cellY));
  for (let j = j0; j <= j1; j++) {
    for (let i = i0; i <= i1; i++) {
      const x = i * cellX;
      const y = j * cellY;
      const weight = brushWeight(Math.hypot(x - centre.x, y - centre.y), radius);
      if (weight > 0) visit(j * (grid.resX + 1) + i, x, y, weight);
    }
  }
}

/** The mean world height sampled on a square grid within r ÷ 2 of a world point, over every block (outside any block ignored). */
function smoothedMean(blocks: readonly SculptBlock[], point: Vec3, radius: number, spacing: number): number | undefined {
  const reach = radius / 2;
  const steps = Math.floor(reach / spacing);
  let sum = 0;
  let count = 0;
  for (let b = -steps; b <= steps; b++) {
    for (let a = -steps; a <= steps; a++) {
      if (Math.hypot(a * spacing, b * spacing) > reach) continue;
      const h = surfaceHeightAt(blocks, new Vec3(point.x + a * spacing, point.y + b * spacing, point.z));
      if (h === undefined) continue;
      sum += h;
      count++;
    }
  }
  return count === 0 ? undefined : sum / count;
}

/**
 * One application of the brush at a world point to every block under it;
 * heights stay ≥ 0. Answers the blocks that changed (their grids are changed
 * in place and the element told).
 */
export function applyBrush(blocks: readonly SculptBlock[], centre: Vec3, step: StrokeStep): ParametricTerrain[] {
  const smallestCell = Math.min(...blocks.map(({ terrain }) => Math.min(cellSizes(terrain).x, cellSizes(terrain).y)));
  const spacing = Math.max(smallestCell, step.radius / 12);
  const sign = (step.brush === "lower" ? -1 : 1) * (step.inverted ? -1 : 1);
  const rate = Math.min(1, step.strength / 20);
  const changes: { block: SculptBlock; index: number; value: number }[] = [];
  for (const block of blocks) {
    const grid = block.terrain.heights();
    const local = block.toLocal.applyToPoint(centre);
    const targetLocal = block.toLocal.applyToPoint(new Vec3(centre.x, centre.y, step.target)).z;
    pointsUnderBrush(grid, size(block.terrain), local, step.radius, (index, x, y, weight) => {
      const height = grid.values[index]!;
      let next = height;
      if (step.brush === "raise" || step.brush === "lower") next = height + sign * step.strength * weight;
      else if (step.brush === "flatten") next = height + (targetLocal - height) * rate * weight;
      else {
        const world = block.toWorld.applyToPoint(new Vec3(x, y, height));
        const mean = smoothedMean(blocks, world, step.radius, spacing);
        if (mean !== undefined) next = height + (block.toLocal.applyToPoint(new Vec3(world.x, world.y, mean)).z - height) * rate * weight;
      }
      changes.push({ block, index, value: Math.max(0, next) });
    });
  }
  // Written after every point is computed, so that smoothing reads the heights from before the step.
  const changed = new Set<ParametricTerrain>();
  for (const { block, index, value } of changes) {
    const values = block.terrain.heights().values;
    if (values[index] === value) continue;
    values[index] = value;
    changed.add(block.terrain);
  }
  for (const terrain of changed) terrain.heightsChanged();
  return [...changed];
}

/** Adds the amount to every height of every block (heights stay ≥ 0). */
export function shiftBlocks(blocks: readonly ParametricTerrain[], amount: number): void {
  for (const terrain of blocks) {
    const values = terrain.heights().values.slice();
    for (let i = 0; i < values.length; i++) values[i] = Math.max(0, values[i]! + amount);
    terrain.setHeights(values);
  }
}

/** Sets each block's palette band to the lowest height and the span over all blocks. */
export function matchColours(blocks: readonly ParametricTerrain[]): void {
  const ranges = blocks.map((terrain) => heightRange(terrain.heights().values));
  const low = Math.min(...ranges.map((r) => r.low));
  const high = Math.max(...ranges.map((r) => r.high));
  for (const terrain of blocks) {
    const view = terrain.view();
    view.setFloat("paletteBaseHeight", low);
    view.setFloat("paletteSpan", Math.max(1, high - low));
  }
}

// ---- seams ----

interface BlockEdge {
  block: SculptBlock;
  /** Grid indices along the edge from its first end to its second. */
  indices: number[];
  start: Vec3;
  end: Vec3;
}

export interface Seam {
  coarser: BlockEdge;
  finer: BlockEdge;
  ratio: number;
  /** The finer edge runs the other way. */
  reversed: boolean;
}

const SEAM_TOLERANCE = 2;

function edgesOf(block: SculptBlock): BlockEdge[] {
  const { resX, resY } = block.terrain.heights();
  const extent = size(block.terrain);
  const row = resX + 1;
  const at = (x: number, y: number) => block.toWorld.applyToPoint(new Vec3(x, y, 0));
  const range = (n: number, index: (k: number) => number) => Array.from({ length: n + 1 }, (_, k) => index(k));
  return [
    { block, indices: range(resX, (k) => k), start: at(0, 0), end: at(extent.x, 0) },
    { block, indices: range(resY, (k) => k * row + resX), start: at(extent.x, 0), end: at(extent.x, extent.y) },
    { block, indices: range(resX, (k) => resY * row + k), start: at(0, extent.y), end: at(extent.x, extent.y) },
    { block, indices: range(resY, (k) => k * row), start: at(0, 0), end: at(0, extent.y) },
  ];
}

/** The seams between the blocks: edges of equal length whose ends coincide (either way round), cell counts in a ratio of 1 to 4. */
export function findSeams(blocks: readonly SculptBlock[]): Seam[] {
  const seams: Seam[] = [];
  const edges = blocks.map(edgesOf);
  for (let a = 0; a < blocks.length; a++) {
    for (let b = a + 1; b < blocks.length; b++) {
      for (const ea of edges[a]!) {
        for (const eb of edges[b]!) {
          if (Math.abs(ea.start.distance(ea.end) - eb.start.distance(eb.end)) > SEAM_TOLERANCE) continue;
          const same = ea.start.distance(eb.start) <= SEAM_TOLERANCE && ea.end.distance(eb.end) <= SEAM_TOLERANCE;
          const reversed = ea.start.distance(eb.end) <= SEAM_TOLERANCE && ea.end.distance(eb.start) <= SEAM_TOLERANCE;
          if (!same && !reversed) continue;
          const [coarser, finer] = ea.indices.length <= eb.indices.length ? [ea, eb] : [eb, ea];
          const ratio = (finer.indices.length - 1) / (coarser.indices.length - 1);
          if (!Number.isInteger(ratio) || ratio < 1 || ratio > 4) continue;
          seams.push({ coarser, finer, ratio, reversed: !same });
        }
      }
    }
  }
  return seams;
}

/** Sets each seam's finer edge by linear interpolation along the coarser one; answers the blocks changed. */
export function reconcileSeams(seams: readonly Seam[]): ParametricTerrain[] {
  const changed = new Set<ParametricTerrain>();
  for (const { coarser, finer, ratio, reversed } of seams) {
    const from = coarser.block.terrain.heights().values;
    const to = finer.block.terrain.heights().values;
    const n = finer.indices.length - 1;
    for (let k = 0; k <= n; k++) {
      const along = (reversed ? n - k : k) / ratio;
      const i = Math.min(coarser.indices.length - 2, Math.floor(along));
      const f = along - i;
      const value = from[coarser.indices[i]!]! * (1 - f) + from[coarser.indices[i + 1]!]! * f;
      const index = finer.indices[k]!;
      if (to[index] === value) continue;
      to[index] = value;
      changed.add(finer.block.terrain);
    }
  }
  for (const terrain of changed) terrain.heightsChanged();
  return [...changed];
}
