// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { installKind, openHelpWindow, quitApplication } from "./shell_commands";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};
afterEach(() => {
  restore();
  vi.restoreAllMocks();
});

describe("shell commands", () => {
  it("opens help windows with the fixed size and falls back to the system browser", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    await openHelpWindow("doc/en/index.html", "Manual", "help-manual");
    expect(shell.commandsCalled("open_help_window")[0]!.args).toEqual({ url: "doc/en/index.html", title: "Manual", width: 1000, height: 800, label: "help-manual" });
    restore();
    const failing = new FakeShell();
    failing.failCommand("open_help_window", "open_help_window: cannot open ");
    restore = installFakeHost(failing.page("main"));
    vi.spyOn(console, "warn").mockImplementation(() => {});
    await openHelpWindow("doc/en/index.html", "Manual", "help-manual");
    expect(failing.opened.urls).toEqual([`${location.origin}/doc/en/index.html`]);
  });

  it.each([
    ["apt", "apt"],
    ["package", "package"],
    ["", null],
    ["snap", null],
  ])("maps the install kind %j to %j", async (answer, kind) => {
    const shell = new FakeShell();
    shell.installKind = answer;
    restore = installFakeHost(shell.page("main"));
    expect(await installKind()).toBe(kind);
  });

  it("answers no install kind and quits nothing without a host, and asks the shell to quit", async () => {
    restore = installFakeHost(undefined);
    expect(await installKind()).toBeNull();
    await quitApplication();
    restore();
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    await quitApplication();
    expect(shell.quitting).toBe(true);
  });
});
