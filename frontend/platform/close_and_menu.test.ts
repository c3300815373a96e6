// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { CLOSE_CONFIRM_FAILED_MESSAGE, guardClose } from "./close_guard";
import { onNotice } from "./notices";
import { installMenuClickHook, listenForMenuClicks } from "./menu_clicks";
import type { MenuEntry } from "./menu_entries";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};
afterEach(() => {
  restore();
  vi.restoreAllMocks();
  delete window.__appMenuEntries;
});

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

describe("the close guard", () => {
  it.each<[string, boolean, (boolean | Error)[], boolean, number, string[]]>([
    ["an unmodified document closes without asking", false, [], true, 0, []],
    ["a modified document closes on Ok", true, [true], true, 0, []],
    ["a modified document stays open on Cancel and emits close-cancelled", true, [false], false, 1, []],
    [
      "a modified document stays open when the confirmation fails, and the failure is shown",
      true,
      [new Error("message: no display")],
      false,
      1,
      [`error ${CLOSE_CONFIRM_FAILED_MESSAGE}: message: no display`],
    ],
  ])("%s", async (_, modified, answers, closes, cancelled, notices) => {
    const shell = new FakeShell();
    shell.dialogAnswers.confirm.push(...answers);
    restore = installFakeHost(shell.page("tab-1"));
    const shown: string[] = [];
    const stopNotices = onNotice((kind, text, options) => void shown.push(`${kind} ${text}: ${options.detail}`));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await guardClose(() => modified);
    expect(await shell.requestClose("tab-1")).toBe(closes);
    stopNotices();
    expect(shell.windows.has("tab-1")).toBe(!closes);
    expect(shell.eventsNamed("close-cancelled")).toHaveLength(cancelled);
    expect(shell.dialogCalls.map((c) => c.options)).toEqual(modified ? ["You have unsaved changes. Do you want to close anyway?"] : []);
    expect(shown).toEqual(notices);
  });

  it("ends a quit in progress when the user refuses", async () => {
    const shell = new FakeShell();
    shell.dialogAnswers.confirm.push(false);
    restore = installFakeHost(shell.page("main"));
    await guardClose(() => true);
    await shell.page("main").core.invoke("quit_app");
    await flush();
    expect(shell.windows.has("main")).toBe(true);
    expect(shell.quitting).toBe(false);
  });

  it("asks the browser before unloading without a host", async () => {
    restore = installFakeHost(undefined);
    let modified = true;
    const stop = await guardClose(() => modified);
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
    modified = false;
    const second = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(second);
    expect(second.defaultPrevented).toBe(false);
    stop();
  });
});

describe("menu clicks", () => {
  function menu(log: string[]): MenuEntry[] {
    return [
      {
        id: "file",
        children: [
          { id: "save", action: (id) => void log.push(`run ${id}`) },
          { id: "grid", isChecked: () => true, action: () => void log.push("run grid") },
          { id: "broken", action: () => Promise.reject(new Error("nope")) },
        ],
      },
    ];
  }

  it("runs the entry only in the target window", async () => {
    const shell = new FakeShell();
    const log: string[] = [];
    restore = installFakeHost(shell.page("tab-1"));
    await listenForMenuClicks({ entries: () => menu(log), toggleChecked: (entry) => void log.push(`toggle ${entry.id}`) });
    shell.clickMenu("save", "main");
    shell.clickMenu("save", "tab-1");
    shell.clickMenu("grid", "tab-1");
    await flush();
    expect(log).toEqual(["run save", "toggle grid", "run grid"]);
  });

  it("logs a failing action with its id", async () => {
    const shell = new FakeShell();
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    restore = installFakeHost(shell.page("main"));
    await listenForMenuClicks({ entries: () => menu([]) });
    shell.clickMenu("broken", "main");
    await flush();
    expect(error).toHaveBeenCalledWith("Menu action failed:", "broken", expect.any(Error));
  });

  it("says so when there is no event interface, and runs __handleMenuClick from the page global", async () => {
    restore = installFakeHost(undefined);
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    expect(await listenForMenuClicks({ entries: () => [] })).toBeNull();
    expect(log).toHaveBeenCalledWith("Menu listener not available");
    installMenuClickHook();
    await window.__handleMenuClick!("save");
    expect(log).toHaveBeenCalledWith("[Menu] menu entries not found");
    const ran: string[] = [];
    window.__appMenuEntries = menu(ran);
    await window.__handleMenuClick!("file.save");
    expect(ran).toEqual(["run file.save"]);
  });
});
