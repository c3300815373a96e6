// The light state published to the shared state "light" each time the sun
// moves: day at 10 degrees and above, night below -6, twilight between, and dawn
// or dusk while the twilight sun rises or sets.

export type DayPhase = "day" | "twilight" | "night";

export interface LightState {
  phase: DayPhase;
  day: boolean;
  night: boolean;
  twilight: boolean;
  /** Twilight with the sun rising. */
  dawn: boolean;
  /** Twilight with the sun setting. */
  dusk: boolean;
  elevationDeg: number;
}

export const LIGHT_STATE_KEY = "light";
const DIRECTION_STEP = 1e-4;

export function dayPhase(elevationDeg: number): DayPhase {
  if (elevationDeg >= 10) return "day";
  if (elevationDeg < -6) return "night";
  return "twilight";
}

/** Follows the sun's elevation; rising or setting is known once it changed by at least 1e-4 since the last update. */
export class LightStateTracker {
  private last: number | undefined;
  private rising: boolean | undefined;

  update(elevationDeg: number): LightState {
    if (this.last !== undefined && Math.abs(elevationDeg - this.last) >= DIRECTION_STEP) this.rising = elevationDeg > this.last;
    this.last = elevationDeg;
    const phase = dayPhase(elevationDeg);
    const twilight = phase === "twilight";
    return {
      phase,
      day: phase === "day",
      night: phase === "night",
      twilight,
      dawn: twilight && this.rising === true,
      dusk: twilight && this.rising === false,
      elevationDeg,
    };
  }
}
