// The unsaved-changes guard on closing a window.
import { hostInterface, type UnlistenFn } from "./host_interface";
import { notify } from "./notices";

export const CLOSE_CANCELLED_EVENT = "close-cancelled";
export const CLOSE_UNSAVED_MESSAGE = "You have unsaved changes. Do you want to close anyway?";
export const CLOSE_CONFIRM_FAILED_MESSAGE = "The window stays open: the question whether to close it could not be shown";

async function confirmClose(message: string): Promise<boolean> {
  const dialog = hostInterface()?.dialog;
  if (typeof dialog?.confirm === "function") return dialog.confirm(message);
  return window.confirm(message);
}

/** The user's answer; a confirmation that fails keeps the window open and says why. */
async function closeConfirmed(message: string): Promise<boolean> {
  try {
    return await confirmClose(message);
  } catch (error) {
    notify("error", CLOSE_CONFIRM_FAILED_MESSAGE, {
      key: "loader/close-confirm-failed",
      detail: error instanceof Error ? error.message : String(error),
    });
    return false;
  }
}

/**
 * Asks before the window closes while the document is modified; a refusal keeps
 * the window open and emits "close-cancelled", so that the shell ends a quit in
 * progress; so does a confirmation that fails, which is shown as an error. Without
 * the host's window interface the browser's unload prompt guards.
 */
export async function guardClose(isModified: () => boolean, message: string = CLOSE_UNSAVED_MESSAGE): Promise<UnlistenFn> {
  const host = hostInterface();
  if (typeof host?.window?.onCloseRequested === "function") {
    return host.window.onCloseRequested(async (event) => {
      if (!isModified()) return;
      if (await closeConfirmed(message)) return;
      event.preventDefault();
      try {
        await host.event.emit(CLOSE_CANCELLED_EVENT);
      } catch (error) {
        console.warn("Could not tell the shell that closing was cancelled:", error);
      }
    });
  }
  const onBeforeUnload = (event: BeforeUnloadEvent) => {
    if (isModified()) event.preventDefault();
  };
  window.addEventListener("beforeunload", onBeforeUnload);
  return () => window.removeEventListener("beforeunload", onBeforeUnload);
}
