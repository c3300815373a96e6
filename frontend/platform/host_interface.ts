// The script interface that the desktop shell injects into every page of its
// own scheme, as `window.__QUARN_HOST__`. In a plain browser it is absent and
// the page falls back to browser behaviour.

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

/** Named JSON arguments, or one raw byte buffer as the whole request body. */
export type InvokeArgs = { [key: string]: JsonValue | undefined } | Uint8Array | ArrayBuffer;

export interface HostEvent {
  event: string;
  payload: JsonValue;
}

export type UnlistenFn = () => void;

export interface HostCore {
  /** Answers the command's JSON value (an ArrayBuffer for raw replies); rejects with the shell's error text. */
  invoke(command: string, args?: InvokeArgs): Promise<JsonValue | ArrayBuffer>;
}

export interface HostEvents {
  /** Listens to an event sent to every window or to this window. */
  listen(name: string, handler: (event: HostEvent) => void): Promise<UnlistenFn>;
  /** Emits to every window and to the shell. */
  emit(name: string, payload?: JsonValue): Promise<void>;
  /** Emits to the window with the given label only. */
  emitTo(target: string, name: string, payload?: JsonValue): Promise<void>;
}

export interface HostWindow {
  /** Label of the window this page runs in ("main", "tab-…", "preview", …). */
  readonly label: string;
}

export interface HostInterface {
  readonly core: HostCore;
  readonly event: HostEvents;
  readonly window: HostWindow;
}

declare global {
  interface Window {
    __QUARN_HOST__?: HostInterface;
  }
}

/** The injected host interface, or undefined when the page runs in a plain browser. */
export function hostInterface(): HostInterface | undefined {
  return typeof window === "undefined" ? undefined : window.__QUARN_HOST__;
}
