// The floating tool windows the editor opens (a mode's action window, the mode
// chooser): what the editor needs of them, and a plain implementation — a
// titled box at a position with a close button — for pages that bring no
// tool-window framework of their own.
import { tr } from "../../platform/i18n/page_translator";

export interface ToolWindowOptions {
  id: string;
  title: string;
  left?: number;
  top?: number;
  width?: number;
  /** Kept above dialogs (the editor itself sits in a dialog). */
  aboveDialogs?: boolean;
  onClose?: () => void;
}

export interface ToolWindow {
  readonly body: HTMLElement;
  readonly isOpen: boolean;
  close(): void;
}

export type ToolWindowOpener = (options: ToolWindowOptions) => ToolWindow;

/** A titled floating box in the page; closing it by its button calls `onClose`. */
export const openFloatingToolWindow: ToolWindowOpener = (options) => {
  const frame = document.createElement("div");
  frame.className = "tool-window";
  frame.id = options.id;
  frame.dataset.nonmodal = "true";
  Object.assign(frame.style, {
    position: "fixed",
    left: `${options.left ?? 20}px`,
    top: `${options.top ?? 80}px`,
    zIndex: options.aboveDialogs ? "1100" : "90",
    ...(options.width !== undefined ? { width: `${options.width}px` } : {}),
  });
  const header = document.createElement("div");
  header.className = "tool-window-title";
  const title = document.createElement("span");
  title.textContent = options.title;
  const close = document.createElement("button");
  close.type = "button";
  close.className = "tool-window-close";
  close.textContent = "×";
  close.title = tr("tool-window/close", "Close");
  header.append(title, close);
  const body = document.createElement("div");
  body.className = "tool-window-body";
  frame.append(header, body);
  document.body.append(frame);
  let open = true;
  const window: ToolWindow = {
    body,
    get isOpen() {
      return open;
    },
    close() {
      if (!open) return;
      open = false;
      frame.remove();
    },
  };
  close.addEventListener("click", () => {
    window.close();
    options.onClose?.();
  });
  return window;
};
