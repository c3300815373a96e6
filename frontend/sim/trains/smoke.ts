// Exhaust smoke of running trains: a `SmokeEmitter` per exhaust kind holds the
// puffs alive (at most 24, each 5200 ms); a puff rises, grows and fades by its
// age, and its opacity picks one of 12 pre-built looks. Chimneys emit a puff
// after every 3 plume sizes travelled, and steam chimneys also every 1800 ms
// while standing.
import type { Vec3 } from "../../platform/core/vec3";
import type { Chimney, Exhaust } from "../vehicles/chassis";

export const MAX_PUFFS = 24;
export const PUFF_LIFE = 5200;
export const OPACITY_LEVELS = 12;
const SIZE_FACTORS = [0.82, 1, 1.18] as const;
const TRAVEL_PER_PUFF = 3;
const STANDING_INTERVAL = 1800;
const STANDING_PUFF = 0.6;

export const SMOKE_COLOURS: Readonly<Record<Exhaust, readonly [number, number, number]>> = {
  diesel: [0.26, 0.25, 0.24],
  steam: [0.92, 0.92, 0.94],
};

export interface Puff {
  /** Where it was emitted. */
  origin: Vec3;
  size: number;
  factor: number;
  age: number;
}

/** How a puff looks at its age: its centre, size and opacity level (0 opaque .. 11 faintest). */
export interface PuffLook {
  centre: Vec3;
  size: number;
  opacity: number;
  level: number;
}

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

/** Index of the pre-built look for an opacity. */
export function opacityLevel(opacity: number): number {
  return Math.min(OPACITY_LEVELS - 1, Math.floor((1 - opacity) * OPACITY_LEVELS));
}

export function puffLook(puff: Puff, up: Vec3): PuffLook {
  const d = clamp01(puff.age / PUFF_LIFE);
  const e = clamp01(1 - (d - 0.35) / 0.65);
  const opacity = Math.min(1, d / 0.06) * e * e;
  return {
    centre: puff.origin.addScaled(up, puff.size * 7 * (1 - (1 - d) ** 2)),
    size: puff.size * (1 + 3.4 * d) * puff.factor,
    opacity,
    level: opacityLevel(opacity),
  };
}

export class SmokeEmitter {
  readonly puffs: Puff[] = [];
  private emitted = 0;

  constructor(readonly exhaust: Exhaust) {}

  /** A new puff; the oldest goes when 24 are alive. */
  emit(origin: Vec3, size: number): void {
    if (this.puffs.length >= MAX_PUFFS) this.puffs.shift();
    this.puffs.push({ origin, size, factor: SIZE_FACTORS[this.emitted++ % SIZE_FACTORS.length]!, age: 0 });
  }

  /** Ages every puff; puffs older than their life are gone. */
  age(dt: number): void {
    for (const puff of this.puffs) puff.age += dt;
    while (this.puffs.length > 0 && this.puffs[0]!.age >= PUFF_LIFE) this.puffs.shift();
  }

  get empty(): boolean {
    return this.puffs.length === 0;
  }
}

/** What one chimney has gathered towards its next puff. */
export class ChimneyState {
  travelled = 0;
  standing = 0;

  constructor(readonly chimney: Chimney) {}

  /**
   * Gathers the distance moved and the time; answers the size of the puff to
   * emit now (model units), none when it is not yet time. `factor` turns
   * prototype millimetres into model units.
   */
  advance(distance: number, dt: number, factor: number): number | undefined {
    const plume = this.chimney.plumeSize * factor;
    if (distance > 0) {
      this.standing = 0;
      this.travelled += distance;
      if (this.travelled >= TRAVEL_PER_PUFF * plume) {
        this.travelled = 0;
        return plume;
      }
      return undefined;
    }
    if (this.chimney.exhaust !== "steam") return undefined;
    this.standing += dt;
    if (this.standing < STANDING_INTERVAL) return undefined;
    this.standing = 0;
    return STANDING_PUFF * plume;
  }
}
