// Joins terrain blocks to the page: the element type, the window's terrain
// commands, the sculpting settings and the context entry that starts the
// sculpting mode on the selected blocks.
import { addToolForType, createFromTool } from "../../document/elements/add_tools";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { ParametricTerrain, TERRAIN_TYPE } from "./parametric_terrain";
import { registerSculptSettings, selectedTerrains, TerrainSculptor } from "./terrain_sculptor";

export const SCULPT_ENTRY = "terrain-sculpt";

export function registerTerrainType(registry: ElementRegistry): void {
  registry.register(TERRAIN_TYPE, () => new ParametricTerrain());
}

/** A new terrain block, prepared as its add tool says, hangs at the pointer until it is dropped. */
export function addTerrain(editor: VectorEditor): void {
  const tool = addToolForType(TERRAIN_TYPE);
  const element = tool === undefined ? undefined : createFromTool(tool, editor.model.context);
  if (!(element instanceof ParametricTerrain)) return;
  element.id = editor.model.newId();
  editor.insertElement(element);
}

/** The window's terrain commands by id. */
export function terrainCommandHandlers(editor: () => VectorEditor): Record<string, () => void> {
  return { "add-terrain": () => addTerrain(editor()) };
}

/** "Sculpt terrain…" for one selected block, "Sculpt terrain blocks together…" for several. */
function sculptEntries(editor: VectorEditor, settings: SettingsRegistry): MenuTreeEntry[] {
  const terrains = selectedTerrains(editor.selection.normalised());
  if (terrains.length === 0) return [];
  const title = terrains.length === 1 ? tr("terrain/sculpt", "Sculpt terrain…") : tr("terrain/sculpt-together", "Sculpt terrain blocks together…");
  return [{ id: SCULPT_ENTRY, title, action: () => editor.enterMode(new TerrainSculptor(editor, settings, terrains)) }];
}

export function installTerrain(editor: VectorEditor, settings: SettingsRegistry): void {
  registerSculptSettings(settings);
  const before = editor.menuSources.frame;
  editor.menuSources.frame = (): MenuTreeEntry[] => [...sculptEntries(editor, settings), ...(before?.() ?? [])];
}
