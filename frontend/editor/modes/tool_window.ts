// The floating tool windows the editor opens (a mode's action window, the mode
// chooser, the environment, the ortho views): a titled box at a position with
// a close button. It is moved by its title bar, resized at its right and
// bottom borders, and the last pressed one is focused (Escape closes it, a
// press outside every tool window takes the focus away). With a settings
// registry its position is kept per id (hidden integers id + "Left" and
// id + "Top") and, on opening, clamped so that at least 50 px stay inside the
// page. Without a given height it takes its content's height after the first
// layout. With size storage its width and height are kept as thousandths of
// the page (id + "WidthShare", id + "HeightShare") and follow page resizes.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";

export interface ToolWindowOptions {
  id: string;
  title: string;
  left?: number;
  top?: number;
  width?: number;
  /** Without it the window takes its content's height after the first layout. */
  height?: number;
  /** Keeps the size as shares of the page, which a stored share overrides the given size with. */
  storeSize?: boolean;
  /** Kept above dialogs (the editor itself sits in a dialog). */
  aboveDialogs?: boolean;
  onClose?: () => void;
}

export interface ToolWindow {
  readonly body: HTMLElement;
  readonly isOpen: boolean;
  close(): void;
  /** Sets the height to the content's (at most 95 % of the page), for content that changed. */
  fitHeightToContent(): void;
}

export type ToolWindowOpener = (options: ToolWindowOptions) => ToolWindow;

/** Where tool windows are kept between openings. */
export interface ToolWindowPlaces {
  settings: SettingsRegistry;
  saveSettings?: () => void;
}

const DEFAULT_LEFT = 20;
const DEFAULT_TOP = 80;
/** What stays inside the page of a window placed at opening. */
const KEEP_INSIDE = 50;
/** What stays inside while dragging: 40 px of the width, 20 px at the right and bottom. */
const DRAG_KEEP_WIDTH = 40;
const DRAG_KEEP_EDGE = 20;
const RESIZE_BORDER = 8;
const RESIZE_BORDER_TOUCH = 20;
const MINIMUM_SIZE = 40;
const MAXIMUM_SHARE = 0.95;

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** A stored position moved so that at least 50 px of the window stay inside a page of the given size. */
export function clampedOpening(box: Box, pageWidth: number, pageHeight: number): { left: number; top: number } {
  // The far limits win over the near ones, so that the title bar stays reachable even in a tiny page.
  const left = Math.max(Math.min(box.left, pageWidth - KEEP_INSIDE), KEEP_INSIDE - box.width);
  const top = Math.max(Math.min(box.top, pageHeight - KEEP_INSIDE), 0);
  return { left: Math.round(left), top: Math.round(top) };
}

/** A dragged position: left between −(width − 40) and page width − 20, top between 0 and page height − 20. */
export function clampedDrag(box: Box, pageWidth: number, pageHeight: number): { left: number; top: number } {
  return {
    left: Math.min(Math.max(box.left, -(box.width - DRAG_KEEP_WIDTH)), pageWidth - DRAG_KEEP_EDGE),
    top: Math.min(Math.max(box.top, 0), pageHeight - DRAG_KEEP_EDGE),
  };
}

/** Width and height as shares of the page. */
export interface SizeShares {
  width: number;
  height: number;
}

/** Thousandths of the page a size takes, at most 95 %; 0 where the page has no size. */
export function sizeShares(width: number, height: number, pageWidth: number, pageHeight: number): SizeShares {
  const share = (value: number, page: number) => (page > 0 ? Math.round(Math.min(value / page, MAXIMUM_SHARE) * 1000) : 0);
  return { width: share(width, pageWidth), height: share(height, pageHeight) };
}

/** The pixel size of stored shares (a share of 0 is no stored size), at least 40 px and at most 95 % of the page. */
export function sizeOfShares(shares: SizeShares, pageWidth: number, pageHeight: number): { width?: number; height?: number } {
  const size = (share: number, page: number) => Math.round(Math.max(MINIMUM_SIZE, (Math.min(share, MAXIMUM_SHARE * 1000) / 1000) * page));
  return {
    ...(shares.width > 0 ? { width: size(shares.width, pageWidth) } : {}),
    ...(shares.height > 0 ? { height: size(shares.height, pageHeight) } : {}),
  };
}

/** The stored position of a window, registering its settings with the caller's default position. */
function storedPosition(places: ToolWindowPlaces | undefined, id: string, left: number, top: number): { left: number; top: number } {
  if (places === undefined) return { left, top };
  const { settings } = places;
  for (const [key, value] of [[`${id}Left`, left], [`${id}Top`, top]] as const) {
    if (!settings.isRegisteredAs(key, "INTEGER")) settings.registerInteger(key, undefined, key, "", value).hidden();
  }
  return { left: settings.getInteger(`${id}Left`), top: settings.getInteger(`${id}Top`) };
}

/** The stored size shares of a window (0 = none yet), registering their settings. */
function storedShares(settings: SettingsRegistry, id: string): SizeShares {
  for (const key of [`${id}WidthShare`, `${id}HeightShare`]) {
    if (!settings.isRegisteredAs(key, "INTEGER")) settings.registerInteger(key, undefined, key, "", 0, 0, MAXIMUM_SHARE * 1000).hidden();
  }
  return { width: settings.getInteger(`${id}WidthShare`), height: settings.getInteger(`${id}HeightShare`) };
}

const openWindows = new Set<{ frame: HTMLElement; close(): void }>();
let focused: { frame: HTMLElement; close(): void } | undefined;

function focus(window: { frame: HTMLElement; close(): void } | undefined): void {
  if (focused === window) return;
  focused?.frame.querySelector(".tool-window-title")?.classList.remove("focused");
  focused = window;
  focused?.frame.querySelector(".tool-window-title")?.classList.add("focused");
}

let pageListeners = false;
/** Once per page: a press outside every tool window takes the focus; Escape closes the focused one. */
function listenToPage(): void {
  if (pageListeners) return;
  pageListeners = true;
  document.addEventListener(
    "pointerdown",
    (event) => {
      const target = event.target instanceof Element ? event.target.closest(".tool-window") : null;
      focus([...openWindows].find((window) => window.frame === target));
    },
    { capture: true },
  );
  document.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Escape" || focused === undefined || event.defaultPrevented) return;
      event.preventDefault();
      event.stopPropagation();
      focused.close();
    },
    { capture: true },
  );
}

/** Follows a drag from a press until release; `moved` gets the travel from the press. */
function followDrag(start: PointerEvent, moved: (dx: number, dy: number) => void, ended: () => void): void {
  const move = (event: PointerEvent) => moved(event.clientX - start.clientX, event.clientY - start.clientY);
  const up = () => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    ended();
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
}

/** Opens tool windows whose positions are kept in the settings, when given. */
export function toolWindowOpener(places?: ToolWindowPlaces): ToolWindowOpener {
  return (options) => {
    listenToPage();
    const frame = document.createElement("div");
    frame.className = "tool-window";
    frame.id = options.id;
    frame.dataset.nonmodal = "true";
    const wanted = storedPosition(places, options.id, options.left ?? DEFAULT_LEFT, options.top ?? DEFAULT_TOP);
    const sizeKept = options.storeSize === true && places !== undefined;
    let shares: SizeShares = sizeKept ? storedShares(places.settings, options.id) : { width: 0, height: 0 };
    const storedSize = sizeOfShares(shares, window.innerWidth, window.innerHeight);
    const width = storedSize.width ?? options.width;
    const height = storedSize.height ?? options.height;
    Object.assign(frame.style, {
      position: "fixed",
      left: `${wanted.left}px`,
      top: `${wanted.top}px`,
      zIndex: options.aboveDialogs ? "1100" : "90",
      ...(width !== undefined ? { width: `${width}px` } : {}),
      ...(height !== undefined ? { height: `${height}px` } : {}),
    });
    const header = document.createElement("div");
    header.className = "tool-window-title";
    const title = document.createElement("span");
    title.textContent = options.title;
    const closeButton = document.createElement("button");
    closeButton.type = "button";
    closeButton.className = "tool-window-close";
    closeButton.textContent = "×";
    closeButton.title = tr("tool-window/close", "Close");
    header.append(title, closeButton);
    const body = document.createElement("div");
    body.className = "tool-window-body";
    frame.append(header, body);
    document.body.append(frame);
    const box = (): Box => ({ left: frame.offsetLeft, top: frame.offsetTop, width: frame.offsetWidth, height: frame.offsetHeight });
    const placeAt = (left: number, top: number) => {
      frame.style.left = `${left}px`;
      frame.style.top = `${top}px`;
    };
    const opening = clampedOpening({ ...box(), left: wanted.left, top: wanted.top }, window.innerWidth, window.innerHeight);
    placeAt(opening.left, opening.top);

    const store = () => {
      if (places === undefined) return;
      places.settings.setInteger(`${options.id}Left`, Math.round(frame.offsetLeft));
      places.settings.setInteger(`${options.id}Top`, Math.round(frame.offsetTop));
      if (sizeKept) {
        shares = sizeShares(frame.offsetWidth, frame.offsetHeight, window.innerWidth, window.innerHeight);
        places.settings.setInteger(`${options.id}WidthShare`, shares.width);
        places.settings.setInteger(`${options.id}HeightShare`, shares.height);
      }
      places.saveSettings?.();
    };
    // The content's height, at most 95 % of the page and never past its bottom; the body scrolls what is left.
    const fitHeightToContent = () => {
      frame.style.height = "";
      const room = Math.max(MINIMUM_SIZE, Math.min(window.innerHeight * MAXIMUM_SHARE, window.innerHeight - frame.offsetTop));
      frame.style.height = `${Math.round(Math.min(frame.offsetHeight, room))}px`;
    };
    // A window of a stored size keeps its shares of a resized page.
    const followPage = () => {
      const size = sizeOfShares(shares, window.innerWidth, window.innerHeight);
      if (size.width !== undefined) frame.style.width = `${size.width}px`;
      if (size.height !== undefined) frame.style.height = `${size.height}px`;
    };
    if (sizeKept) window.addEventListener("resize", followPage);

    let open = true;
    const entry = {
      frame,
      close: () => {
        toolWindow.close();
        options.onClose?.();
      },
    };
    const toolWindow: ToolWindow = {
      body,
      get isOpen() {
        return open;
      },
      close() {
        if (!open) return;
        open = false;
        store();
        window.removeEventListener("resize", followPage);
        openWindows.delete(entry);
        if (focused === entry) focus(undefined);
        frame.remove();
      },
      fitHeightToContent,
    };
    openWindows.add(entry);
    // The content is filled after opening: its height is known after the first layout.
    if (height === undefined) requestAnimationFrame(() => open && fitHeightToContent());

    header.addEventListener("pointerdown", (event) => {
      if (event.button !== 0 || event.target === closeButton) return;
      event.preventDefault();
      const start = box();
      followDrag(
        event,
        (dx, dy) => {
          const next = clampedDrag({ ...start, left: start.left + dx, top: start.top + dy }, window.innerWidth, window.innerHeight);
          placeAt(next.left, next.top);
        },
        store,
      );
    });
    // The right and bottom borders resize: 40 px up to 95 % of the page.
    const border = () => (places?.settings.isRegisteredAs("optimizeForTouch", "BOOLEAN") && places.settings.getBoolean("optimizeForTouch") ? RESIZE_BORDER_TOUCH : RESIZE_BORDER);
    const edgesAt = (event: PointerEvent) => {
      const rect = frame.getBoundingClientRect();
      return { right: rect.right - event.clientX <= border(), bottom: rect.bottom - event.clientY <= border() };
    };
    frame.addEventListener("pointermove", (event) => {
      const { right, bottom } = edgesAt(event);
      frame.style.cursor = right && bottom ? "nwse-resize" : right ? "ew-resize" : bottom ? "ns-resize" : "";
    });
    frame.addEventListener("pointerdown", (event) => {
      const { right, bottom } = edgesAt(event);
      if (event.button !== 0 || (!right && !bottom)) return;
      event.preventDefault();
      const start = box();
      const size = (value: number, page: number) => Math.min(Math.max(value, MINIMUM_SIZE), page * MAXIMUM_SHARE);
      followDrag(
        event,
        (dx, dy) => {
          if (right) frame.style.width = `${size(start.width + dx, window.innerWidth)}px`;
          if (bottom) frame.style.height = `${size(start.height + dy, window.innerHeight)}px`;
        },
        store,
      );
    });
    closeButton.addEventListener("click", () => entry.close());
    return toolWindow;
  };
}

/** A tool window that keeps no position: for pages without settings. */
export const openFloatingToolWindow: ToolWindowOpener = toolWindowOpener();
