// The script interface injected into every page of the application's own
// scheme, as window.__QUARN_HOST__. Calls travel as POST requests to
// "/__ipc/<command>" on the page's own origin, with a JSON body or a raw
// byte body; events arrive through __deliver, which the shell calls with the
// event name, its target window ("" for all windows) and the payload's JSON
// text as arguments, never as script text.
(() => {
  if (window.__QUARN_HOST__) return;
  const label = __WINDOW_LABEL__;

  // ---- core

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

  // ---- events

  // The page's listeners: { name, target (a window label, or null for this
  // page's own channel), handler }. A listener takes part in delivery from
  // the moment it is made; the shell learns of it in the background, and
  // sends this page the events of the names and channels it listens to.
  const listeners = new Set();

  function listenTo(name, target, handler) {
    const entry = { name, target, handler, id: null, removed: false };
    listeners.add(entry);
    const unlisten = () => {
      if (entry.removed) return;
      entry.removed = true;
      listeners.delete(entry);
      if (entry.id !== null) invoke("plugin:event|unlisten", { event: name, id: entry.id }).catch(() => {});
    };
    const args = target === null ? { event: name } : { event: name, target };
    return invoke("plugin:event|listen", args).then(
      (id) => {
        entry.id = id;
        if (entry.removed) invoke("plugin:event|unlisten", { event: name, id }).catch(() => {});
        return unlisten;
      },
      (error) => {
        listeners.delete(entry);
        throw error;
      },
    );
  }

  function onceTo(name, target, handler) {
    let stop = () => {};
    let fired = false;
    const registered = listenTo(name, target, (event) => {
      if (fired) return;
      fired = true;
      stop();
      return handler(event);
    });
    return registered.then((unlisten) => {
      stop = unlisten;
      if (fired) unlisten();
      return unlisten;
    });
  }

  function emit(name, payload) {
    return invoke("plugin:event|emit", { event: name, payload: payload === undefined ? null : payload }).then(() => {});
  }

  function emitTo(target, name, payload) {
    return invoke("plugin:event|emit_to", { target, event: name, payload: payload === undefined ? null : payload }).then(
      () => {},
    );
  }

  // An event for all windows reaches every listener of its name; one for a
  // window reaches that window's channel: the listeners aimed at it and,
  // when it is this window, this page's own listeners.
  function dispatch(name, to, payload) {
    for (const listener of [...listeners]) {
      if (listener.name !== name) continue;
      const reached = to === null || (listener.target === null ? to === label : listener.target === to);
      if (!reached) continue;
      try {
        const done = listener.handler({ event: name, payload });
        if (done && typeof done.catch === "function")
          done.catch((error) => console.error(`event ${name} handler failed:`, error));
      } catch (error) {
        console.error(`event ${name} handler failed:`, error);
      }
    }
  }

  function deliver(name, target, payloadText) {
    dispatch(name, target === "" ? null : target, JSON.parse(payloadText));
  }

  // ---- windows

  const WINDOW_CREATED = "window-created";
  const WINDOW_ERROR = "window-error";
  const CLOSE_REQUESTED = "quarn://close-requested";
  const THEME_CHANGED = "quarn://theme-changed";

  function windowRef(windowLabel) {
    const call = (command, extra) => invoke(`plugin:window|${command}`, { label: windowLabel, ...extra });
    const done = (command, extra) => call(command, extra).then(() => {});
    return {
      label: windowLabel,
      emit: (name, payload) => emitTo(windowLabel, name, payload),
      listen: (name, handler) => listenTo(name, windowLabel, handler),
      once: (name, handler) => onceTo(name, windowLabel, handler),
      setTitle: (title) => done("set_title", { value: String(title) }),
      title: () => call("title"),
      close: () => done("close"),
      destroy: () => done("destroy"),
      show: () => done("show"),
      setFocus: () => done("set_focus"),
      unminimize: () => done("unminimize"),
      innerSize: () => call("inner_size"),
    };
  }

  // A close request runs every close handler of the page, one after the
  // other; the window goes only when none of them called preventDefault().
  const closeHandlers = new Set();
  let closeListening = null;

  async function onCloseRequested(handler) {
    const entry = { handler };
    closeHandlers.add(entry);
    if (!closeListening) {
      closeListening = listenTo(CLOSE_REQUESTED, label, async () => {
        let prevented = false;
        const event = { preventDefault: () => (prevented = true) };
        for (const { handler: each } of [...closeHandlers]) {
          try {
            await each(event);
          } catch (error) {
            console.error("close handler failed:", error);
          }
        }
        if (!prevented) await invoke("plugin:window|destroy", { label });
      });
      closeListening.catch(() => (closeListening = null));
    }
    try {
      await closeListening;
    } catch (error) {
      closeHandlers.delete(entry);
      throw error;
    }
    return () => {
      closeHandlers.delete(entry);
    };
  }

  const current = Object.freeze({
    ...windowRef(label),
    onCloseRequested,
    theme: () => invoke("plugin:window|theme", { label }),
    onThemeChanged: (handler) => listenTo(THEME_CHANGED, label, (event) => handler(event.payload)),
  });

  // Starts building a window on one of the application's pages and answers
  // its object at once. The outcome arrives on the window's channel: the
  // created event, or the error event with the error text. The request is
  // sent only after this page listens on that channel, so a listener the
  // caller adds in the same task hears the outcome.
  function createWindow(newLabel, options) {
    const ref = Object.freeze(windowRef(newLabel));
    const request = { label: newLabel, url: new URL(options.url, location.href).href };
    for (const key of ["title", "width", "height", "decorations"]) if (options[key] !== undefined) request[key] = options[key];
    let stops = [];
    const stopAll = () => stops.forEach((stop) => stop());
    const failed = (error) => {
      stopAll();
      setTimeout(() => dispatch(WINDOW_ERROR, newLabel, String(error)), 0);
    };
    Promise.all([onceTo(WINDOW_CREATED, newLabel, stopAll), onceTo(WINDOW_ERROR, newLabel, stopAll)])
      .then((registered) => {
        stops = registered;
        return invoke("plugin:webview|create_webview_window", request).catch(failed);
      })
      .catch(failed);
    return ref;
  }

  async function allWindows() {
    const labels = await invoke("plugin:window|get_all_windows");
    return labels.map((windowLabel) => Object.freeze(windowRef(windowLabel)));
  }

  async function windowByLabel(windowLabel) {
    const labels = await invoke("plugin:window|get_all_windows");
    return labels.includes(windowLabel) ? Object.freeze(windowRef(windowLabel)) : null;
  }

  // ---- menus

  function rids(items) {
    return (Array.isArray(items) ? items : [items]).map((item) => item.rid);
  }

  async function newResource(kind, options) {
    const args = { kind };
    for (const key of ["id", "text", "enabled", "checked", "accelerator", "item"])
      if (options[key] !== undefined && options[key] !== null) args[key] = options[key];
    if (options.icon) args.icon = { rgba: Array.from(options.icon.rgba), width: options.icon.width, height: options.icon.height };
    return invoke("plugin:menu|new", args);
  }

  const menuCall = (command, args) => invoke(`plugin:menu|${command}`, args).then(() => {});

  function itemObject(rid, options) {
    return {
      rid,
      id: options.id,
      setEnabled: (enabled) => menuCall("set_enabled", { rid, enabled }),
      setAccelerator: (accelerator) => menuCall("set_accelerator", { rid, accelerator: accelerator ?? null }),
    };
  }

  // Clicks on the items arrive as "quarn-menu-click" events, sent by the
  // application to every window.
  const menu = Object.freeze({
    newMenu: async () => {
      const rid = await newResource("Menu", {});
      return Object.freeze({
        rid,
        append: (items) => menuCall("append", { rid, items: rids(items) }),
        setAsAppMenu: () => menuCall("set_as_app_menu", { rid }),
      });
    },
    newSubmenu: async (options) => {
      const rid = await newResource("Submenu", options);
      return Object.freeze({ ...itemObject(rid, options), append: (items) => menuCall("append", { rid, items: rids(items) }) });
    },
    newItem: async (options) => Object.freeze(itemObject(await newResource("MenuItem", options), options)),
    newIconItem: async (options) => Object.freeze(itemObject(await newResource("Icon", options), options)),
    newCheckItem: async (options) => {
      const rid = await newResource("Check", options);
      return Object.freeze({
        ...itemObject(rid, options),
        setChecked: (checked) => menuCall("set_checked", { rid, checked }),
        isChecked: () => invoke("plugin:menu|is_checked", { rid }),
      });
    },
    // "Separator", "Copy", "Cut", "Paste" and "CloseWindow" are shown; the
    // other predefined items are accepted and show nothing here.
    newPredefinedItem: async (options) =>
      Object.freeze({ rid: await newResource("Predefined", options), item: options.item }),
  });

  // ---- paths

  const BaseDirectory = Object.freeze({
    Cache: 2,
    Config: 3,
    Data: 4,
    LocalData: 5,
    Document: 6,
    Temp: 12,
    AppConfig: 13,
    AppData: 14,
    AppLocalData: 15,
    AppCache: 16,
    Home: 21,
  });
  const resolveDirectory = (directory, path) =>
    invoke("plugin:path|resolve_directory", path === undefined ? { directory } : { directory, path });

  const path = Object.freeze({
    sep: () => "/",
    BaseDirectory,
    resolveDirectory,
    appConfigDir: () => resolveDirectory(BaseDirectory.AppConfig),
    appDataDir: () => resolveDirectory(BaseDirectory.AppData),
    appCacheDir: () => resolveDirectory(BaseDirectory.AppCache),
    configDir: () => resolveDirectory(BaseDirectory.Config),
    dataDir: () => resolveDirectory(BaseDirectory.Data),
    cacheDir: () => resolveDirectory(BaseDirectory.Cache),
    documentDir: () => resolveDirectory(BaseDirectory.Document),
    tempDir: () => resolveDirectory(BaseDirectory.Temp),
    homeDir: () => resolveDirectory(BaseDirectory.Home),
    join: (...paths) => invoke("plugin:path|join", { paths }),
    resolve: (...paths) => invoke("plugin:path|resolve", { paths }),
    normalize: (p) => invoke("plugin:path|normalize", { path: p }),
    dirname: (p) => invoke("plugin:path|dirname", { path: p }),
    basename: (p, ext) => invoke("plugin:path|basename", ext === undefined ? { path: p } : { path: p, ext }),
    extname: (p) => invoke("plugin:path|extname", { path: p }),
    isAbsolute: (p) => invoke("plugin:path|is_absolute", { path: p }),
  });

  // ---- files

  // Named arguments in front of bytes: u32 little-endian length of the
  // arguments' JSON text, the text, the bytes.
  function framed(args, bytes) {
    const head = new TextEncoder().encode(JSON.stringify(args));
    const out = new Uint8Array(4 + head.length + bytes.length);
    new DataView(out.buffer).setUint32(0, head.length, true);
    out.set(head, 4);
    out.set(bytes, 4 + head.length);
    return out;
  }

  function bytesOf(data) {
    if (data instanceof Uint8Array) return data;
    if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
    return new Uint8Array(data);
  }

  const at = (path, options) =>
    options && options.baseDir !== undefined ? { path, baseDir: options.baseDir } : { path };
  // A write's arguments: the path's, and createNew (exclusive creation) with its mode when asked for.
  const writeAt = (path, options) => {
    const args = at(path, options);
    if (options && options.createNew) args.createNew = true;
    if (options && options.mode !== undefined) args.mode = options.mode;
    return args;
  };
  const fsCall = (command, args) => invoke(`plugin:fs|${command}`, args);
  const nothing = () => {};

  const fs = Object.freeze({
    exists: (path, options) => fsCall("exists", at(path, options)),
    readFile: async (path, options) => new Uint8Array(await fsCall("read_file", at(path, options))),
    writeFile: (path, data, options) => fsCall("write_file", framed(writeAt(path, options), bytesOf(data))).then(nothing),
    readTextFile: async (path, options) => new TextDecoder().decode(await fsCall("read_text_file", at(path, options))),
    writeTextFile: (path, text, options) =>
      fsCall("write_text_file", framed(writeAt(path, options), new TextEncoder().encode(String(text)))).then(nothing),
    mkdir: (path, options) => fsCall("mkdir", { ...at(path, options), recursive: Boolean(options && options.recursive) }).then(nothing),
    remove: (path, options) => fsCall("remove", { ...at(path, options), recursive: Boolean(options && options.recursive) }).then(nothing),
    readDir: (path, options) => fsCall("read_dir", at(path, options)),
    rename: (oldPath, newPath, options = {}) =>
      fsCall("rename", { oldPath, newPath, oldPathBaseDir: options.oldPathBaseDir, newPathBaseDir: options.newPathBaseDir }).then(nothing),
    stat: (path, options) => fsCall("stat", at(path, options)),
  });

  // ---- dialogs

  const dialog = Object.freeze({
    open: (options = {}) =>
      invoke("plugin:dialog|open", {
        title: options.title,
        multiple: options.multiple,
        directory: options.directory,
        defaultPath: options.defaultPath,
        filters: options.filters,
      }),
    save: (options = {}) =>
      invoke("plugin:dialog|save", { title: options.title, defaultPath: options.defaultPath, filters: options.filters }),
    // A message box with the buttons Ok and Cancel; true when the answer is "Ok".
    confirm: async (message, options = {}) =>
      (await invoke("plugin:dialog|message", {
        message: String(message),
        title: options.title,
        kind: options.kind,
        buttons: "OkCancel",
      })) === "Ok",
  });

  // The page's alert is the native message box, and its confirm the native
  // confirmation, whose answer arrives later: confirm answers a promise of
  // the choice, which a page that needs the answer waits for.
  window.alert = (message) => {
    invoke("plugin:dialog|message", { message: String(message ?? ""), buttons: "Ok" }).catch((error) =>
      console.error("alert failed:", error),
    );
  };
  window.confirm = (message) => dialog.confirm(String(message ?? ""));

  // ---- the desktop's programs

  const opener = Object.freeze({
    openUrl: (url) => invoke("plugin:opener|open_url", { url: String(url) }).then(nothing),
    openPath: (path) => invoke("plugin:opener|open_path", { path: String(path) }).then(nothing),
    revealItemInDir: (path) => invoke("plugin:opener|reveal_item_in_dir", { path: String(path) }).then(nothing),
  });

  const shell = Object.freeze({
    open: (url) => invoke("plugin:shell|open", { path: String(url) }).then(nothing),
  });

  const osCall = (command) => () => invoke(`plugin:os|${command}`);
  const os = Object.freeze({
    platform: osCall("platform"),
    arch: osCall("arch"),
    family: osCall("family"),
    type: osCall("os_type"),
    version: osCall("version"),
    exeExtension: osCall("exe_extension"),
    locale: osCall("locale"),
  });

  // ---- HTTP

  const abortReason = (signal) => signal.reason ?? new DOMException("The operation was aborted.", "AbortError");
  // Statuses whose responses have no body, as the browser's fetch knows them.
  const NULL_BODY_STATUS = [101, 103, 204, 205, 304];

  // The browser's fetch, carried out by the shell: the request is put
  // together by the browser's own Request (method, headers, body and its
  // content type), and the answer is a real Response whose body streams
  // from the shell piece by piece.
  async function hostFetch(input, init = {}) {
    const signal = init.signal;
    if (signal && signal.aborted) throw abortReason(signal);
    const request = new Request(input, { method: init.method, headers: init.headers, body: init.body });
    const body = init.body === undefined || init.body === null ? null : new Uint8Array(await request.arrayBuffer());
    const args = { method: request.method, url: request.url, headers: [...request.headers] };
    const rid = await invoke("plugin:http|fetch", body === null ? args : framed(args, body));
    const cancel = () => invoke("plugin:http|fetch_cancel", { rid }).catch(nothing);
    if (signal) signal.addEventListener("abort", cancel, { once: true });
    let head;
    try {
      head = await invoke("plugin:http|fetch_send", { rid });
    } catch (error) {
      throw signal && signal.aborted ? abortReason(signal) : error;
    }
    if (head.status < 200 || head.status > 599) {
      cancel();
      throw `fetch: the server answered with status ${head.status}`;
    }
    const noBody = NULL_BODY_STATUS.includes(head.status) || request.method === "HEAD";
    if (noBody) invoke("plugin:http|fetch_cancel_body", { rid }).catch(nothing);
    const stream = noBody
      ? null
      : new ReadableStream({
          async pull(controller) {
            try {
              const piece = new Uint8Array(await invoke("plugin:http|fetch_read_body", { rid }));
              if (piece.length === 0) {
                controller.close();
                if (signal) signal.removeEventListener("abort", cancel);
              } else {
                controller.enqueue(piece);
              }
            } catch (error) {
              controller.error(signal && signal.aborted ? abortReason(signal) : error);
            }
          },
          cancel() {
            invoke("plugin:http|fetch_cancel_body", { rid }).catch(nothing);
          },
        });
    const response = new Response(stream, { status: head.status, statusText: head.statusText, headers: head.headers });
    Object.defineProperty(response, "url", { value: head.url });
    Object.defineProperty(response, "redirected", { value: head.redirected });
    return response;
  }

  const http = Object.freeze({ fetch: hostFetch });

  // ---- the clipboard

  const clipboardCall = (command, args) => invoke(`plugin:clipboard-manager|${command}`, args);
  const clipboardManager = Object.freeze({
    readText: () => clipboardCall("read_text"),
    // The HTML or SVG text; null when the clipboard offers none.
    readHtml: () => clipboardCall("read_html"),
    readSvg: () => clipboardCall("read_svg"),
    writeText: (text) => clipboardCall("write_text", { text: String(text) }).then(nothing),
    writeHtml: (html, altText) => clipboardCall("write_html", { html: String(html), altText }).then(nothing),
    writeImage: (png) => clipboardCall("write_image", bytesOf(png)).then(nothing),
    // The image as u32 little-endian width and height, then its RGBA bytes.
    readImage: async () => {
      const bytes = new Uint8Array(await clipboardCall("read_image"));
      const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
      const size = { width: view.getUint32(0, true), height: view.getUint32(4, true) };
      const rgba = bytes.slice(8);
      return Object.freeze({ rgba: async () => rgba.slice(), size: async () => ({ ...size }) });
    },
  });

  // ---- the application

  const app = Object.freeze({
    getName: () => invoke("plugin:app|name"),
    getVersion: () => invoke("plugin:app|version"),
    getIdentifier: () => invoke("plugin:app|identifier"),
    getFrameworkVersion: () => invoke("plugin:app|framework_version"),
  });

  const host = {
    core: Object.freeze({ invoke }),
    event: Object.freeze({
      listen: (name, handler) => listenTo(name, null, handler),
      emit,
      emitTo,
    }),
    window: current,
    windows: Object.freeze({ create: createWindow, getByLabel: windowByLabel, getAll: allWindows }),
    menu,
    path,
    app,
    fs,
    dialog,
    opener,
    shell,
    os,
    http,
    clipboardManager,
  };
  Object.defineProperty(host, "__deliver", { value: deliver, enumerable: false });
  Object.defineProperty(window, "__QUARN_HOST__", { value: Object.freeze(host), enumerable: false });
})();
