// What an element drag sees of its `VectorEditor`: the model, kinds and snap
// plugins, the planes and the camera, the edit container, the snap
// environment, the selection, the ground and the drawing of guides.
import { PositionedElement } from "../../document/elements/positioned_element";
import type { DragHost } from "../interactions/element_drag";
import { HINT_COLOR } from "./mode_context";
import type { VectorEditor } from "./vector_editor";

export function dragHost(editor: VectorEditor): DragHost {
  return {
    model: editor.model,
    kinds: editor.kinds,
    plugins: editor.plugins,
    get callbacks() {
      return editor.callbacks;
    },
    is3d: () => editor.is3d(),
    workPlane: () => editor.workPlane(),
    sceneExtent: () => editor.sceneBounds(true),
    eye: () => editor.camera.state().eye,
    editContainer: () => editor.containers.current(),
    snapEnvironment: (ray, screen) => editor.snapEnvironment(ray, screen),
    worldToScreen: (point) => editor.worldToScreen(point),
    relatedSet: (elements) => editor.relatedSet(elements),
    select: (elements, replace, silent) => editor.select(elements, replace, silent),
    clearSelection: () => editor.clearSelection(),
    selectIds: (ids) => editor.selectIds(ids),
    ground: (excluded) => editor.dragGround(excluded),
    showGuides: (guides) => {
      editor.hints.clear();
      for (const [a, b] of guides) editor.hints.addPath([a, b], HINT_COLOR);
      editor.requestRedraw();
    },
    redrawSelection: () => editor.rebuildScene(true, true),
    markContainerEdited: (edited) => {
      const container = editor.containers.current();
      if (!(container instanceof PositionedElement) || !editor.kinds.of(container).hasMovingPartFrame(container)) return;
      if (edited) editor.containers.editedMovingParts.add(container.id);
      else editor.containers.editedMovingParts.delete(container.id);
    },
  };
}
