// The light state as condition signals: "day", "night", "twilight", "dawn"
// and "dusk", so that a lamp's `onWhen` (and any other condition) can name
// the time of day.
import type { LightState } from "../../editor/views/light_state";

export const LIGHT_SIGNALS = ["day", "night", "twilight", "dawn", "dusk"] as const;

export function lightSignals(state: LightState): Record<(typeof LIGHT_SIGNALS)[number], boolean> {
  return { day: state.day, night: state.night, twilight: state.twilight, dawn: state.dawn, dusk: state.dusk };
}
