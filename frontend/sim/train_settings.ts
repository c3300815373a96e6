// The settings of running trains: "quarn.crashFire", whether a derailment
// starts a fire, and "quarn.speedDisplayModel", whether speeds show as the
// model runs rather than as the prototype would.
import type { SettingsRegistry } from "../platform/settings/settings_registry";

export const CRASH_FIRE_SETTING = "quarn.crashFire";
export const SPEED_DISPLAY_SETTING = "quarn.speedDisplayModel";

export function registerTrainSettings(registry: SettingsRegistry): void {
  registry.registerBoolean(CRASH_FIRE_SETTING, "trains", "Fire after a derailment", "A derailed train burns for a few seconds where it lies.", true);
  registry.registerBoolean(SPEED_DISPLAY_SETTING, "trains", "Speed display mode", "Show model speed vs real-world equivalent", false);
}
