// What the editor needs of the page around it — dialogs, context menus,
// notices, tool windows, the renderer, the log — with the page's
// implementations as defaults, so that tests give their own.
import { notify, type NoticeKind } from "../../platform/notices";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { openPopupMenu } from "../../platform/ui/popup_menu";
import { promptText, type PromptOptions } from "../../platform/ui/message_dialogs";
import type { Scene } from "../../render/scene/scene";
import type { SceneViewer } from "../../render/viewer/scene_viewer";
import { openFloatingToolWindow, type ToolWindowOpener } from "../modes/tool_window";
import type { ViewCamera } from "./view_camera";

export interface EditorLog {
  trace(message: string): void;
  warn(message: string, error?: unknown): void;
  error(message: string, error?: unknown): void;
}

export const consoleLog: EditorLog = {
  trace: (message) => console.debug(message),
  warn: (message, error) => (error === undefined ? console.warn(message) : console.warn(message, error)),
  error: (message, error) => (error === undefined ? console.error(message) : console.error(message, error)),
};

export interface PromptRequest extends PromptOptions {
  title: string;
  label: string;
  initial: string;
}

export interface EditorUi {
  /** The answer, or null when cancelled. */
  prompt(request: PromptRequest): Promise<string | null>;
  /** Opens a context menu at a client point. */
  contextMenu(entries: MenuTreeEntry[], x: number, y: number, dense: boolean): void;
  notify(kind: NoticeKind, text: string): void;
  openToolWindow: ToolWindowOpener;
}

export const pageUi: EditorUi = {
  prompt: ({ label, initial, title, ...options }) => promptText(label, initial, title, options),
  contextMenu: (entries, x, y, dense) => void openPopupMenu(entries, { left: x, top: y, right: x, bottom: y }, { dense }),
  notify: (kind, text) => notify(kind, text),
  openToolWindow: openFloatingToolWindow,
};

/** Where the editor's scene is drawn. */
export interface RenderTarget {
  draw(scene: Scene, camera: ViewCamera): void;
  /** The canvas's size changed. */
  resize?(): void;
}

/** A scene viewer as the editor's render target: the camera and zoom go to its renderer before each frame. */
export function viewerTarget(viewer: SceneViewer): RenderTarget {
  return {
    draw: (_scene, camera) => {
      viewer.setOrthographic(camera.orthographic);
      viewer.setZoom(camera.zoom);
      viewer.setPainterOrder2d(camera.orthographic);
      viewer.setCameraMoving(camera.moving);
      viewer.camera = camera.cameraPose();
      viewer.draw();
    },
    resize: () => viewer.resize(),
  };
}
