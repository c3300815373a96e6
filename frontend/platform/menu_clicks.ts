// Native menu clicks: the shell sends "quarn-menu-click" to every window; only
// the target window runs the entry's action.
import { eventPayload } from "./host_events";
import { hostInterface, type UnlistenFn } from "./host_interface";
import { findMenuEntry, type MenuEntry } from "./menu_entries";
import { currentWindowLabel } from "./window_role";

export const MENU_CLICK_EVENT = "quarn-menu-click";

export interface MenuClickTarget {
  /** The menu tree of this window. */
  entries(): readonly MenuEntry[] | undefined;
  /** Flips the remembered checked state of a checkable entry before its action runs. */
  toggleChecked?(entry: MenuEntry): void;
}

function textField(record: unknown, keys: readonly string[]): string | undefined {
  if (typeof record !== "object" || record === null) return undefined;
  for (const key of keys) {
    const value = (record as Record<string, unknown>)[key];
    if (typeof value === "string") return value;
  }
  return undefined;
}

/** Runs the action of the entry with this id; false when there is no such entry. */
export async function runMenuEntry(target: MenuClickTarget, id: string): Promise<boolean> {
  const entry = findMenuEntry(target.entries() ?? [], id);
  if (!entry) return false;
  if (entry.isChecked) target.toggleChecked?.(entry);
  try {
    await entry.action?.(id);
  } catch (error) {
    console.error("Menu action failed:", id, error);
  }
  return true;
}

/** Handles one "quarn-menu-click" event: acted on only when it targets this window (or names no target). */
export async function handleMenuClick(target: MenuClickTarget, event: unknown): Promise<void> {
  const payload = eventPayload(event);
  const label = textField(payload, ["target_window_label", "targetWindowLabel"]) ?? textField(event, ["target_window_label", "targetWindowLabel"]);
  const own = currentWindowLabel();
  if (label !== undefined && own !== null && label !== own) return;
  const id = textField(payload, ["id"]) ?? textField(event, ["id"]);
  if (id !== undefined) await runMenuEntry(target, id);
}

export async function listenForMenuClicks(target: MenuClickTarget): Promise<UnlistenFn | null> {
  const events = hostInterface()?.event;
  if (typeof events?.listen !== "function") {
    console.log("Menu listener not available");
    return null;
  }
  return events.listen(MENU_CLICK_EVENT, (event) => void handleMenuClick(target, event));
}

/** Installs `window.__handleMenuClick`, which runs an entry of the page global `__appMenuEntries`. */
export function installMenuClickHook(toggleChecked?: (entry: MenuEntry) => void): void {
  window.__handleMenuClick = async (id: string) => {
    const entries = window.__appMenuEntries;
    if (!entries || entries.length === 0) {
      console.log("[Menu] menu entries not found");
      return;
    }
    await runMenuEntry({ entries: () => entries, ...(toggleChecked ? { toggleChecked } : {}) }, id);
  };
}
