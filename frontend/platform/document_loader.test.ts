// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createDocumentLoader, fileHandleFor, type DocumentLoaderDeps } from "./document_loader";
import { setNoticePresenter } from "./notices";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};
afterEach(() => {
  restore();
  setNoticePresenter(null);
  vi.restoreAllMocks();
});

function recordingDeps(opens = true) {
  const log: unknown[] = [];
  const deps: DocumentLoaderDeps = {
    openPlan: async (bytes, name, format) => (log.push(["open", Array.from(bytes), name, format]), opens),
    setFileHandle: (handle) => void log.push(["handle", handle]),
    setModified: (modified) => void log.push(["modified", modified]),
    checkBackupRescue: () => void log.push(["rescue"]),
  };
  return { log, deps };
}

describe("the document loader", () => {
  it("reads a plan by path and sets its handle, unmodified, with the rescue check", async () => {
    const shell = new FakeShell();
    shell.files.addFile("/plans/Yard.QLN", Uint8Array.of(7, 8));
    restore = installFakeHost(shell.page("main"));
    const { log, deps } = recordingDeps();
    expect(await createDocumentLoader(deps)({ name: "ignored", path: "/plans/Yard.QLN" })).toBe(true);
    expect(log).toEqual([
      ["open", [7, 8], "Yard.QLN", "legacy"],
      ["handle", { serviceId: "localfs", path: "/plans/Yard.QLN", name: "Yard.QLN" }],
      ["modified", false],
      ["rescue"],
    ]);
  });

  it("loads bytes of a payload and keeps them modified when unsaved is exactly true", async () => {
    const { log, deps } = recordingDeps();
    await createDocumentLoader(deps)({ name: "copy.qzf", dataAsArray: [1], unsaved: true });
    await createDocumentLoader(deps)({ data: Uint8Array.of(2), unsaved: "true" });
    expect(log).toEqual([
      ["open", [1], "copy.qzf", "layout"],
      ["handle", { serviceId: "local", path: "copy.qzf", name: "copy.qzf" }],
      ["modified", true],
      ["open", [2], "untitled.qzf", "layout"],
      ["handle", { serviceId: "local", path: "untitled.qzf", name: "untitled.qzf" }],
      ["modified", false],
      ["rescue"],
    ]);
  });

  it("tells the user when the file cannot be read, and stops when the reader fails", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    const notices: string[] = [];
    setNoticePresenter((kind, text, options) => void notices.push(`${kind}: ${text}: ${options.detail}`));
    const { log, deps } = recordingDeps(false);
    expect(await createDocumentLoader(deps)({ path: "/gone.qzf" })).toBe(false);
    expect(notices).toEqual(["error: Could not open the plan: /gone.qzf"]);
    expect(await createDocumentLoader(deps)({ name: "x.qzf", dataAsArray: [1] })).toBe(false);
    expect(log).toEqual([["open", [1], "x.qzf", "layout"]]);
  });

  it("names the service by the path's separators", () => {
    expect(fileHandleFor("C:\\p\\a.qzf")).toEqual({ serviceId: "localfs", path: "C:\\p\\a.qzf", name: "a.qzf" });
    expect(fileHandleFor("a.qzf").serviceId).toBe("local");
  });
});
