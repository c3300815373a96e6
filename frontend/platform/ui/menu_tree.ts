// The menu-entry tree shared by the menu bar, context menus, popup menus and
// the native application menu: entries with their title lookup, action,
// enabled and checked predicates, icons, hints and shortcuts.
import type { MenuEntry } from "../menu_entries";
import type { PredefinedMenuItemName } from "../host_interface";

export interface MenuTreeEntry extends MenuEntry {
  /** "-" is a separator. */
  title?: string;
  namespace?: string;
  prefix?: string;
  key?: string;
  isEnabled?: () => boolean;
  disabled?: boolean;
  /** SVG path data in the 100 x 100 view box. */
  icon?: string;
  /** An image address, shown at 32 x 32. */
  image?: string;
  hint?: string;
  /** The shortcut in display form. */
  shortcut?: string;
  /** A native menu's predefined item. */
  predefined?: PredefinedMenuItemName;
  children?: MenuTreeEntry[];
}

export const SEPARATOR = "-";

export function isSeparator(entry: MenuTreeEntry): boolean {
  return entry.title === SEPARATOR;
}

/** Not disabled, and its predicate (if any) says yes. */
export function isEntryEnabled(entry: MenuTreeEntry): boolean {
  return !entry.disabled && (entry.isEnabled?.() ?? true);
}

/** Enabled entries that are not separators can be focused and chosen. */
export function isChoosable(entry: MenuTreeEntry): boolean {
  return !isSeparator(entry) && isEntryEnabled(entry);
}

/** No separator first or last, never two in a row. */
export function tidySeparators<T extends MenuTreeEntry>(entries: readonly T[]): T[] {
  const out: T[] = [];
  for (const entry of entries) {
    if (isSeparator(entry) && (out.length === 0 || isSeparator(out[out.length - 1]!))) continue;
    out.push(entry);
  }
  while (out.length > 0 && isSeparator(out[out.length - 1]!)) out.pop();
  return out;
}
