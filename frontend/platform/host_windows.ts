// Creating application windows and following their life through the events the
// shell reports on each new window's channel.
import {
  hostInterface,
  WINDOW_CREATED_EVENT,
  WINDOW_DESTROYED_EVENT,
  WINDOW_ERROR_EVENT,
  type HostWindowRef,
  type NewWindowOptions,
} from "./host_interface";

export interface CreatedWindow {
  readonly ref: HostWindowRef;
  /** Resolves when the shell reports the window created; rejects with its error text. */
  readonly created: Promise<HostWindowRef>;
  /** Resolves when the window is gone. */
  readonly destroyed: Promise<void>;
}

/** Whether the host can create windows. */
export function canCreateWindows(): boolean {
  return typeof hostInterface()?.windows?.create === "function";
}

/**
 * Creates a window and listens once to its created, error and destroyed events.
 * `beforeCreated` runs synchronously after creation was requested, so that the
 * caller's listeners on the new window are in place before its page starts.
 * Throws when the host has no window interface or refuses at once.
 */
export function createAppWindow(label: string, options: NewWindowOptions, beforeCreated?: (ref: HostWindowRef) => void): CreatedWindow {
  const windows = hostInterface()?.windows;
  if (!windows) throw new Error("the host's window interface is not available");
  const ref = windows.create(label, options);
  beforeCreated?.(ref);
  const created = new Promise<HostWindowRef>((resolve, reject) => {
    void ref.once(WINDOW_CREATED_EVENT, () => resolve(ref));
    void ref.once(WINDOW_ERROR_EVENT, (event) => reject(typeof event.payload === "string" ? event.payload : String(event.payload)));
  });
  const destroyed = new Promise<void>((resolve) => void ref.once(WINDOW_DESTROYED_EVENT, () => resolve()));
  created.catch(() => {});
  return { ref, created, destroyed };
}
