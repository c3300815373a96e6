// What hit testing and snapping see of a `VectorEditor`: the hit scene
// (level elements, pickable objects, the selection marker) and the snap
// environment of one pointer position.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { RenderObject } from "../../render/scene/render_object";
import { readSnapSettings, type SnapEnvironment } from "../snapping/snap_environment";
import type { HitScene } from "./hit_test";
import type { VectorEditor } from "./vector_editor";

const PICKED_LAYERS = ["plan", "animations", "markers", "selection"];

function* pickObjects(editor: VectorEditor): Generator<RenderObject> {
  for (const id of PICKED_LAYERS) yield* editor.scene.layer(id).objects;
}

export function hitScene(editor: VectorEditor): HitScene {
  const single = editor.selection.single();
  return {
    kinds: editor.kinds,
    levelElements: () => editor.levelElements(),
    isPickable: (e) => editor.selection.isSelectable(e),
    memberOf: (id) => editor.memberOf(id),
    pickObjects: () => pickObjects(editor),
    selectionMarker: () => {
      if (!(single instanceof PositionedElement)) return undefined;
      const own: unknown = single.caches.drawing2d;
      const object = editor.scene.layer("selection").objects.find((o) => o.data === single.id && o !== own);
      return object === undefined ? undefined : { element: single, object };
    },
    worldToScreen: (p) => editor.worldToScreen(p),
    unitsPerPixel: (p) => editor.camera.unitsPerPixel(p),
    deviceScale: editor.camera.deviceScale,
  };
}

export function snapEnvironment(editor: VectorEditor, ray: Ray, screen: Vec2): SnapEnvironment {
  const settings = readSnapSettings(editor.settings);
  return {
    settings,
    kinds: editor.kinds,
    levelElements: () => editor.levelElements(),
    isVisible: (e) => editor.isVisible(e),
    guidelines: editor.guidelines,
    gridSpacing: editor.gridSpacing,
    ray,
    screenPoint: screen,
    worldToScreen: (p) => editor.worldToScreen(p),
    maxPixels: settings.snapDistance * editor.camera.deviceScale,
    unitsPerPixel: editor.camera.orthographic ? editor.camera.unitsPerPixel() : undefined,
  };
}
