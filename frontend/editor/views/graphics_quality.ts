// Graphics quality: the setting "quarn.graphicsQuality" with its three presets of
// shadow, lamp and vehicle settings, and the rule that keeps the setting and the
// five values it stands for in step ("custom" once one of them is changed).
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export type QualityPreset = "low" | "medium" | "high";
export type GraphicsQuality = QualityPreset | "custom";

export const QUALITY_SETTING = "quarn.graphicsQuality";
export const VEHICLE_DETAIL_SETTING = "quarn.vehicleDetail";

interface PresetValues {
  render3dDirectionalShadow: boolean;
  render3dDynamicLights: string;
  render3dDynamicLightShadow: boolean;
  renderShadowDirectionalMain: string;
  [VEHICLE_DETAIL_SETTING]: string;
}

export const QUALITY_PRESETS: Readonly<Record<QualityPreset, Readonly<PresetValues>>> = {
  low: { render3dDirectionalShadow: false, render3dDynamicLights: "1", render3dDynamicLightShadow: false, renderShadowDirectionalMain: "1024", [VEHICLE_DETAIL_SETTING]: "simple" },
  medium: { render3dDirectionalShadow: true, render3dDynamicLights: "2", render3dDynamicLightShadow: false, renderShadowDirectionalMain: "2048", [VEHICLE_DETAIL_SETTING]: "automatic" },
  high: { render3dDirectionalShadow: true, render3dDynamicLights: "4", render3dDynamicLightShadow: true, renderShadowDirectionalMain: "2048", [VEHICLE_DETAIL_SETTING]: "automatic" },
};

/** Registers the two settings of this part; the rendering settings they steer are the platform's. */
export function registerViewSettings(registry: SettingsRegistry): void {
  registry.registerSingleSelect(
    QUALITY_SETTING,
    [
      { id: "low", title: "Low" },
      { id: "medium", title: "Medium" },
      { id: "high", title: "High" },
      { id: "custom", title: "Custom" },
    ],
    "rendering",
    "Graphics quality",
    "Sets shadows, lamps and how the shipped vehicles are drawn together; low for slower machines",
    "high",
  );
  registry.registerSingleSelect(
    VEHICLE_DETAIL_SETTING,
    [
      { id: "automatic", title: "Automatic" },
      { id: "detailed", title: "Always detailed" },
      { id: "simple", title: "Always simple" },
    ],
    "trains",
    "Vehicle detail",
    "",
    "automatic",
  );
}

function readValue(registry: SettingsRegistry, key: keyof PresetValues): boolean | string {
  return typeof QUALITY_PRESETS.high[key] === "boolean" ? registry.getBoolean(key) : registry.getSingleSelect(key);
}

function writeValue(registry: SettingsRegistry, key: keyof PresetValues, value: boolean | string): void {
  if (typeof value === "boolean") registry.setBoolean(key, value);
  else registry.setSingleSelect(key, value);
}

/**
 * Keeps the quality setting and its five values in step on every settings change:
 * a newly chosen preset writes its values (and the settings are stored); a value
 * that no longer matches the chosen preset switches the quality to "custom".
 */
export class GraphicsQualityRule {
  private applied: string;

  constructor(
    private readonly registry: SettingsRegistry,
    private readonly store: () => void,
  ) {
    this.applied = registry.getSingleSelect(QUALITY_SETTING);
  }

  /** Follows the registry's changes; answers the unsubscription. */
  follow(): () => void {
    const listener = () => this.settingsChanged();
    this.registry.addListener(listener);
    return () => this.registry.removeListener(listener);
  }

  settingsChanged(): void {
    const quality = this.registry.getSingleSelect(QUALITY_SETTING);
    if (quality === "custom") {
      this.applied = quality;
      return;
    }
    const preset = QUALITY_PRESETS[quality as QualityPreset];
    if (!preset) return;
    const keys = Object.keys(preset) as (keyof PresetValues)[];
    if (quality !== this.applied) {
      this.applied = quality;
      for (const key of keys) if (readValue(this.registry, key) !== preset[key]) writeValue(this.registry, key, preset[key]);
      this.store();
      return;
    }
    if (keys.some((key) => readValue(this.registry, key) !== preset[key])) {
      this.applied = "custom";
      this.registry.setSingleSelect(QUALITY_SETTING, "custom");
    }
  }
}
