// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { invokeCommand } from "./invoke";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};
afterEach(() => restore());

describe("invokeCommand", () => {
  it("answers the fallback, even undefined, when the host is missing", async () => {
    restore = installFakeHost(undefined);
    await expect(invokeCommand("take_pending_open_files", {}, [])).resolves.toEqual([]);
    await expect(invokeCommand("ux_bridge_port", undefined, undefined)).resolves.toBeUndefined();
    await expect(invokeCommand("ux_bridge_port")).rejects.toThrow("the host's invoke interface is not available");
  });

  it("answers the fallback when the command fails, and rethrows the failure unchanged without one", async () => {
    const shell = new FakeShell();
    shell.failCommand("get_server_url_override", "override exploded");
    restore = installFakeHost(shell.page("main"));
    await expect(invokeCommand("get_server_url_override", undefined, null)).resolves.toBeNull();
    await expect(invokeCommand("get_server_url_override", undefined, undefined)).resolves.toBeUndefined();
    await expect(invokeCommand("get_server_url_override")).rejects.toBe("override exploded");
  });

  it("passes arguments and raw bodies and answers the command's value", async () => {
    const shell = new FakeShell();
    shell.serverOverride = "http://localhost:9090/quarn";
    restore = installFakeHost(shell.page("main"));
    await expect(invokeCommand("get_server_url_override", undefined, null)).resolves.toBe("http://localhost:9090/quarn");
    await invokeCommand("clipboard_write", Uint8Array.of(0, 2, 0, 0, 0, 104, 105));
    expect(shell.clipboard.text).toBe("hi");
    expect(shell.commandsCalled("get_server_url_override")[0]!.args).toBeUndefined();
  });
});
