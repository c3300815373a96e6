// The settings of running trains: "quarn.crashFire", whether a derailment
// starts a fire, and "quarn.speedDisplayModel", whether speeds show as the
// model runs rather than as the prototype would, and "quarn.cockpitBar",
// whether the driving bar shows while a train's cab is ridden.
import type { SettingsRegistry } from "../platform/settings/settings_registry";

export const CRASH_FIRE_SETTING = "quarn.crashFire";
export const SPEED_DISPLAY_SETTING = "quarn.speedDisplayModel";
export const COCKPIT_BAR_SETTING = "quarn.cockpitBar";

export function registerTrainSettings(registry: SettingsRegistry): void {
  registry.registerBoolean(CRASH_FIRE_SETTING, "trains", "Fire after a derailment", "A derailed train burns for a few seconds where it lies.", true);
  registry.registerBoolean(COCKPIT_BAR_SETTING, "trains", "Driving bar in the cab", "Show the gauge and the driving controls along the bottom while riding a train", true);
  registry.registerBoolean(SPEED_DISPLAY_SETTING, "trains", "Speed display mode", "Show model speed vs real-world equivalent", false);
}
