// Tab payload reception: a new window takes the document it was opened for,
// from the shell by command or from its opener through the child-ready hand-off.
import { emitOnCurrentWindow, eventPayload, listenOnCurrentWindow } from "./host_events";
import { hostInterface } from "./host_interface";
import { invokeCommand } from "./invoke";
import { currentWindowLabel, hasLoadFromParentFlag, TAB_LABEL_PREFIX } from "./window_role";

/** Loads a payload into this window; answers whether it loaded. */
export type PayloadHandler = (payload: unknown) => boolean | Promise<boolean>;

/** Polls for the payload at these delays (ms); windows other than tab windows only poll once. */
export const PAYLOAD_POLL_DELAYS = [0, 250, 1000] as const;

export const CHILD_READY_EVENT = "child-ready";
export const PARENT_PAYLOAD_EVENT = "parent-payload";

export interface TabPayloadReception {
  /** Whether a payload was taken. */
  readonly taken: boolean;
  /** Settles with the handler's answer once a payload was taken. */
  readonly loaded: Promise<boolean>;
}

function removeHash(): void {
  if (location.hash === "") return;
  history.replaceState(history.state, "", `${location.pathname}${location.search}`);
}

/** Installs the reception; the first payload wins, later ones are ignored. */
export function installTabPayloadReception(handler: PayloadHandler): TabPayloadReception {
  let taken = false;
  let settle: (loaded: boolean) => void = () => {};
  const loaded = new Promise<boolean>((resolve) => (settle = resolve));
  const take = (payload: unknown) => {
    if (taken || payload === null || payload === undefined) return;
    taken = true;
    removeHash();
    Promise.resolve()
      .then(() => handler(payload))
      .then(settle, (error) => {
        console.error("Failed to load the plan handed to this window:", error);
        settle(false);
      });
  };
  const fromParent = hasLoadFromParentFlag();
  const host = hostInterface();

  if (host?.window) {
    const label = currentWindowLabel() ?? "";
    const delays = fromParent || label.startsWith(TAB_LABEL_PREFIX) ? PAYLOAD_POLL_DELAYS : PAYLOAD_POLL_DELAYS.slice(0, 1);
    const poll = () => {
      if (taken) return;
      invokeCommand("take_new_tab_payload_for_current_window", {}).then(take, () => {});
    };
    for (const delay of delays) {
      if (delay === 0) poll();
      else setTimeout(poll, delay);
    }
    if (fromParent) {
      listenOnCurrentWindow(PARENT_PAYLOAD_EVENT, (event) => take(eventPayload(event)), true)
        .then(() => emitOnCurrentWindow(CHILD_READY_EVENT))
        .catch((error) => console.warn("Could not ask the opener for the plan:", error));
    }
  } else if (fromParent && window.opener) {
    const onMessage = (event: MessageEvent) => {
      const data = event.data as { type?: unknown; payload?: unknown } | null;
      if (event.origin !== location.origin || data?.type !== PARENT_PAYLOAD_EVENT) return;
      window.removeEventListener("message", onMessage);
      take(data.payload);
    };
    window.addEventListener("message", onMessage);
    (window.opener as Window).postMessage({ type: CHILD_READY_EVENT }, location.origin);
  }

  return {
    get taken() {
      return taken;
    },
    loaded,
  };
}
