// Joins the scene ray index to a window's editor: one index per model over
// the visible elements, dropped on every model change and reset, registered
// as the plan probe (the scene's ray caster) while the editor lives, and the
// ground that dragged elements stand on (the index less the dragged ones,
// built once per drag); the probe registered before comes back when the
// editor is destroyed.
import type { VectorEditor } from "../../editor/core/vector_editor";
import { installPlanProbeProvider } from "../../editor/core/page_providers";
import { SceneRayIndex } from "./scene_ray_index";

export function installSceneRayIndex(editor: VectorEditor): SceneRayIndex {
  const index = new SceneRayIndex(() => editor.model.elements, (element) => editor.isVisible(element));
  editor.untilDestroyed(editor.model.onChange(() => index.invalidate()));
  editor.untilDestroyed(editor.model.onReset(() => index.invalidate()));
  editor.untilDestroyed(installPlanProbeProvider(() => index));
  editor.sceneGround = (excluded) => index.without(new Set(editor.model.allElements().filter((element) => excluded.has(element.id))));
  editor.untilDestroyed(() => (editor.sceneGround = undefined));
  return index;
}
