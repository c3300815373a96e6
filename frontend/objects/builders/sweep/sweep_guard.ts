// The self-intersection guard of sweeps: two frames, at least two apart, that
// come closer than the profile is wide while facing each other across the gap.
// Pairs are found through a uniform grid of cells as wide as that distance.
import type { SweepFrames } from "./sweep_frames";

/** The text of the sweep's self-intersection failure. */
export const SWEEP_SELF_INTERSECTION = "Sweep parameters self-intersect: the centerline comes closer to itself than the profile is wide.";

const NEAREST = 1e-6;

/** True when the frames of a profile of largest radius r self-intersect. */
export function selfIntersects(sampled: SweepFrames, profileRadius: number): boolean {
  const limit = 2 * profileRadius * 0.98;
  if (!(limit > NEAREST)) return false;
  const { frames, closed } = sampled;
  const n = frames.length;
  const cell = (v: number) => Math.floor(v / limit);
  const grid = new Map<string, number[]>();
  frames.forEach((f, i) => {
    const key = `${cell(f.position.x)},${cell(f.position.y)},${cell(f.position.z)}`;
    const list = grid.get(key);
    if (list) list.push(i);
    else grid.set(key, [i]);
  });
  for (let i = 0; i < n; i++) {
    const a = frames[i]!;
    const cx = cell(a.position.x);
    const cy = cell(a.position.y);
    const cz = cell(a.position.z);
    for (let dx = -1; dx <= 1; dx++) {
      for (let dy = -1; dy <= 1; dy++) {
        for (let dz = -1; dz <= 1; dz++) {
          for (const j of grid.get(`${cx + dx},${cy + dy},${cz + dz}`) ?? []) {
            if (j < i + 2 || (closed && i === 0 && j === n - 1)) continue;
            const b = frames[j]!;
            const gap = b.position.sub(a.position);
            const distance = gap.length();
            if (!(distance < limit) || distance < NEAREST) continue;
            const across = gap.scale(1 / distance);
            if (Math.abs(across.dot(a.direction)) < 0.5 && Math.abs(across.dot(b.direction)) < 0.5) return true;
          }
        }
      }
    }
  }
  return false;
}
