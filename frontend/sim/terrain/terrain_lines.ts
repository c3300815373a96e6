// The lines a terrain block shows in 3-D: its outline (thin lines along the
// four borders, where both ends of a border cell edge have ground, drawn only
// while the block is not selected) and, when
// asked for, its contour lines at their heights. Both sit a hair above the
// surface so that the depth test does not hide them in it.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { SceneLine } from "../../objects/framework/parametric_type";
import type { ContourLevel } from "./contours";
import { isVoid, type HeightGrid } from "./height_grid";

export const OUTLINE_3D: Rgba = { r: 0.45, g: 0.55, b: 0.65, a: 0.7 };
/** How far the lines stand above the surface (element frame units). */
export const LINE_LIFT = 0.2;

/** The border runs of ground: each a list of points at their heights, broken at voids. */
export function outlineLines(grid: HeightGrid, sizeX: number, sizeY: number): Vec3[][] {
  const { resX, resY, values } = grid;
  const point = (i: number, j: number) => new Vec3((i / resX) * sizeX, (j / resY) * sizeY, values[j * (resX + 1) + i]! + LINE_LIFT);
  const ground = (i: number, j: number) => !isVoid(values[j * (resX + 1) + i]!);
  // The border walked once round, corners included once each.
  const border: [number, number][] = [];
  for (let i = 0; i < resX; i++) border.push([i, 0]);
  for (let j = 0; j < resY; j++) border.push([resX, j]);
  for (let i = resX; i > 0; i--) border.push([i, resY]);
  for (let j = resY; j > 0; j--) border.push([0, j]);
  const runs: Vec3[][] = [];
  let run: Vec3[] = [];
  for (let k = 0; k <= border.length; k++) {
    const [i, j] = border[k % border.length]!;
    if (ground(i, j)) {
      run.push(point(i, j));
      continue;
    }
    if (run.length >= 2) runs.push(run);
    run = [];
  }
  if (run.length >= 2) runs.push(run);
  return runs;
}

/** The 3-D lines of a block: the outline (unselected only) unless it is wholly void, then the contour lines when given. */
export function terrainSceneLines(grid: HeightGrid, sizeX: number, sizeY: number, contours: ContourLevel[] | undefined, contourColor: Rgba): SceneLine[] {
  const lines: SceneLine[] = outlineLines(grid, sizeX, sizeY).map((points) => ({ points, color: OUTLINE_3D, unselectedOnly: true }));
  for (const level of contours ?? []) {
    for (const line of level.lines) lines.push({ points: line.map((p) => new Vec3(p.x, p.y, level.level + LINE_LIFT)), color: contourColor });
  }
  return lines;
}
