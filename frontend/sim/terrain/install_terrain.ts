// Joins terrain blocks to the page: the element type, the window's terrain
// commands, the sculpting settings and the context entries that start the
// sculpting mode on the selected blocks, split one and merge several.
import { addToolForType, createFromTool } from "../../document/elements/add_tools";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { replaceElements } from "../../document/plan/model_helpers";
import { ParametricTerrain, TERRAIN_TYPE } from "./parametric_terrain";
import { askSplit, installedElements } from "./split_dialog";
import { mergeTerrains, splitTerrain } from "./split_merge";
import { registerSculptSettings, selectedTerrains, TerrainSculptor, type TerrainImports } from "./terrain_sculptor";

export const SCULPT_ENTRY = "terrain-sculpt";
export const SPLIT_ENTRY = "terrain-split";
export const MERGE_ENTRY = "terrain-merge";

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

/** Replaces elements by others in one undo step; the new ones are selected. */
function replaceBlocks(editor: VectorEditor, old: readonly ParametricTerrain[], made: readonly ParametricTerrain[]): void {
  const model = editor.model;
  for (const block of made) block.id = model.newId();
  replaceElements(model, old, made);
  editor.rebuildScene();
  editor.select(made.map((block) => model.find(block.id)!), true);
}

async function split(editor: VectorEditor, terrain: ParametricTerrain): Promise<void> {
  const counts = await askSplit(terrain);
  if (counts === undefined || counts.across * counts.down < 2) return;
  replaceBlocks(editor, [terrain], splitTerrain(terrain, counts.across, counts.down));
}

/**
 * "Sculpt terrain…" for one selected block, "Sculpt terrain blocks
 * together…" for several; "Split terrain…" for one; "Merge " n " terrains"
 * for several that tile a rectangle and carry no installed elements.
 */
function terrainEntries(editor: VectorEditor, settings: SettingsRegistry, imports: TerrainImports): MenuTreeEntry[] {
  const terrains = selectedTerrains(editor.selection.normalised());
  if (terrains.length === 0) return [];
  const title = terrains.length === 1 ? tr("terrain/sculpt", "Sculpt terrain…") : tr("terrain/sculpt-together", "Sculpt terrain blocks together…");
  const entries: MenuTreeEntry[] = [{ id: SCULPT_ENTRY, title, action: () => editor.enterMode(new TerrainSculptor(editor, settings, terrains, imports)) }];
  if (terrains.length === 1) entries.push({ id: SPLIT_ENTRY, title: tr("terrain/split", "Split terrain…"), action: () => void split(editor, terrains[0]!) });
  const merged = terrains.length > 1 && terrains.every((terrain) => installedElements(terrain) === 0) ? mergeTerrains(terrains) : undefined;
  if (merged instanceof ParametricTerrain) {
    const mergeTitle = `${tr("terrain/merge", "Merge ")}${terrains.length}${tr("terrain/merge-terrains", " terrains")}`;
    entries.push({ id: MERGE_ENTRY, title: mergeTitle, action: () => replaceBlocks(editor, terrains, [merged]) });
  }
  return entries;
}

export function installTerrain(editor: VectorEditor, settings: SettingsRegistry, imports: TerrainImports): void {
  registerSculptSettings(settings);
  const before = editor.menuSources.frame;
  editor.menuSources.frame = (): MenuTreeEntry[] => [...terrainEntries(editor, settings, imports), ...(before?.() ?? [])];
}
