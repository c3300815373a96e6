// Popup menus over the menu-entry tree: boxes on a transparent blanket,
// submenus opened beside their entry, keyboard navigation, and the outcome
// ("done", "escape", "outside", or a request to move to the next or the
// previous menu of a menu bar).
import { translateMenuTitles } from "../i18n/translate_tree";
import { settingsRegistry } from "../settings/settings_registry";
import { focusLayers } from "./focus_layers";
import { iconSvg, ICON_PATHS } from "./icons";
import { isChoosable, isEntryEnabled, isSeparator, type MenuTreeEntry } from "./menu_tree";
import { placeElement, type PopupDirection, type Rect } from "./placement";
import { denseMenus } from "./theme";

export type PopupMenuOutcome = "done" | "escape" | "outside" | "next" | "previous";

export interface PopupMenuOptions {
  direction?: PopupDirection;
  /** Offered the chosen id first; true consumes it and the entry's action does not run. */
  intercept?: (id: string) => boolean;
  /** The dense style; the `menu_density` setting unless given. */
  dense?: boolean;
  bounds?: Rect;
}

const MODIFIERS = new Set(["Shift", "Control", "Alt", "Meta", "AltGraph", "CapsLock"]);

interface MenuBox {
  entries: readonly MenuTreeEntry[];
  element: HTMLElement;
  rows: (HTMLElement | null)[];
  /** The entry of the box below that opened this one. */
  parentRow: HTMLElement | null;
}

function rectOf(element: Element): Rect {
  const r = element.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
}

function entryRow(entry: MenuTreeEntry, withCheck: boolean, withIcon: boolean): HTMLElement {
  const row = document.createElement("div");
  if (isSeparator(entry)) {
    row.className = "popup-menu-separator";
    row.setAttribute("role", "separator");
    return row;
  }
  row.className = "popup-menu-entry";
  row.dataset.id = entry.id;
  const enabled = isEntryEnabled(entry);
  row.tabIndex = enabled ? 0 : -1;
  if (!enabled) row.classList.add("disabled");
  if (withCheck) {
    const checked = entry.isChecked?.() ?? false;
    row.setAttribute("role", entry.isChecked ? "menuitemcheckbox" : "menuitem");
    if (entry.isChecked) row.setAttribute("aria-checked", String(checked));
    const mark = document.createElement("span");
    mark.className = "popup-menu-check";
    if (checked) mark.append(iconSvg(ICON_PATHS.check, { width: 14, height: 14, strokeWidth: 10 }));
    row.append(mark);
  } else {
    row.setAttribute("role", "menuitem");
  }
  if (withIcon) {
    const icon = document.createElement("span");
    icon.className = "popup-menu-icon";
    if (entry.image !== undefined) {
      const image = document.createElement("img");
      image.src = entry.image;
      image.width = 32;
      image.height = 32;
      image.alt = "";
      icon.append(image);
    } else if (entry.icon !== undefined) {
      icon.append(iconSvg(entry.icon, { width: 16, height: 16 }));
    }
    row.append(icon);
  }
  const title = document.createElement("span");
  title.className = "popup-menu-title";
  title.textContent = entry.title ?? entry.id;
  if (entry.hint !== undefined) row.title = entry.hint;
  row.append(title);
  if (entry.shortcut !== undefined) {
    const shortcut = document.createElement("span");
    shortcut.className = "key-hint";
    shortcut.textContent = entry.shortcut;
    row.append(shortcut);
  }
  if (entry.children?.length) {
    row.setAttribute("aria-haspopup", "menu");
    const arrow = document.createElement("span");
    arrow.className = "popup-menu-arrow";
    arrow.append(iconSvg(ICON_PATHS["arrow-right"], { width: 12, height: 12, strokeWidth: 10 }));
    row.append(arrow);
  }
  return row;
}

/** Shows the entries as a popup menu at the anchor; answers how it ended. */
export function openPopupMenu(entries: readonly MenuTreeEntry[], anchor: Rect, options: PopupMenuOptions = {}): Promise<PopupMenuOutcome> {
  translateMenuTitles(entries);
  const blanket = document.createElement("div");
  blanket.className = "popup-blanket";
  blanket.dataset.transient = "true";
  document.body.append(blanket);
  const layers = focusLayers();
  const layer = layers.push(blanket);
  const boxes: MenuBox[] = [];
  let keyboardMode = false;

  return new Promise<PopupMenuOutcome>((resolve) => {
    let finished = false;
    const finish = (outcome: PopupMenuOutcome) => {
      if (finished) return;
      finished = true;
      layers.remove(layer);
      blanket.remove();
      resolve(outcome);
    };

    const closeBoxesFrom = (depth: number) => {
      for (const box of boxes.splice(depth)) box.element.remove();
    };

    const choose = (entry: MenuTreeEntry) => {
      finish("done");
      if (options.intercept?.(entry.id)) return;
      Promise.resolve(entry.action?.(entry.id)).catch((error) => console.error("Menu action failed:", entry.id, error));
    };

    const focusRow = (box: MenuBox, step: 1 | -1, from: number) => {
      const count = box.entries.length;
      for (let i = 1; i <= count; i++) {
        const at = (((from + step * i) % count) + count) % count;
        if (isChoosable(box.entries[at]!)) {
          box.rows[at]!.focus({ preventScroll: true });
          return;
        }
      }
    };

    const focusedIndex = (box: MenuBox) => box.rows.findIndex((row) => row !== null && row === document.activeElement);

    const openBox = (list: readonly MenuTreeEntry[], at: Rect, direction: PopupDirection, parentRow: HTMLElement | null): MenuBox => {
      const element = document.createElement("div");
      element.className = "popup-menu";
      element.setAttribute("role", "menu");
      if (options.dense ?? denseMenus(settingsRegistry())) element.classList.add("dense");
      const withCheck = list.some((entry) => entry.isChecked !== undefined);
      const withIcon = list.some((entry) => entry.icon !== undefined || entry.image !== undefined);
      const box: MenuBox = { entries: list, element, rows: [], parentRow };
      const depth = boxes.length;
      for (const entry of list) {
        const row = entryRow(entry, withCheck, withIcon);
        box.rows.push(isSeparator(entry) ? null : row);
        if (!isSeparator(entry)) row.addEventListener("click", () => activate(depth, entry, row));
        element.append(row);
      }
      blanket.append(element);
      placeElement(element, at, direction, options.bounds);
      boxes.push(box);
      return box;
    };

    const openChildren = (depth: number, entry: MenuTreeEntry, row: HTMLElement, focusFirst: boolean) => {
      closeBoxesFrom(depth + 1);
      const box = openBox(entry.children!, rectOf(row), "right", row);
      if (focusFirst) focusRow(box, 1, -1);
    };

    const activate = (depth: number, entry: MenuTreeEntry, row: HTMLElement) => {
      if (!isEntryEnabled(entry)) return;
      if (entry.children?.length) openChildren(depth, entry, row, keyboardMode);
      else choose(entry);
    };

    layer.on(document, "keydown", (event) => {
      if (MODIFIERS.has(event.key)) return;
      const box = boxes[boxes.length - 1];
      if (box === undefined) return;
      event.preventDefault();
      if (event.key === "Escape") return finish("escape");
      if (!keyboardMode) {
        keyboardMode = true;
        focusRow(box, 1, -1);
        return;
      }
      const depth = boxes.length - 1;
      const at = focusedIndex(box);
      const entry = at >= 0 ? box.entries[at] : undefined;
      switch (event.key) {
        case "ArrowDown":
          return focusRow(box, 1, at);
        case "ArrowUp":
          return focusRow(box, -1, at < 0 ? 0 : at);
        case "ArrowRight":
          if (entry?.children?.length && isEntryEnabled(entry)) return openChildren(depth, entry, box.rows[at]!, true);
          if (depth === 0) finish("next");
          return;
        case "ArrowLeft":
          if (depth === 0) return finish("previous");
          closeBoxesFrom(depth);
          box.parentRow?.focus({ preventScroll: true });
          return;
        case "Enter":
        case " ":
          if (entry !== undefined) activate(depth, entry, box.rows[at]!);
          return;
      }
    });
    layer.on(document, "pointerdown", (event) => {
      const target = event.target;
      if (target instanceof Node && boxes.some((box) => box.element.contains(target))) return;
      finish("outside");
    });

    openBox(entries, anchor, options.direction ?? "below", null);
  });
}
