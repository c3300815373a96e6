// `CrashFire`: the fire at the middle of a derailed train, 5000 ms of flames
// that flare up and die down and of smoke that rises and spreads.
import type { Vec3 } from "../../platform/core/vec3";

export const FIRE_DURATION = 5000;

const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export interface FireLook {
  /** 0 (none) .. 1 (full). */
  level: number;
  scale: number;
  /** Height above the fire's place. */
  rise: number;
}

export class CrashFire {
  time = 0;

  constructor(
    readonly position: Vec3,
    readonly size: number,
  ) {}

  /** A fire for a train whose longest vehicle has this length: size max(40, 0.3 × length). */
  static forTrain(position: Vec3, longestVehicle: number): CrashFire {
    return new CrashFire(position, Math.max(40, 0.3 * longestVehicle));
  }

  step(dt: number): void {
    this.time = Math.min(FIRE_DURATION, this.time + Math.max(0, dt));
  }

  get over(): boolean {
    return this.time >= FIRE_DURATION;
  }

  private get fraction(): number {
    return this.time / FIRE_DURATION;
  }

  flames(): FireLook {
    const a = this.fraction;
    const level = a < 0.08 ? a / 0.08 : clamp01(1 - (a - 0.35) / 0.4);
    return { level, scale: this.size * (0.55 + 0.45 * Math.min(1, a / 0.12)), rise: 0 };
  }

  smoke(): FireLook {
    const a = this.fraction;
    return { level: Math.min(1, a / 0.15) * clamp01(1 - (a - 0.45) / 0.55), scale: this.size * (0.6 + 1.1 * a), rise: this.size * 2.2 * a };
  }
}
