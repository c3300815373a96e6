// The ray test of a terrain block in its own frame: a vertical ray takes the
// height at its (x, y); any other ray is followed across the block in steps
// of half a cell and the first step from above the surface to below it is
// refined by bisection. Void ground is no surface. The normal comes from the
// height differences over one cell and is turned upwards.
import type { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { isVoid } from "./height_grid";
import type { ParametricTerrain } from "./parametric_terrain";

export interface TerrainHit {
  distance: number;
  normal: Vec3;
}

function normalAt(terrain: ParametricTerrain, x: number, y: number, cellX: number, cellY: number): Vec3 {
  const dx = (terrain.heightAt(x + cellX, y) - terrain.heightAt(x - cellX, y)) / (2 * cellX);
  const dy = (terrain.heightAt(x, y + cellY) - terrain.heightAt(x, y - cellY)) / (2 * cellY);
  const normal = new Vec3(-dx, -dy, 1).normalize();
  return normal.z < 0 ? normal.scale(-1) : normal;
}

/** The nearest hit of the ray (element frame) on the block's surface; none when it misses. */
export function terrainRayHit(terrain: ParametricTerrain, ray: Ray): TerrainHit | undefined {
  const view = terrain.view();
  const sizeX = view.boundedFloat("sizeX");
  const sizeY = view.boundedFloat("sizeY");
  const grid = terrain.heights();
  const cellX = sizeX / grid.resX;
  const cellY = sizeY / grid.resY;
  const inside = (p: Vec3) => p.x >= 0 && p.y >= 0 && p.x <= sizeX && p.y <= sizeY;
  const { origin, direction } = ray;
  const horizontal = Math.hypot(direction.x, direction.y);
  if (horizontal < 1e-6 * Math.abs(direction.z)) {
    if (!inside(origin)) return undefined;
    const height = terrain.heightAt(origin.x, origin.y);
    const distance = (height - origin.z) / direction.z;
    if (isVoid(height) || distance < 0) return undefined;
    return { distance, normal: normalAt(terrain, origin.x, origin.y, cellX, cellY) };
  }
  // The stretch of the ray over the block's rectangle.
  let enter = 0;
  let leave = Infinity;
  for (const [o, d, high] of [[origin.x, direction.x, sizeX], [origin.y, direction.y, sizeY]] as const) {
    if (Math.abs(d) < 1e-12) {
      if (o < 0 || o > high) return undefined;
      continue;
    }
    const t0 = (0 - o) / d;
    const t1 = (high - o) / d;
    enter = Math.max(enter, Math.min(t0, t1));
    leave = Math.min(leave, Math.max(t0, t1));
  }
  if (!(enter <= leave)) return undefined;
  const above = (t: number) => {
    const p = ray.at(t);
    const height = terrain.heightAt(p.x, p.y);
    return { over: p.z - height, solid: !isVoid(height) };
  };
  const step = Math.min(cellX, cellY) / 2 / horizontal;
  let previous = enter;
  let last = above(enter);
  if (last.over <= 0 && last.solid) return { distance: enter, normal: normalAt(terrain, ray.at(enter).x, ray.at(enter).y, cellX, cellY) };
  for (let t = Math.min(leave, enter + step); ; t = Math.min(leave, t + step)) {
    const now = above(t);
    if (now.over <= 0 && now.solid && last.over > 0) {
      let low = previous;
      let high = t;
      for (let k = 0; k < 40; k++) {
        const mid = (low + high) / 2;
        if (above(mid).over > 0) low = mid;
        else high = mid;
      }
      const hit = ray.at(high);
      return { distance: high, normal: normalAt(terrain, hit.x, hit.y, cellX, cellY) };
    }
    if (t >= leave) return undefined;
    previous = t;
    last = now;
  }
}
