// Joins terrain blocks to the page: the element type and the window's
// terrain commands.
import { addToolForType, createFromTool } from "../../document/elements/add_tools";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { ParametricTerrain, TERRAIN_TYPE } from "./parametric_terrain";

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
