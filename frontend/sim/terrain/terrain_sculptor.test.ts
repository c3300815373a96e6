// @vitest-environment happy-dom
// The sculpting tools' panel: its lengths (brush radius, shift, rise and drop
// per stroke) at model size, or at prototype size while lengths are not
// shown at model scale; rates are never scaled.
import { expect, test } from "vitest";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { ParametricTerrain } from "./parametric_terrain";
import { registerSculptSettings, TerrainSculptor } from "./terrain_sculptor";

function panelAt(scale: number, modelScale: boolean) {
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  registerSculptSettings(settings);
  settings.setBoolean("modelScaleLengths", modelScale);
  const editor = { model: { context: { scale } } } as unknown as VectorEditor;
  const mode = new TerrainSculptor(editor, settings, [new ParametricTerrain()], { loadPicture: async () => [], cutoutFetcher: () => undefined, registerPicture: () => undefined });
  const panel = document.createElement("div");
  mode.setInstrumentPanelContent(panel);
  const field = (name: string) => panel.querySelector<HTMLInputElement>(`.terrain-${name} input`)!;
  return { mode, settings, panel, field };
}

test.each([
  ["at model scale the fields are the settings", 87, true, ["40", "1", "5"]],
  ["at prototype size, 1:87, the lengths are 87 times larger", 87, false, ["3480", "87", "435"]],
  ["at 1:1 both are the same", 1, false, ["40", "1", "5"]],
] as const)("%s", (_, scale, modelScale, shown) => {
  const { field } = panelAt(scale, modelScale);
  expect([field("radius").value, field("shift").value, field("strength").value]).toEqual(shown);
});

test("a radius typed at prototype size is kept at model size; the smoothing rate is not a length", () => {
  const { mode, settings, panel, field } = panelAt(87, false);
  field("radius").value = "870";
  field("radius").dispatchEvent(new Event("change"));
  expect([settings.getFloat("terrainSculptBrushRadiusRel"), mode.radius(), field("radius").value]).toEqual([10, 10, "870"]);
  panel.querySelector<HTMLButtonElement>('[data-brush="smooth"]')!.click();
  expect(field("strength").value).toBe("0.5");
});
