// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { encodeClipboardRecords } from "./clipboard";
import { setNoticePresenter } from "./notices";
import { PlatformBridge } from "./platform_bridge";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};
afterEach(() => {
  restore();
  vi.restoreAllMocks();
  setNoticePresenter(null);
});

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

async function bridgeOn(shell: FakeShell, label = "main"): Promise<PlatformBridge> {
  restore = installFakeHost(shell.page(label));
  vi.spyOn(console, "log").mockImplementation(() => {});
  const bridge = new PlatformBridge();
  await bridge.initialize();
  return bridge;
}

describe("PlatformBridge.initialize", () => {
  it.each([
    ["linux", "linux", false, "other"],
    ["macos", "macos", true, "mac"],
    ["windows", "windows", false, "other"],
  ])("takes the platform %s from the OS plugin", async (answer, system, isMac, attribute) => {
    const shell = new FakeShell();
    shell.platform = answer;
    const bridge = await bridgeOn(shell);
    expect([bridge.system, bridge.isMac, document.documentElement.dataset.platform]).toEqual([system, isMac, attribute]);
    expect(bridge.appId).toBe("quarn5");
  });

  it("treats an unknown platform as windows", async () => {
    const shell = new FakeShell();
    shell.platform = "beos";
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const bridge = await bridgeOn(shell);
    expect(bridge.system).toBe("windows");
    expect(warn).toHaveBeenCalledWith("Unsupported platform:", "beos");
  });
});

describe("the settings broadcast", () => {
  it("announces stores to the other windows and reloads on theirs, without echoing while reloading", async () => {
    const shell = new FakeShell();
    const bridge = await bridgeOn(shell, "tab-3");
    let reloads = 0;
    bridge.onSettingsChangedElsewhere(async () => {
      reloads++;
      await bridge.announceSettingsChanged();
    });
    await bridge.announceSettingsChanged();
    expect(shell.eventsNamed("platform-settings-changed").map((e) => e.payload)).toEqual([{ from: "tab-3" }]);
    await flush();
    expect(reloads).toBe(0);
    shell.emitFromShell("platform-settings-changed", { from: "main" });
    await flush();
    expect(reloads).toBe(1);
    expect(shell.eventsNamed("platform-settings-changed")).toHaveLength(2);
  });
});

describe("files", () => {
  it("loads the chosen files, skipping unreadable ones, and remembers the folder", async () => {
    const shell = new FakeShell();
    shell.files.addFile("/plans/a.qzf", "<Plan/>");
    shell.dialogAnswers.open.push(["/plans/a.qzf", "/plans/gone.qzf"]);
    const bridge = await bridgeOn(shell);
    const remembered: string[] = [];
    bridge.folderMemory = { lookup: async () => null, remember: async (ext, path) => void remembered.push(`${ext} ${path}`) };
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const files = await bridge.loadFile([{ name: "Plans", extensions: ["qzf", "qln"] }], true);
    expect(files.map((f) => [f.name, f.path, new TextDecoder().decode(f.bytes)])).toEqual([["a.qzf", "/plans/a.qzf", "<Plan/>"]]);
    expect(error).toHaveBeenCalledWith("Error reading file /plans/gone.qzf:", "read_file: no such file: /plans/gone.qzf");
    expect(shell.dialogCalls[0]!.options).toEqual({ multiple: true, filters: [{ name: "Plans", extensions: ["qzf", "qln"] }], defaultPath: "/home/user/Documents" });
    expect(remembered).toEqual(["qzf /plans/a.qzf"]);
    expect(await bridge.loadFile([], false)).toEqual([]);
  });

  it("saves where the user chooses and tells the byte count", async () => {
    const shell = new FakeShell();
    shell.files.addFolder("/out");
    shell.dialogAnswers.save.push("/out/yard.qzf", null);
    const bridge = await bridgeOn(shell);
    const notices: string[] = [];
    setNoticePresenter((kind, text) => void notices.push(`${kind}: ${text}`));
    const saved = await bridge.saveFileAs("qzf", "/plans/yard.qzf", Uint8Array.of(1, 2, 3));
    expect(saved).toEqual({ serviceId: "localfs", path: "/out/yard.qzf", name: "yard.qzf" });
    expect(shell.files.files.get("/out/yard.qzf")).toEqual(Uint8Array.of(1, 2, 3));
    expect(shell.dialogCalls[0]!.options).toEqual({ defaultPath: "/plans/yard.qzf", filters: [{ name: "all", extensions: ["qzf"] }] });
    expect(notices).toEqual(["info: yard.qzf 3 bytes written"]);
    expect(await bridge.saveFileAs("qzf", "x.qzf", Uint8Array.of(1))).toBeNull();
  });

  it("renames only onto a free name, writes in place and checks collection names", async () => {
    const shell = new FakeShell();
    shell.files.addFile("/p/a.qzf", "a");
    shell.files.addFile("/p/b.qzf", "b");
    const bridge = await bridgeOn(shell);
    expect(await bridge.renameFile("/p/a.qzf", "/p/b.qzf")).toBe(false);
    expect(await bridge.renameFile("/p/a.qzf", "/p/c.qzf")).toBe(true);
    await bridge.writeFileAt("/p/c.qzf", Uint8Array.of(9));
    expect([...shell.files.files.keys()].sort()).toEqual(["/p/b.qzf", "/p/c.qzf"]);
    expect(await bridge.userFilesFolder("modules-trash")).toBe("/home/user/.local/share/quarn5/user-files/modules-trash");
    await expect(bridge.userFilesFolder("../etc")).rejects.toThrow("Invalid user-file collection: ../etc");
    await bridge.revealInFileManager("/p/c.qzf");
    expect(shell.opened.revealed).toEqual(["/p/c.qzf"]);
  });
});

describe("clipboard, browser and capabilities", () => {
  it("writes every part at once through clipboard_write outside Linux", async () => {
    const shell = new FakeShell();
    shell.platform = "windows";
    const bridge = await bridgeOn(shell);
    await bridge.writeClipboard({ text: "Grüße", html: "<b>x</b>", svg: "<svg/>", png: Uint8Array.of(137, 80) });
    expect(shell.clipboard).toEqual({ text: "Grüße", html: "<b>x</b>", svg: "<svg/>", png: Uint8Array.of(137, 80) });
    expect(bridge.capabilities()).toMatchObject({ richClipboard: true, printsThroughPdf: false, renameLocalFiles: true, revealInFolder: true });
  });

  it("lists the records text, HTML (the SVG), SVG and PNG in that order", () => {
    const bytes = encodeClipboardRecords({ text: "t", svg: "<s/>", png: Uint8Array.of(9) });
    const kinds: [number, string][] = [];
    for (let at = 0; at < bytes.length; ) {
      const length = new DataView(bytes.buffer, bytes.byteOffset).getUint32(at + 1, true);
      kinds.push([bytes[at]!, new TextDecoder().decode(bytes.subarray(at + 5, at + 5 + length))]);
      at += 5 + length;
    }
    expect(kinds).toEqual([[0, "t"], [1, "<s/>"], [2, "<s/>"], [3, "\t"]]);
  });

  it("writes every part through clipboard_write on Linux too, the SVG as the HTML when there is no HTML", async () => {
    const shell = new FakeShell();
    const bridge = await bridgeOn(shell);
    await bridge.writeClipboard({ text: "t", svg: "<svg/>", png: Uint8Array.of(137, 80) });
    expect(shell.clipboard).toEqual({ text: "t", html: "<svg/>", svg: "<svg/>", png: Uint8Array.of(137, 80) });
    expect(await bridge.readClipboard()).toEqual({ text: "t", html: "<svg/>", svg: "<svg/>" });
    await bridge.writeClipboard({ text: "plain" });
    expect(shell.clipboard).toEqual({ text: "plain" });
    expect(await bridge.readClipboard()).toEqual({ text: "plain" });
    expect(bridge.capabilities()).toMatchObject({ richClipboard: false, printsThroughPdf: true });
  });

  it("opens addresses through the opener, else the shell, else a browser window", async () => {
    const shell = new FakeShell();
    const bridge = await bridgeOn(shell);
    const open = vi.spyOn(window, "open").mockImplementation(() => null);
    bridge.openUrlInBrowser("https://quarn.app/a");
    await flush();
    shell.failOperation("opener.openUrl", "refused");
    bridge.openUrlInBrowser("https://quarn.app/b");
    await flush();
    shell.failOperation("shell.open", "refused too");
    bridge.openUrlInBrowser("https://quarn.app/c");
    await flush();
    expect([shell.opened.urls, shell.opened.shell]).toEqual([["https://quarn.app/a"], ["https://quarn.app/b"]]);
    expect(open).toHaveBeenCalledWith("https://quarn.app/c", "_blank");
  });

  it("fetches through the host's HTTP plugin", async () => {
    const shell = new FakeShell();
    const { fakeResponse } = await import("./testing/fake_host");
    shell.http = (url, init) => fakeResponse(201, JSON.stringify({ url, method: init?.method }), { "Content-Type": "application/json" });
    const bridge = await bridgeOn(shell);
    const response = await bridge.fetch("https://quarn.app/quarn/api", { method: "POST" });
    expect([response.ok, response.status, response.headers.get("content-type")]).toEqual([true, 201, "application/json"]);
    expect(await response.json()).toEqual({ url: "https://quarn.app/quarn/api", method: "POST" });
  });

  it("grabs the shell's screenshot", async () => {
    const shell = new FakeShell();
    shell.screenshot = Uint8Array.of(137, 80, 78, 71);
    const bridge = await bridgeOn(shell);
    expect(await bridge.grabScreenshot()).toEqual(Uint8Array.of(137, 80, 78, 71));
  });
});
