// Joins the annotation products to a window's editor: a marker's context
// entries "Refresh annotation", "Generate standalone" and "Flip direction",
// the command "refreshTrackAnnotations" with its dialog, the entries that
// install a selected element into several hosts or uninstall it (each one
// undo step), and the region products registered as excluded elements.
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { KeyboardManager } from "../../editor/commands/keyboard_manager";
import { LayerEdits } from "../../editor/element_editors/layer_edits";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import { registerExclusion } from "../scene/excluded_elements";
import { hostInstallEntries } from "./host_install";
import { isRegionProduct, refreshMarkers, standaloneProduct, type ProductContext, type RefreshCounts } from "./region_products";
import { openRefreshDialog } from "./refresh_dialog";

export const REFRESH_ANNOTATION = "refresh-annotation";
export const GENERATE_STANDALONE = "generate-standalone";
export const FLIP_DIRECTION = "flip-direction";
export const REFRESH_COMMAND = "refreshTrackAnnotations";

/** The product context of an editor: its plan, its layers (changed as steps of the plan's history) and its element bounds. */
export function editorProductContext(editor: VectorEditor, layerEdits: LayerEdits | undefined): ProductContext {
  return {
    model: editor.model,
    layers: editor.layers,
    changeLayers: (action) => layerEdits?.change(action),
    bounds: (element) => editor.kinds.bounds(element),
  };
}

/** The message after "Refresh annotation" on one marker; none when it was applied. */
export function refreshMessage(counts: RefreshCounts): string | undefined {
  if (counts.notAnchored > 0) return tr("annotations/not-anchored", "The annotation is not anchored to a track — drag it onto one first.");
  if (counts.unresolved > 0) return tr("annotations/unresolved", "The annotation could not be resolved.");
  if (counts.inconsistent > 0) return tr("annotations/inconsistent", "Annotation is inconsistent: the region loops back into an entrance. It is not applied.");
  return undefined;
}

/** "Refresh annotation": the marker's region applied as one step, with the message when it could not be. */
export function refreshOne(editor: VectorEditor, context: ProductContext, marker: TrackAnnotation): RefreshCounts {
  const counts = editor.model.inChangeGroup(() => refreshMarkers([marker], context));
  editor.rebuildScene();
  const message = refreshMessage(counts);
  if (message !== undefined) editor.ui.notify("warning", message);
  return counts;
}

/** "Generate standalone": the region's product added as an ordinary element, one step. */
export function generateStandalone(editor: VectorEditor, context: ProductContext, marker: TrackAnnotation): PlanElement | undefined {
  const product = standaloneProduct(marker, context);
  if (product === undefined) {
    editor.ui.notify("warning", tr("annotations/nothing-to-generate", "Nothing to generate: the annotation must sit on a track and resolve to a consistent region."));
    return undefined;
  }
  editor.model.inChangeGroup(() => editor.model.add([product]));
  editor.rebuildScene();
  editor.ui.notify("info", tr("annotations/standalone-generated", "Generated an unlinked copy — refreshing this annotation will not change it."));
  return product;
}

/** "Flip direction": the marker's anchor reversed, one step. */
export function flipMarker(editor: VectorEditor, marker: TrackAnnotation): boolean {
  const model = editor.model;
  const copy = marker.clone() as TrackAnnotation;
  copy.context = marker.context;
  if (!copy.flipDirection((id) => model.find(id))) return false;
  model.inChangeGroup(() => model.replace(marker.id, copy));
  editor.rebuildScene();
  return true;
}

function markerEntries(editor: VectorEditor, context: ProductContext, marker: TrackAnnotation): MenuTreeEntry[] {
  return [
    { id: REFRESH_ANNOTATION, key: REFRESH_ANNOTATION, title: "Refresh annotation", action: () => void refreshOne(editor, context, marker) },
    { id: GENERATE_STANDALONE, key: GENERATE_STANDALONE, title: "Generate standalone", action: () => void generateStandalone(editor, context, marker) },
    { id: FLIP_DIRECTION, key: FLIP_DIRECTION, title: "Flip direction", action: () => void flipMarker(editor, marker) },
  ];
}

/** Installs the annotation products into a window's editor; answers the remover. */
export function installAnnotations(editor: VectorEditor, keyboard: KeyboardManager, developer: () => boolean): () => void {
  const layerEdits = editor.layers === undefined ? undefined : new LayerEdits(editor, editor.layers);
  const context = editorProductContext(editor, layerEdits);
  const unregister = registerExclusion(isRegionProduct);
  const beforeMenu = editor.menuSources.element;
  editor.menuSources.element = (element): MenuTreeEntry[] => {
    const entries = [...(beforeMenu?.(element) ?? []), ...hostInstallEntries(editor.model, element, editor.selection.normalised(), developer(), context.bounds, () => editor.rebuildScene())];
    return element instanceof TrackAnnotation ? [...entries, ...markerEntries(editor, context, element)] : entries;
  };
  const command = keyboard.find(REFRESH_COMMAND);
  const previous = command?.action;
  if (command !== undefined) command.action = () => void openRefreshDialog(editor, context);
  return () => {
    unregister();
    layerEdits?.dispose();
    editor.menuSources.element = beforeMenu;
    if (command !== undefined) command.action = previous;
  };
}
