// Where handles are drawn and how large: the size setting in pixels, handles
// crowded within one handle size of each other fanned out in groups of two to
// four, and the drawn size limited by the closest pair on screen.
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import type { Handle } from "./handle";

export const FAN_OUT_FACTOR = 1.6;
const MIN_DRAWN = 8;
const CLOSEST_SHARE = 0.9;

/** "normal" 20, "large" 28, "larger" 38; "auto" is 38 on touch screens, else 20 (CSS pixels). */
export function handleSizeSetting(value: string, optimizeForTouch: boolean): number {
  switch (value) {
    case "large":
      return 28;
    case "larger":
      return 38;
    case "normal":
      return 20;
    default:
      return optimizeForTouch ? 38 : 20;
  }
}

export interface HandlePlacement {
  handle: Handle;
  /** The handle's true screen position (device pixels). */
  screen: Vec2;
  /** Where it is drawn: fanned-out handles are moved away from their true position. */
  drawn: Vec2;
  fanned: boolean;
}

export interface HandleLayout {
  placements: HandlePlacement[];
  /** Drawn size in device pixels. */
  drawnSize: number;
}

/**
 * Lays the handles out at `size` device pixels; during a handle drag the
 * previous layout's fan-out offsets are kept while the count is unchanged.
 */
export function layoutHandles(
  handles: readonly Handle[],
  toScreen: (p: Vec3) => Vec2,
  size: number,
  deviceScale = 1,
  previous?: HandleLayout,
  keepPrevious = false,
): HandleLayout {
  const screens = handles.map((handle) => toScreen(handle.position()));
  let offsets: Vec2[];
  if (keepPrevious && previous !== undefined && previous.placements.length === handles.length) {
    offsets = previous.placements.map((p) => p.drawn.sub(p.screen));
  } else {
    offsets = fanOutOffsets(screens, size);
  }
  const placements = handles.map((handle, i) => {
    const offset = offsets[i]!;
    return { handle, screen: screens[i]!, drawn: screens[i]!.add(offset), fanned: offset.lengthSquared() > 0 };
  });
  let closest = Infinity;
  for (let i = 0; i < placements.length; i++) {
    for (let j = i + 1; j < placements.length; j++) closest = Math.min(closest, placements[i]!.drawn.distance(placements[j]!.drawn));
  }
  const drawnSize = Math.max(MIN_DRAWN * deviceScale, Math.min(size, CLOSEST_SHARE * closest));
  return { placements, drawnSize };
}

/** Groups of 2 to 4 crowded handles: the first stays, the i-th moves 1.6 sizes in direction π/4 + (i − 1)·2π/(n − 1). */
export function fanOutOffsets(screens: readonly Vec2[], size: number): Vec2[] {
  const offsets = screens.map(() => new Vec2());
  const grouped = new Array<boolean>(screens.length).fill(false);
  for (let i = 0; i < screens.length; i++) {
    if (grouped[i]) continue;
    grouped[i] = true;
    const group = [i];
    for (let j = i + 1; j < screens.length; j++) {
      if (!grouped[j] && screens[i]!.distance(screens[j]!) < size) {
        grouped[j] = true;
        group.push(j);
      }
    }
    const n = group.length;
    if (n < 2 || n > 4) continue;
    for (let k = 1; k < n; k++) {
      const angle = Math.PI / 4 + ((k - 1) * 2 * Math.PI) / (n - 1);
      offsets[group[k]!] = new Vec2(Math.cos(angle), Math.sin(angle)).scale(FAN_OUT_FACTOR * size);
    }
  }
  return offsets;
}
