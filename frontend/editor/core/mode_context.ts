// The services a mode receives when it is entered (`ModeContext`) and the
// hint surfaces of the editor, built over a `VectorEditor`.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Scene } from "../../render/scene/scene";
import type { EditorMode, HintSurface, ModeContext } from "../modes/editor_mode";
import type { InstrumentPanel } from "../modes/instrument_panel";
import type { ModeHostEditor } from "../modes/mode_host";
import { linePath, overlayGroup } from "./drawing_helpers";
import type { VectorEditor } from "./vector_editor";

export const HINT_COLOR: Rgba = { r: 0.1, g: 0.6, b: 1, a: 1 };

/** A drawing surface over one layer of the scene. */
export function hintSurface(scene: Scene, layer: string, redraw: () => void): HintSurface {
  return {
    clear: () => scene.clearLayer(layer),
    addPath: (points, color) => scene.addObject(layer, overlayGroup(linePath(points, color ?? HINT_COLOR))),
    addDrawing: (object) => scene.addObject(layer, object),
    update: redraw,
  };
}

export function createModeContext(editor: VectorEditor, mode: EditorMode, actionContainer: HTMLElement | undefined, panel: InstrumentPanel | undefined): ModeContext {
  return {
    propertyContainer: editor.modes.propertyContainer,
    actionContainer,
    instrumentPanel: panel,
    hints: editor.hints,
    hintsBelow: editor.hintsBelow,
    planContext: () => editor.model.context,
    ...(editor.pickColor ? { pickColor: editor.pickColor } : {}),
    setHandles: (handles) => editor.setHandles(handles),
    handlesChanged: () => editor.requestRedraw(),
    planModel: () => editor.model,
    layerConfiguration: () => editor.layers,
    worldToScreen: (p) => editor.worldToScreen(p),
    findSnapTarget: (point, excluded) => editor.findSnapTarget(point, new Set(excluded)),
    selectionChanged: () => editor.announceSelection(),
    leaveMode: () => {
      if (editor.modes.active === mode) editor.modes.leave();
    },
    leaveAndReopen: () => {
      if (editor.modes.active === mode) editor.modes.leave();
      editor.clock.setTimeout(() => {
        const first = editor.selectedElements()[0];
        if (first !== undefined) editor.openEditorOf(first);
      }, 0);
    },
    normaliseSelection: () => editor.select(editor.selection.normalised(), true, true),
    selectedElements: () => editor.selectedElements(),
    select: (elements, replace) => editor.select(elements, replace),
    elementsBeingInserted: () => (editor.drag?.isNew ? [...editor.drag.elements] : []),
    rebuildScene: (keep, selectionOnly) => editor.rebuildScene(keep ?? false, selectionOnly ?? false),
    workPlane: () => editor.workPlaneValue,
    refreshSelectionDrawings: () => editor.rebuildScene(true, true),
    requestRedraw: () => editor.requestRedraw(),
    handOverDraggedHandle: (handle, point) => editor.router.takeHandle(handle, point),
    notifyElementsMoved: (elements) => {
      for (const element of elements) element.markModified(false);
      editor.rebuildScene(true, true);
    },
    markElementsBusy: (elements, busy) => editor.jobs.markBusy(elements, busy),
    elementUnderPointer: (rays, screens) => (rays[0] === undefined || screens[0] === undefined ? undefined : editor.elementAt(rays[0], screens[0])?.element),
    editContainer: () => editor.containers.current(),
    canvasContainer: () => editor.container,
    devicePixelScale: () => editor.camera.deviceScale,
  };
}

/** What the mode host needs of its editor. */
export function modeHostEditor(editor: VectorEditor): ModeHostEditor {
  return {
    get dragging() {
      return editor.drag !== undefined;
    },
    finishDrag: () => editor.finishDrag(),
    viewKind: () => editor.modeViewKind(),
    createContext: (mode, action, panel) => createModeContext(editor, mode, action, panel),
    afterLeave: (mode) => editor.afterModeLeave(mode),
    rebuildScene: () => editor.rebuildScene(),
    leaveEditContainerLevel: () => editor.leaveEditContainerLevel(),
    editContainerId: () => editor.containers.current()?.id,
    enterEditContainer: (id) => {
      const container = editor.model.find(id);
      if (container !== undefined) editor.enterEditContainer(container);
    },
    selectedElements: () => editor.selectedElements(),
    selectById: (id) => {
      const element = editor.findElement(id);
      if (element !== undefined) editor.select([element], true);
      return element;
    },
    splitSelection: () => editor.rebuildScene(true),
    state: () => editor.state,
    later: (callback) => void editor.clock.setTimeout(callback, 0),
    inTransaction: (action) => editor.model.inChangeGroup(action),
  };
}
