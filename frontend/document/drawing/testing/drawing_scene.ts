// Test support: the world drawings of drawing elements as render buffers in a
// scene, and a texture source with one checkered picture, for the golden
// pictures of the software 2-D renderer.
import { drawingMeshes } from "../../../render/scene/drawing_buffers";
import { RenderGroup } from "../../../render/scene/render_object";
import { Scene } from "../../../render/scene/scene";
import type { TexturePixels, TextureSource } from "../../../render/scene/texture_source";
import type { PlanElement } from "../../elements/plan_element";
import { isDrawingElement, worldDrawing } from "../drawing_element";

/** A scene of the plan drawings of every drawing element among the given ones, in order. */
export function drawingScene(elements: readonly PlanElement[]): Scene {
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: false });
  for (const element of elements) {
    if (!isDrawingElement(element)) continue;
    scene.addObject("plan", new RenderGroup(drawingMeshes(worldDrawing(element, "2d"))));
  }
  return scene;
}

/** A texture source whose every texture is an 8 x 8 checkerboard of two colours. */
export function checkerTextures(): TextureSource {
  const size = 8;
  const data = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const dark = (x + y) % 2 === 0;
      data.set(dark ? [40, 90, 160, 255] : [240, 200, 60, 255], (y * size + x) * 4);
    }
  }
  const pixels: TexturePixels = { width: size, height: size, data };
  return { buildPixelCopies: () => undefined, pixels: () => pixels, textureInfos: () => [] };
}
