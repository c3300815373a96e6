// Which window this page instance runs in, and in which role.
import { hostInterface } from "./host_interface";

export const MAIN_LABEL = "main";
export const TAB_LABEL_PREFIX = "tab-";
export const PRINT_WINDOW_LABEL = "preview";
/** The page file of every application window. */
export const PAGE_FILE = "index.html";

/** The label of this page's window, or null without the host's window interface. */
export function currentWindowLabel(): string | null {
  try {
    const label = hostInterface()?.window?.label;
    return typeof label === "string" ? label : null;
  } catch {
    return null;
  }
}

/** Whether the hash, read as URL search parameters, has the parameter `loadfromparent`. */
export function hasLoadFromParentFlag(hash: string = location.hash): boolean {
  return new URLSearchParams(hash.replace(/^#/, "")).has("loadfromparent");
}

/**
 * The main instance has no `loadfromparent` in its hash and the label "main";
 * without a usable window interface the page counts itself as the main instance.
 */
export function isMainInstance(hash: string = location.hash): boolean {
  if (hash.includes("loadfromparent")) return false;
  const label = currentWindowLabel();
  return label === null || label === MAIN_LABEL;
}

/** A new tab window's label: "tab-" and the decimal milliseconds since the Unix epoch. */
export function newTabLabel(now: number = Date.now()): string {
  return `${TAB_LABEL_PREFIX}${now}`;
}
