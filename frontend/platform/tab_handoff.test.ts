// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { openInNewTab } from "./new_tab";
import { listenForFileOpen, openPlanFiles } from "./open_files";
import { installTabPayloadReception } from "./payload_reception";
import { drainPendingOpenFiles } from "./pending_files";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};

beforeEach(() => {
  history.replaceState(null, "", "/index.html");
  document.title = "Quarn 5";
});

afterEach(() => {
  restore();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

function openedTabPayloads(shell: FakeShell) {
  return shell.commandsCalled("open_new_tab_with_payload").map((call) => call.args);
}

describe("opening plan files", () => {
  it("loads the first of three plan files in the main window and opens the others in new windows in order", async () => {
    const shell = new FakeShell();
    shell.pendingOpens = ["/plans/a.qzf", "/plans/b.QZF", "/plans/c.qln"];
    restore = installFakeHost(shell.page("main"));
    const loads: unknown[] = [];
    const loaded = await drainPendingOpenFiles(async (payload) => (loads.push(payload), true));
    expect(loaded).toBe(true);
    expect(loads).toEqual([{ path: "/plans/a.qzf" }]);
    expect(openedTabPayloads(shell)).toEqual([
      { payload: { name: "b.QZF", path: "/plans/b.QZF" }, title: "Quarn 5", width: 800, height: 600 },
      { payload: { name: "c.qln", path: "/plans/c.qln" }, title: "Quarn 5", width: 800, height: 600 },
    ]);
    expect(shell.frontendReady).toBe(true);
    expect(shell.pendingOpens).toEqual([]);
  });

  it("opens all three in new windows when there is no handler (a load-from-parent window)", async () => {
    const shell = new FakeShell();
    shell.pendingOpens = ["/plans/a.qzf", "/plans/b.qzf", "/plans/c.qzf"];
    restore = installFakeHost(shell.page("tab-5"));
    expect(await drainPendingOpenFiles(undefined)).toBe(false);
    expect(openedTabPayloads(shell).map((a) => (a as { payload: { path: string } }).payload.path)).toEqual([
      "/plans/a.qzf",
      "/plans/b.qzf",
      "/plans/c.qzf",
    ]);
    await flush();
    expect([...shell.windows.keys()].filter((l) => l.startsWith("tab-") && l !== "tab-5")).toHaveLength(3);
  });

  it("imports the other files as one batch after the plans", async () => {
    const shell = new FakeShell();
    shell.files.addFile("/in/shape.dxf", "0\nEOF");
    shell.files.addFile("/in/photo.JPG", "jpeg");
    restore = installFakeHost(shell.page("main"));
    const batches: string[][] = [];
    const importer = { importFiles: async (files: readonly { name: string; bytes: Uint8Array }[]) => void batches.push(files.map((f) => `${f.name} ${f.bytes.length}`)) };
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    await openPlanFiles(["/in/photo.JPG", "/in/shape.dxf", "/in/missing.stl"], undefined, importer);
    expect(error).toHaveBeenCalledWith("Failed to read /in/missing.stl:", "read_file: no such file: /in/missing.stl");
    expect(batches).toEqual([["photo.JPG 4", "shape.dxf 5"]]);
  });

  it("answers false for an empty or broken list", async () => {
    expect(await openPlanFiles([], async () => true)).toBe(false);
    expect(await openPlanFiles("not a list", async () => true)).toBe(false);
  });

  it("opens the local path of a file-open event's file:// URL in a new window", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    await listenForFileOpen();
    shell.emitFromShell("file-open", { urls: ["file:///C:/My%20Plans/x.qzf"] });
    await flush();
    expect(openedTabPayloads(shell)).toEqual([
      { payload: { name: "x.qzf", path: "C:/My Plans/x.qzf" }, title: "Quarn 5", width: 800, height: 600 },
    ]);
  });
});

describe("tab payload reception", () => {
  it.each([
    ["the first", [1]],
    ["the second", [2]],
    ["the third", [3]],
    ["every", [1, 2, 3]],
  ])("loads a payload answered on %s poll once", async (_, answering) => {
    vi.useFakeTimers();
    const shell = new FakeShell();
    let polls = 0;
    shell.setCommand("take_new_tab_payload_for_current_window", () => (answering.includes(++polls) ? { name: "p.qzf", path: `/p${polls}.qzf` } : null));
    restore = installFakeHost(shell.page("tab-1"));
    const handler = vi.fn(async () => true);
    const reception = installTabPayloadReception(handler);
    await vi.advanceTimersByTimeAsync(1500);
    expect(polls).toBe(answering[0]);
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith({ name: "p.qzf", path: `/p${answering[0]}.qzf` });
    await expect(reception.loaded).resolves.toBe(true);
  });

  it("stays empty when all three polls answer null, and ignores failing polls", async () => {
    vi.useFakeTimers();
    const shell = new FakeShell();
    let polls = 0;
    shell.setCommand("take_new_tab_payload_for_current_window", () => {
      if (++polls === 2) throw "poll failed";
      return null;
    });
    restore = installFakeHost(shell.page("tab-2"));
    const handler = vi.fn(async () => true);
    const reception = installTabPayloadReception(handler);
    await vi.advanceTimersByTimeAsync(1500);
    expect(polls).toBe(3);
    expect(handler).not.toHaveBeenCalled();
    expect(reception.taken).toBe(false);
  });

  it("polls only once in the main window", async () => {
    vi.useFakeTimers();
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    installTabPayloadReception(async () => true);
    await vi.advanceTimersByTimeAsync(1500);
    expect(shell.commandsCalled("take_new_tab_payload_for_current_window")).toHaveLength(1);
  });

  it("takes a payload from the shell in a window opened by the shell and removes the hash", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    await openInNewTab({ name: "plan.qzf", dataAsArray: [1, 2, 3], unsaved: true });
    await flush();
    const label = [...shell.windows.keys()].find((l) => l.startsWith("tab-"))!;
    expect(shell.windows.get(label)!.url).toBe("index.html#loadfromparent");
    restore();
    restore = installFakeHost(shell.page(label));
    history.replaceState(null, "", "/index.html#loadfromparent");
    const handler = vi.fn(async () => true);
    await installTabPayloadReception(handler).loaded;
    expect(handler).toHaveBeenCalledWith({ name: "plan.qzf", dataAsArray: [1, 2, 3], unsaved: true });
    expect(location.hash).toBe("");
  });

  it("opens the page's own window when open_new_tab_with_payload fails and hands the payload over on child-ready", async () => {
    const shell = new FakeShell();
    shell.failCommand("open_new_tab_with_payload", "cannot schedule");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    restore = installFakeHost(shell.page("main"));
    await openInNewTab({ path: "/plans/b.qzf" });
    expect(warn).toHaveBeenCalledWith("open_new_tab_with_payload failed, opening through the JS event bridge", "cannot schedule");
    const label = [...shell.windows.keys()].find((l) => l.startsWith("tab-"))!;
    expect(shell.windows.get(label)).toMatchObject({ url: "index.html#loadfromparent", title: "Quarn 5", width: 800, height: 600 });
    restore();
    restore = installFakeHost(shell.page(label));
    history.replaceState(null, "", "/index.html#loadfromparent");
    const handler = vi.fn(async () => true);
    await installTabPayloadReception(handler).loaded;
    expect(handler).toHaveBeenCalledWith({ name: "b.qzf", path: "/plans/b.qzf" });
    expect(shell.eventsNamed("child-ready")).toEqual([{ from: label, target: label, name: "child-ready", payload: null }]);
    expect(shell.eventsNamed("parent-payload")).toEqual([
      { from: "main", target: label, name: "parent-payload", payload: { name: "b.qzf", path: "/plans/b.qzf" } },
    ]);
  });

  it("rejects when neither the shell nor the page can open a window", async () => {
    const shell = new FakeShell();
    shell.failCommand("open_new_tab_with_payload", "cannot schedule");
    shell.windowCreationError = "no display";
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    restore = installFakeHost(shell.page("main"));
    await expect(openInNewTab({ path: "/a.qzf" })).rejects.toBe("no display");
    await openPlanFiles(["/a.qzf", "/b.qzf"], async () => true);
    expect(error).toHaveBeenCalledWith("Failed to open plan in new window:", "/b.qzf", "no display");
  });

  it("uses window messages with the opener in a plain browser", async () => {
    restore = installFakeHost(undefined);
    history.replaceState(null, "", "/index.html#loadfromparent");
    const opener = { postMessage: vi.fn() };
    Object.defineProperty(window, "opener", { value: opener, configurable: true });
    const handler = vi.fn(async () => true);
    const reception = installTabPayloadReception(handler);
    expect(opener.postMessage).toHaveBeenCalledWith({ type: "child-ready" }, location.origin);
    window.dispatchEvent(new MessageEvent("message", { origin: "http://elsewhere.example", data: { type: "parent-payload", payload: { path: "/evil.qzf" } } }));
    window.dispatchEvent(new MessageEvent("message", { origin: location.origin, data: { type: "parent-payload", payload: { path: "/good.qzf" } } }));
    await reception.loaded;
    expect(handler).toHaveBeenCalledTimes(1);
    expect(handler).toHaveBeenCalledWith({ path: "/good.qzf" });
    Object.defineProperty(window, "opener", { value: null, configurable: true });
  });
});
