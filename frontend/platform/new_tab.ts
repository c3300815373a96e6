// The new-tab hand-off: opens a document in a new window, through the shell's
// command, else through a window the page creates itself and the child-ready /
// parent-payload exchange, else as a new browser window with window messages.
import { canCreateWindows, createAppWindow } from "./host_windows";
import { hostInterface, type JsonValue } from "./host_interface";
import { invokeCommand } from "./invoke";
import { normalizeTabPayload } from "./tab_payload";
import { CHILD_READY_EVENT, PARENT_PAYLOAD_EVENT } from "./payload_reception";
import { newTabLabel, PAGE_FILE } from "./window_role";

export const NEW_TAB_WIDTH = 800;
export const NEW_TAB_HEIGHT = 600;

function pageUrlWithoutHash(): string {
  return location.href.split("#")[0]!;
}

/** Hands the payload to a new browser window once it says it is ready. */
function openBrowserWindow(payload: JsonValue): void {
  const child = window.open(`${pageUrlWithoutHash()}#loadfromparent`, "_blank");
  if (!child) throw new Error("the browser did not open a new window");
  const onMessage = (event: MessageEvent) => {
    const data = event.data as { type?: unknown } | null;
    if (event.source !== child || event.origin !== location.origin || data?.type !== CHILD_READY_EVENT) return;
    window.removeEventListener("message", onMessage);
    child.postMessage({ type: PARENT_PAYLOAD_EVENT, payload }, location.origin);
  };
  window.addEventListener("message", onMessage);
}

/** Opens a tab window on "#loadfromparent" and answers its child-ready with the payload. */
async function openOwnTabWindow(payload: JsonValue): Promise<void> {
  const { created } = createAppWindow(
    newTabLabel(),
    { url: `${PAGE_FILE}#loadfromparent`, title: document.title, width: NEW_TAB_WIDTH, height: NEW_TAB_HEIGHT },
    (ref) => {
      void ref.once(CHILD_READY_EVENT, () => {
        ref.emit(PARENT_PAYLOAD_EVENT, payload).catch((error) => console.error("Could not hand the plan to the new window:", error));
      });
    },
  );
  await created;
}

/**
 * Opens the payload in a new window. Resolves once the shell accepted the
 * command or the page's own window was created; rejects when no way worked.
 */
export async function openInNewTab(payload: unknown): Promise<void> {
  const normalized = normalizeTabPayload(payload);
  if (typeof hostInterface()?.core?.invoke === "function") {
    try {
      await invokeCommand("open_new_tab_with_payload", {
        payload: normalized,
        title: document.title,
        width: NEW_TAB_WIDTH,
        height: NEW_TAB_HEIGHT,
      });
      return;
    } catch (error) {
      console.warn("open_new_tab_with_payload failed, opening through the JS event bridge", error);
    }
  }
  if (canCreateWindows()) await openOwnTabWindow(normalized);
  else openBrowserWindow(normalized);
}

/** A new window of this page with "#" + hash: a tab window of the host, else a browser window. */
export function newInstance(hash: string): void {
  if (canCreateWindows()) {
    try {
      createAppWindow(newTabLabel(), { url: `${PAGE_FILE}#${hash}`, title: document.title, decorations: true }).created.catch(
        (error) => console.error("Could not open a new window:", error),
      );
      return;
    } catch (error) {
      console.warn("Could not open a new window through the host:", error);
    }
  }
  window.open(`${pageUrlWithoutHash()}#${hash}`, "_blank");
}
