// Splitting a terrain block into printable blocks and merging blocks back.
// A split shares the cells out as evenly as possible (the first cells mod n
// blocks get one more); each block is a copy without children or links with
// the heights of its part (border rows shared with the neighbour), moved
// along the terrain's axes. A merge needs equal cell sizes, one orientation
// and base height, offsets on the first block's cell grid, and blocks that
// cover a rectangle of at most 400 × 400 cells exactly once.
import { Vec3 } from "../../platform/core/vec3";
import { poseMatrix } from "../../document/elements/pose_matrix";
import { MAX_TERRAIN_RESOLUTION, MAX_TERRAIN_SIZE, ParametricTerrain } from "./parametric_terrain";

const SIZE_TOLERANCE = 0.02;

function cellSize(terrain: ParametricTerrain): { x: number; y: number; resX: number; resY: number } {
  const view = terrain.view();
  const { resX, resY } = terrain.heights();
  return { x: view.boundedFloat("sizeX") / resX, y: view.boundedFloat("sizeY") / resY, resX, resY };
}

/** A copy of the terrain with the cell counts and their size; children hold installed elements and link slots, and a copy has neither. */
function bareCopy(terrain: ParametricTerrain, resX: number, resY: number, cell: { x: number; y: number }): ParametricTerrain {
  const copy = terrain.clone() as ParametricTerrain;
  copy.children = undefined;
  copy.parameters.set("resX", "i", resX);
  copy.parameters.set("resY", "i", resY);
  copy.parameters.set("sizeX", "f", resX * cell.x);
  copy.parameters.set("sizeY", "f", resY * cell.y);
  return copy;
}

/** The cell counts of n blocks sharing `cells`: the first cells mod n get one more. */
export function shareCells(cells: number, n: number): number[] {
  const base = Math.floor(cells / n);
  return Array.from({ length: n }, (_, k) => base + (k < cells % n ? 1 : 0));
}

/** The smallest block count n ≥ ceil(size ÷ block), at most the cell count, whose largest share of cells fits the block. */
export function blocksFor(size: number, cells: number, cell: number, block: number): number {
  for (let n = Math.max(1, Math.ceil(size / block)); n < cells; n++) if (Math.ceil(cells / n) * cell <= block + 1e-9) return n;
  return cells;
}

/** The blocks of a split into nx × ny, each a copy of the terrain without children or links, placed in its parent frame. */
export function splitTerrain(terrain: ParametricTerrain, nx: number, ny: number): ParametricTerrain[] {
  const cell = cellSize(terrain);
  const values = terrain.heights().values;
  const frame = poseMatrix(terrain.pose);
  const across = shareCells(cell.resX, Math.min(nx, cell.resX));
  const down = shareCells(cell.resY, Math.min(ny, cell.resY));
  const blocks: ParametricTerrain[] = [];
  let j0 = 0;
  for (const rows of down) {
    let i0 = 0;
    for (const columns of across) {
      const block = bareCopy(terrain, columns, rows, cell);
      const part = new Float32Array((columns + 1) * (rows + 1));
      for (let j = 0; j <= rows; j++) for (let i = 0; i <= columns; i++) part[j * (columns + 1) + i] = values[(j0 + j) * (cell.resX + 1) + i0 + i]!;
      block.setHeights(part);
      block.position = frame.applyToPoint(new Vec3(i0 * cell.x, j0 * cell.y, 0));
      blocks.push(block);
      i0 += columns;
    }
    j0 += rows;
  }
  return blocks;
}

const near = (a: number, b: number, tolerance: number) => Math.abs(a - b) <= tolerance;

/** The merged terrain of the blocks, or the reason they cannot be merged. */
export function mergeTerrains(blocks: readonly ParametricTerrain[]): ParametricTerrain | string {
  const first = blocks[0];
  if (first === undefined || blocks.length < 2) return "merge: at least two terrains are needed";
  const cell = cellSize(first);
  const frame = poseMatrix(first.pose);
  const inverse = frame.inverse();
  if (inverse === null) return "merge: the first terrain has no frame";
  const placed: { block: ParametricTerrain; i: number; j: number; resX: number; resY: number }[] = [];
  for (const block of blocks) {
    const own = cellSize(block);
    if (!near(own.x, cell.x, SIZE_TOLERANCE * cell.x) || !near(own.y, cell.y, SIZE_TOLERANCE * cell.y)) return "merge: the cell sizes differ";
    if (block.pose.direction.distance(first.pose.direction) > 1e-6 || block.pose.up.distance(first.pose.up) > 1e-6) return "merge: the terrains are turned differently";
    const offset = inverse.applyToPoint(block.pose.position);
    if (!near(offset.z, 0, 1e-6 * Math.max(1, cell.x))) return "merge: the base heights differ";
    const i = Math.round(offset.x / cell.x);
    const j = Math.round(offset.y / cell.y);
    if (!near(offset.x / cell.x, i, SIZE_TOLERANCE) || !near(offset.y / cell.y, j, SIZE_TOLERANCE)) return "merge: a terrain is off the cell grid";
    placed.push({ block, i, j, resX: own.resX, resY: own.resY });
  }
  const i0 = Math.min(...placed.map((p) => p.i));
  const j0 = Math.min(...placed.map((p) => p.j));
  const width = Math.max(...placed.map((p) => p.i + p.resX)) - i0;
  const height = Math.max(...placed.map((p) => p.j + p.resY)) - j0;
  if (width > MAX_TERRAIN_RESOLUTION || height > MAX_TERRAIN_RESOLUTION) return `merge: ${width} x ${height} cells is more than ${MAX_TERRAIN_RESOLUTION} x ${MAX_TERRAIN_RESOLUTION}`;
  if (width * cell.x > MAX_TERRAIN_SIZE || height * cell.y > MAX_TERRAIN_SIZE) return "merge: the merged terrain would be too large";
  const covered = new Uint8Array(width * height);
  for (const p of placed) {
    for (let j = 0; j < p.resY; j++) {
      for (let i = 0; i < p.resX; i++) {
        const at = (p.j - j0 + j) * width + (p.i - i0 + i);
        if (covered[at] === 1) return "merge: the terrains overlap";
        covered[at] = 1;
      }
    }
  }
  if (covered.includes(0)) return "merge: the terrains leave a gap";
  const merged = bareCopy(first, width, height, cell);
  const values = new Float32Array((width + 1) * (height + 1));
  for (const p of placed) {
    const source = p.block.heights().values;
    for (let j = 0; j <= p.resY; j++) {
      for (let i = 0; i <= p.resX; i++) values[(p.j - j0 + j) * (width + 1) + p.i - i0 + i] = source[j * (p.resX + 1) + i]!;
    }
  }
  merged.setHeights(values);
  merged.position = frame.applyToPoint(new Vec3(i0 * cell.x, j0 * cell.y, 0));
  return merged;
}
