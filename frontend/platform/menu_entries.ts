// The menu-entry tree as the menu click handling needs it: entries found by id,
// their actions run, and the remembered checked state of checkable entries.

export interface MenuEntry {
  id: string;
  title?: string;
  action?: (id: string) => void | Promise<void>;
  isChecked?: () => boolean;
  children?: MenuEntry[];
}

declare global {
  interface Window {
    /** The last menu tree handed to the native menu. */
    __appMenuEntries?: MenuEntry[];
    __handleMenuClick?: (id: string) => Promise<void>;
  }
}

/** The entry with this id anywhere in the tree, or a path of ids joined by "." (edit.copy). */
export function findMenuEntry(entries: readonly MenuEntry[], id: string): MenuEntry | null {
  for (const entry of entries) {
    if (entry.id === id) return entry;
    const found = entry.children ? findMenuEntry(entry.children, id) : null;
    if (found) return found;
  }
  const dot = id.indexOf(".");
  if (dot > 0) {
    const parent = entries.find((e) => e.id === id.slice(0, dot));
    if (parent?.children) return findMenuEntry(parent.children, id.slice(dot + 1));
  }
  return null;
}
