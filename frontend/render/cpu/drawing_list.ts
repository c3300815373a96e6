// The drawing list of the software renderers: the objects of the visible layers,
// then the instances shown to the camera (with their transforms); in 2-D painter
// order the overlay layers come last.
import type { Mat4 } from "../../platform/core/mat4";
import type { RenderMesh } from "../scene/render_mesh";
import { OVERLAY_LAYERS, type RenderLayer, type Scene } from "../scene/scene";

export interface DrawItem {
  mesh: RenderMesh;
  /** The instance transform, none for objects drawn as stored. */
  model: Mat4 | undefined;
  layer: RenderLayer;
}

export function drawingList(scene: Scene | undefined, painterOrder2d = false): DrawItem[] {
  if (!scene) return [];
  const items: DrawItem[] = [];
  const overlays: DrawItem[] = [];
  for (const layer of scene.layers.values()) {
    if (!layer.visible) continue;
    const target = painterOrder2d && OVERLAY_LAYERS.includes(layer.id) ? overlays : items;
    for (const object of layer.objects) for (const mesh of object.meshes()) target.push({ mesh, model: undefined, layer });
  }
  for (const instance of scene.instances) {
    if (instance.hiddenFromCamera) continue;
    const layer = scene.layers.get(instance.layerId ?? "");
    if (!layer?.visible) continue;
    for (const mesh of instance.object.meshes()) items.push({ mesh, model: instance.transform, layer });
  }
  return items.concat(overlays);
}
