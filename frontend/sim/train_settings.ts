// The settings of running trains: "quarn.crashFire", whether a derailment starts a fire.
import type { SettingsRegistry } from "../platform/settings/settings_registry";

export const CRASH_FIRE_SETTING = "quarn.crashFire";

export function registerTrainSettings(registry: SettingsRegistry): void {
  registry.registerBoolean(CRASH_FIRE_SETTING, "trains", "Fire after a derailment", "A derailed train burns for a few seconds where it lies.", true);
}
