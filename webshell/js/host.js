// The script interface injected into every page of the application's own
// scheme, as window.__QUARN_HOST__. Calls travel as POST requests to
// "/__ipc/<command>" on the page's own origin; events arrive through
// __deliver, which the shell calls with the event name and the payload's
// JSON text as arguments.
(() => {
  if (window.__QUARN_HOST__) return;
  const label = __WINDOW_LABEL__;
  const listeners = new Map();

  function isRaw(args) {
    return args instanceof ArrayBuffer || ArrayBuffer.isView(args);
  }

  async function invoke(command, args) {
    const raw = isRaw(args);
    const response = await fetch(`/__ipc/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: { "Content-Type": raw ? "application/octet-stream" : "application/json" },
      body: raw ? args : JSON.stringify(args === undefined ? {} : args),
    });
    const type = response.headers.get("Content-Type") || "";
    const value = type.startsWith("application/octet-stream") ? await response.arrayBuffer() : await response.json();
    if (!response.ok) throw value;
    return value;
  }

  async function listen(name, handler) {
    let set = listeners.get(name);
    if (!set) listeners.set(name, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }

  function emit(name, payload) {
    return invoke("plugin:event|emit", { event: name, payload: payload === undefined ? null : payload }).then(() => {});
  }

  function emitTo(target, name, payload) {
    return invoke("plugin:event|emit_to", { target, event: name, payload: payload === undefined ? null : payload }).then(
      () => {},
    );
  }

  function deliver(name, payloadText) {
    const set = listeners.get(name);
    if (!set) return;
    const payload = JSON.parse(payloadText);
    for (const handler of [...set]) {
      try {
        handler({ event: name, payload });
      } catch (error) {
        console.error(`event ${name} handler failed:`, error);
      }
    }
  }

  const host = {
    core: { invoke },
    event: { listen, emit, emitTo },
    window: { label },
  };
  Object.defineProperty(host, "__deliver", { value: deliver, enumerable: false });
  Object.defineProperty(window, "__QUARN_HOST__", { value: Object.freeze(host), enumerable: false });
})();
