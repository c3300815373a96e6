// Joins the element editors to the frame: the path, polygon, length and angle dimension and picture editors as
// single-element editors, the drawing modes in the frame's slots "path",
// "polyline" and "rect", their entries in the selection's context menu, and
// the layer commands ("Set Layer…" and the "Layers" window) over the plan's
// layers as steps of its history, "Convert to path" for library shapes, and "New Regular Polygon…", "New
// length dimension" and "New connector line" in the menu.
import type { FileStore } from "../../platform/settings/user_file_collection";
import type { ApplicationFrame } from "../frame/application_frame";
import { pageLifetimeStore } from "../frame/new_element_memory";
import { LayerEdits } from "./layer_edits";
import { setLayerDialog } from "./layer_picker";
import { layersToolToggle } from "./layers_tool";
import { wholePathEntries } from "./path_element_commands";
import { createAngleDimensionEditor } from "./angle_dimension_editor";
import { connectorLineEntry } from "./connector_line_mode";
import { createImage2dEditor } from "./image2d_editor";
import { createLengthDimensionEditor } from "./length_dimension_editor";
import { lengthDimensionEntry } from "./length_dimension_mode";
import { createPathEditor } from "./path_editor";
import { polygonConversionEntries } from "./polygon_conversions";
import { createPolygonEditor } from "./polygon_editor";
import { shapeConversionEntries } from "./shape_conversions";
import { PolylineMode } from "./polyline_mode";
import { RectangleMode } from "./rectangle_mode";
import { REGULAR_POLYGON_COLLECTION, regularPolygonEntry } from "./regular_polygon";
import { StartPathMode } from "./start_path_mode";

/** Installs the element editors into the frame; answers the remover. The store keeps the regular polygon's last values. */
export function installElementEditors(frame: ApplicationFrame, regularPolygonStore: FileStore = pageLifetimeStore(REGULAR_POLYGON_COLLECTION)): () => void {
  const editor = frame.editor;
  const removers: (() => void)[] = [
    editor.registerSingleElementEditor((element) => createPathEditor(editor, element)),
    editor.registerSingleElementEditor((element) => createPolygonEditor(editor, element)),
    editor.registerSingleElementEditor((element) => createLengthDimensionEditor(editor, element)),
    editor.registerSingleElementEditor((element) => createAngleDimensionEditor(editor, element)),
    editor.registerSingleElementEditor((element) => createImage2dEditor(editor, element)),
    frame.modes.register("path", () => new StartPathMode(editor)),
    frame.modes.register("polyline", () => new PolylineMode(editor)),
    frame.modes.register("rect", () => new RectangleMode(editor)),
  ];
  const frameBefore = editor.menuSources.frame;
  editor.menuSources.frame = () => [...(frameBefore?.() ?? []), ...wholePathEntries(editor), ...polygonConversionEntries(editor), ...shapeConversionEntries(editor), regularPolygonEntry(editor, regularPolygonStore), lengthDimensionEntry(editor), connectorLineEntry(editor)];
  removers.push(() => (editor.menuSources.frame = frameBefore));
  const layers = editor.layers;
  if (layers !== undefined) {
    const edits = new LayerEdits(editor, layers);
    removers.push(() => edits.dispose());
    const toggleLayers = layersToolToggle(editor, edits);
    const commands: Record<string, () => unknown> = { "set-layer": () => setLayerDialog(editor, edits), "layers-tool": toggleLayers };
    for (const [id, run] of Object.entries(commands)) {
      const command = frame.keyboard.find(id, "navigation");
      if (command === undefined) continue;
      const previous = command.action;
      command.action = () => void run();
      removers.push(() => (command.action = previous));
    }
  }
  return () => removers.forEach((remove) => remove());
}
