// The model scales a plan can be drawn in: the common gauges by name with
// their ratio 1:N, and "Custom" for any other ratio.

export interface ScalePreset {
  id: string;
  name: string;
  ratio: number;
  hint?: string;
}

export const CUSTOM_SCALE = "custom";

export const SCALE_PRESETS: readonly ScalePreset[] = [
  { id: "G", name: "G (1:22.5)", ratio: 22.5 },
  { id: "1", name: "1 (1:32)", ratio: 32 },
  { id: "O", name: "O (1:43.5 / 1:45 / 1:48)", ratio: 43.5 },
  { id: "S", name: "S (1:64)", ratio: 64 },
  { id: "OO", name: "OO (1:76.2)", ratio: 76.2 },
  { id: "HO", name: "HO (1:87)", ratio: 87, hint: "Most popular worldwide" },
  { id: "TT", name: "TT (1:120)", ratio: 120 },
  { id: "N", name: "N (1:160)", ratio: 160 },
  { id: "Z", name: "Z (1:220)", ratio: 220 },
  { id: "T", name: "T (1:450)", ratio: 450 },
];

/** The preset of exactly this ratio, or "custom". */
export function scalePresetOf(ratio: number): string {
  return SCALE_PRESETS.find((preset) => preset.ratio === ratio)?.id ?? CUSTOM_SCALE;
}
