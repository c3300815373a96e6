// Small helpers over the host's events: the current window's channel, once-only
// listeners and the payload of an event in the shapes that reach the page.
import { hostInterface, type EventHandler, type HostEvent, type JsonValue, type UnlistenFn } from "./host_interface";

/** The event's `payload`, else its `event.payload`, else the event itself. */
export function eventPayload(event: unknown): unknown {
  if (typeof event !== "object" || event === null) return event;
  const record = event as { payload?: unknown; event?: unknown };
  if (record.payload !== undefined) return record.payload;
  const inner = record.event;
  if (typeof inner === "object" && inner !== null && (inner as { payload?: unknown }).payload !== undefined) {
    return (inner as { payload: unknown }).payload;
  }
  return event;
}

type Listen = (name: string, handler: EventHandler) => Promise<UnlistenFn>;

/** Listens for the first event of that name only. */
export async function listenOnce(listen: Listen, name: string, handler: EventHandler): Promise<UnlistenFn> {
  let done = false;
  let unlisten: UnlistenFn | null = null;
  unlisten = await listen(name, (event: HostEvent) => {
    if (done) return;
    done = true;
    unlisten?.();
    handler(event);
  });
  if (done) unlisten();
  return () => {
    done = true;
    unlisten?.();
  };
}

/** Emits on this page's own window when the host offers it, else to every window. */
export async function emitOnCurrentWindow(name: string, payload?: JsonValue): Promise<void> {
  const host = hostInterface();
  if (typeof host?.window?.emit === "function") await host.window.emit(name, payload);
  else if (typeof host?.event?.emit === "function") await host.event.emit(name, payload);
  else throw new Error(`${name}: the host's event interface is not available`);
}

/** Listens on this page's own window when the host offers it, else to global events. */
export function listenOnCurrentWindow(name: string, handler: EventHandler, once = false): Promise<UnlistenFn> {
  const host = hostInterface();
  if (once && typeof host?.window?.once === "function") return host.window.once(name, handler);
  const listen: Listen | undefined =
    typeof host?.window?.listen === "function"
      ? host.window.listen.bind(host.window)
      : typeof host?.event?.listen === "function"
        ? host.event.listen.bind(host.event)
        : undefined;
  if (!listen) return Promise.reject(new Error(`${name}: the host's event interface is not available`));
  return once ? listenOnce(listen, name, handler) : listen(name, handler);
}
