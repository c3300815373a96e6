// The modal dialog framework: `openDialog` builds a backdrop with the dialog
// (header with title and header icons, content, footer with the buttons in
// the order CLOSE, NO, YES, OK), makes the rest of the page unfocusable, and
// answers the result once the dialog closes. A veto function can keep it
// open; while the veto runs, further closing attempts are ignored. Also the
// colour-picking hook's types, through which lower layers open a colour dialog.
import { openManualPage } from "../i18n/help";
import { tr } from "../i18n/page_translator";
import { focusLayers, type FocusLayer } from "./focus_layers";
import { iconSvg, ICON_PATHS } from "./icons";

export type DialogResult = "OK" | "YES" | "NO" | "CLOSE";

/** The footer order of the buttons. */
export const BUTTON_ORDER: readonly DialogResult[] = ["CLOSE", "NO", "YES", "OK"];
export const DIALOG_NAMESPACE = "standard-dialogs";

const BUTTON_TEXTS: Readonly<Record<DialogResult, [key: string, english: string]>> = {
  OK: ["dialog/button-ok", "Ok"],
  YES: ["dialog/button-yes", "Yes"],
  NO: ["dialog/button-no", "No"],
  CLOSE: ["dialog/button-close", "Close"],
};

const FOCUSABLE = 'a[href], button, input, select, textarea, iframe, [tabindex], [contenteditable=""], [contenteditable="true"]';

export interface HeaderIcon {
  icon: string;
  hint: string;
  action: () => void;
}

/** The question-mark icon "Help" of a dialog that has a manual page. */
export function manualHeaderIcon(page: string): HeaderIcon {
  return { icon: ICON_PATHS.question, hint: tr("dialog/button-help", "Help", DIALOG_NAMESPACE), action: () => void openManualPage(page) };
}

export interface DialogOptions {
  texts?: Partial<Record<DialogResult, string>>;
  /** The i18n key of the title (namespace "app"). */
  titleKey?: string;
  headerIcons?: HeaderIcon[];
  /** Width and height in percent of the window, less 50 px. */
  sizePercent?: number;
  /** No closing by a click beside the dialog. */
  modal?: boolean;
  onOpen?: (okButton: HTMLButtonElement | null) => void;
  /** Receives the function that enables or disables OK. */
  okEnabler?: (enable: (enabled: boolean) => void) => void;
  /** Called with the result before closing; false keeps the dialog open. */
  veto?: (result: DialogResult) => boolean | Promise<boolean>;
  onClose?: (result: DialogResult) => void;
}

interface OpenDialog {
  backdrop: HTMLElement;
  close(result: DialogResult): Promise<void>;
}

const openDialogs: OpenDialog[] = [];

/** How many dialogs are open. */
export function openDialogCount(): number {
  return openDialogs.length;
}

/** Closes the topmost dialog with the result (CLOSE unless given), through its veto. */
export async function closeTopDialog(result: DialogResult = "CLOSE"): Promise<void> {
  await openDialogs[openDialogs.length - 1]?.close(result);
}

function dialogButtonText(result: DialogResult, options: DialogOptions): string {
  const given = options.texts?.[result];
  if (given !== undefined) return given;
  const [key, english] = BUTTON_TEXTS[result];
  return tr(key, english, DIALOG_NAMESPACE);
}

/** Makes every focusable element outside the dialog unfocusable; the answer restores the old tab indexes. */
function fenceFocus(dialog: HTMLElement): () => void {
  const fenced: [HTMLElement, string | null][] = [];
  for (const element of Array.from(document.querySelectorAll<HTMLElement>(FOCUSABLE))) {
    if (dialog.contains(element)) continue;
    fenced.push([element, element.getAttribute("tabindex")]);
    element.tabIndex = -1;
  }
  return () => {
    for (const [element, old] of fenced) {
      if (old === null) element.removeAttribute("tabindex");
      else element.setAttribute("tabindex", old);
    }
  };
}

/** Lets the header drag the dialog, kept inside the window. */
function makeDraggable(dialog: HTMLElement, header: HTMLElement): void {
  const begin = (x: number, y: number, target: EventTarget | null) => {
    if (target instanceof Element && target.closest(".vukla-dialog-header-icons")) return null;
    const rect = dialog.getBoundingClientRect();
    return { dx: x - rect.left, dy: y - rect.top, width: rect.width, height: rect.height };
  };
  const place = (grab: { dx: number; dy: number; width: number; height: number }, x: number, y: number) => {
    const left = Math.min(Math.max(0, x - grab.dx), Math.max(0, window.innerWidth - grab.width));
    const top = Math.min(Math.max(0, y - grab.dy), Math.max(0, window.innerHeight - grab.height));
    dialog.style.left = `${left}px`;
    dialog.style.top = `${top}px`;
    dialog.style.transform = "none";
  };
  header.addEventListener("mousedown", (down) => {
    const grab = begin(down.clientX, down.clientY, down.target);
    if (grab === null || down.button !== 0) return;
    down.preventDefault();
    const move = (event: MouseEvent) => place(grab, event.clientX, event.clientY);
    const up = () => {
      window.removeEventListener("mousemove", move);
      window.removeEventListener("mouseup", up);
    };
    window.addEventListener("mousemove", move);
    window.addEventListener("mouseup", up);
  });
  header.addEventListener(
    "touchstart",
    (down) => {
      const touch = down.touches[0];
      const grab = touch ? begin(touch.clientX, touch.clientY, down.target) : null;
      if (grab === null) return;
      const move = (event: TouchEvent) => {
        const moved = event.touches[0];
        if (moved) place(grab, moved.clientX, moved.clientY);
      };
      const end = () => {
        header.removeEventListener("touchmove", move);
        header.removeEventListener("touchend", end);
      };
      header.addEventListener("touchmove", move, { passive: true });
      header.addEventListener("touchend", end);
    },
    { passive: true },
  );
}

/** Without a percent size the content keeps the largest size it has had, until the window is resized. */
function keepLargestSize(content: HTMLElement, layer: FocusLayer): () => void {
  if (typeof ResizeObserver !== "function") return () => {};
  let width = 0;
  let height = 0;
  // The content box (without padding), which is what min-width and min-height constrain.
  const observer = new ResizeObserver((entries) => {
    const box = entries[entries.length - 1]?.contentRect;
    if (box === undefined || (box.width <= width && box.height <= height)) return;
    width = Math.max(width, box.width);
    height = Math.max(height, box.height);
    content.style.minWidth = `${width}px`;
    content.style.minHeight = `${height}px`;
  });
  observer.observe(content);
  layer.on(window, "resize" as keyof DocumentEventMap, () => {
    width = 0;
    height = 0;
    content.style.minWidth = "";
    content.style.minHeight = "";
  });
  return () => observer.disconnect();
}

/** Opens a dialog and answers the result it closes with. */
export function openDialog(
  title: string,
  content: HTMLElement,
  buttons: readonly DialogResult[] = ["CLOSE"],
  options: DialogOptions = {},
): Promise<DialogResult> {
  const backdrop = document.createElement("div");
  backdrop.className = "vukla-modal";
  const dialog = document.createElement("div");
  dialog.className = "vukla-dialog";
  const header = document.createElement("div");
  header.className = "vukla-dialog-header";
  header.setAttribute("role", "dialog");
  header.setAttribute("aria-label", title);
  const titleText = document.createElement("span");
  titleText.className = "vukla-dialog-title";
  titleText.textContent = title;
  if (options.titleKey !== undefined) titleText.dataset.translationKey = options.titleKey;
  header.append(titleText);
  if (options.headerIcons?.length) {
    const icons = document.createElement("div");
    icons.className = "vukla-dialog-header-icons";
    for (const headerIcon of options.headerIcons) {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "vukla-dialog-header-icon";
      button.title = headerIcon.hint;
      button.setAttribute("aria-label", headerIcon.hint);
      button.append(iconSvg(headerIcon.icon, { width: 18, height: 18, strokeWidth: 7 }));
      button.addEventListener("click", () => headerIcon.action());
      icons.append(button);
    }
    header.append(icons);
  }
  content.classList.add("vukla-dialog-content");
  const footer = document.createElement("div");
  footer.className = "vukla-dialog-footer";
  const row = document.createElement("div");
  row.className = "vukla-dialog-buttons";
  footer.append(row);
  dialog.append(header, content, footer);
  backdrop.append(dialog);

  const wanted = new Set(buttons);
  let okButton: HTMLButtonElement | null = null;
  const buttonElements: HTMLButtonElement[] = [];
  for (const result of BUTTON_ORDER) {
    if (!wanted.has(result)) continue;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "vukla-close-button";
    button.dataset.result = result;
    button.textContent = dialogButtonText(result, options);
    const secondary = result === "NO" || result === "YES" || (result === "CLOSE" && wanted.size > 1);
    button.classList.add(secondary ? "secondary" : "primary");
    if (result === "OK") okButton = button;
    buttonElements.push(button);
    row.append(button);
  }

  if (options.sizePercent !== undefined) {
    dialog.style.width = `calc(${options.sizePercent}vw - 50px)`;
    dialog.style.height = `calc(${options.sizePercent}vh - 50px)`;
  }

  return new Promise<DialogResult>((resolve) => {
    const layers = focusLayers();
    const layer = layers.push(dialog);
    const unfence = fenceFocus(dialog);
    const stopSizing = options.sizePercent === undefined ? keepLargestSize(content, layer) : () => {};
    let closing = false;
    let closed = false;

    const entry: OpenDialog = {
      backdrop,
      close: async (result) => {
        if (closing || closed) return;
        closing = true;
        try {
          if (options.veto && !(await options.veto(result))) return;
        } catch (error) {
          console.error("The dialog's veto failed:", error);
          return;
        } finally {
          closing = false;
        }
        closed = true;
        // Off the stack first: a closed dialog left on it would be the top
        // dialog whose close does nothing, whatever fails below.
        openDialogs.splice(openDialogs.indexOf(entry), 1);
        resolve(result);
        unfence();
        stopSizing();
        layers.remove(layer);
        backdrop.style.display = "none";
        backdrop.remove();
        if (openDialogs.length === 0) document.body.classList.remove("modal-open");
        options.onClose?.(result);
      },
    };
    openDialogs.push(entry);

    for (const button of buttonElements) button.addEventListener("click", () => void entry.close(button.dataset.result as DialogResult));
    backdrop.addEventListener("mousedown", (event) => {
      if (event.target === backdrop && !options.modal) void entry.close("CLOSE");
    });
    layer.on(document, "keydown", (event) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      event.preventDefault();
      void entry.close("CLOSE");
    });
    makeDraggable(dialog, header);

    document.body.append(backdrop);
    backdrop.style.display = "flex";
    document.body.classList.add("modal-open");
    if (!dialog.contains(document.activeElement)) {
      dialog.tabIndex = -1;
      dialog.focus({ preventScroll: true });
    }
    options.onOpen?.(okButton);
    options.okEnabler?.((enabled) => {
      if (okButton) okButton.disabled = !enabled;
    });
  });
}

// The colour-picking hook: layers that may not reach the colour dialog (the
// rich text toolbar, the editor's modes) receive a picker from the window
// that owns the dialog and call it for each colour button.

/** Colour channels as reals 0..1. */
export interface PickedColor {
  r: number;
  g: number;
  b: number;
  a: number;
}

export interface ColorPickRequest {
  /** The dialog's title: what the colour is for. */
  title: string;
  color: PickedColor;
  /** Offers the alpha channel and "No color". */
  allowTransparency: boolean;
}

/** Opens a colour dialog; answers the chosen colour, or undefined when it was cancelled. */
export type ColorPicker = (request: ColorPickRequest) => Promise<PickedColor | undefined>;
