// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createDocumentLoader, type PlanFormat } from "../document_loader";
import { setNoticePresenter } from "../notices";
import { platformBridge } from "../platform_bridge";
import { SettingsRegistry } from "../settings/settings_registry";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { closeTopDialog, openDialogCount } from "../ui/dialog";
import { DocumentFiles, LOAD_IN_NEW_TAB_SETTING, registerLoadInNewTabSetting, type WindowDocument } from "./document_files";
import { DocumentSession, type SessionBackups } from "./document_session";
import { completedPlanName, handleFromPath, newDisplayName, transientHandle } from "./file_handle";
import { SessionStatus } from "./status_elements";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 30; i++) await Promise.resolve();
};
const encode = (text: string) => new TextEncoder().encode(text);
const decode = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const NOW = new Date(2026, 4, 4, 14, 3);

/** A plan that is just a text, with a version counted up by every edit. */
class TextPlan implements WindowDocument {
  text = "";
  version = 0;
  savedVersion = 0;
  loads: { name: string; format: PlanFormat }[] = [];
  resets = 0;
  failLoad: string | null = null;
  /** Fails the reading once the window was emptied. */
  failReadIn: string | null = null;

  edit(text: string): void {
    this.text = text;
    this.version++;
  }
  serialize(): Uint8Array {
    return encode(this.text);
  }
  async prepare(bytes: Uint8Array, name: string, format: PlanFormat): Promise<() => Promise<void>> {
    if (this.failLoad !== null) throw new Error(this.failLoad);
    return async () => {
      if (this.failReadIn !== null) throw new Error(this.failReadIn);
      this.loads.push({ name, format });
      this.text = decode(bytes);
    };
  }
  keep(): () => Promise<void> {
    const text = this.text;
    return async () => {
      this.text = text;
    };
  }
  reset(): void {
    this.resets++;
    this.text = "";
    this.version++;
    this.savedVersion = this.version;
  }
}

interface Window {
  shell: FakeShell;
  plan: TextPlan;
  session: DocumentSession;
  files: DocumentFiles;
  settings: SettingsRegistry;
  notices: string[];
  backups: string[];
}

let restore = () => {};

function openWindow(): Window {
  const shell = new FakeShell();
  // A test may open a second window: each host is taken away again, the last first, so none stays for later files.
  const undo = installFakeHost(shell.page("main"));
  const earlier = restore;
  restore = () => {
    undo();
    earlier();
  };
  const plan = new TextPlan();
  const backups: string[] = [];
  const backupLink: SessionBackups = {
    setCurrentReference: (reference) => backups.push(`reference ${reference.serviceId} ${reference.name}`),
    noteChange: () => backups.push("change"),
    markStored: () => backups.push("stored"),
  };
  const session = new DocumentSession({
    modifiedSource: { isModified: () => plan.version !== plan.savedVersion, markUnmodified: () => (plan.savedVersion = plan.version) },
    contentVersion: () => plan.version,
    backups: backupLink,
    canRename: (handle) => handle?.serviceId !== "localfs" || platformBridge().capabilities().renameLocalFiles,
    now: () => NOW,
  });
  const settings = new SettingsRegistry();
  registerLoadInNewTabSetting(settings);
  const files = new DocumentFiles({ session, document: plan, settings });
  const notices: string[] = [];
  setNoticePresenter((kind, text, options) => void notices.push(options.detail === undefined ? `${kind}: ${text}` : `${kind}: ${text}: ${options.detail}`));
  return { shell, plan, session, files, settings, notices, backups };
}

async function openFromDisk(w: Window, path: string, text: string): Promise<void> {
  w.shell.files.addFile(path, text);
  w.shell.dialogAnswers.open.push(path);
  await w.files.openPlan();
}

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
});
afterEach(async () => {
  await closeAllDialogs();
  restore();
  restore = () => {};
  setNoticePresenter(null);
  vi.restoreAllMocks();
});

describe("file handles", () => {
  it("name new documents and tell local files from names", () => {
    expect(newDisplayName(NOW)).toBe("2026-05-04 14:03 unnamed.qzf");
    expect(handleFromPath("/home/user/plans/yard.qzf")).toEqual({ serviceId: "localfs", path: "/home/user/plans/yard.qzf", name: "yard.qzf" });
    expect(handleFromPath("C:\\plans\\yard.qln")).toMatchObject({ serviceId: "localfs", name: "yard.qln" });
    expect(handleFromPath("yard.qzf")).toEqual({ serviceId: "local", path: "yard.qzf", name: "yard.qzf" });
    expect(transientHandle("x.qzf", 1700000000000, () => 0.5)).toEqual({ serviceId: "transient", path: "quarn5/1700000000000-i/x.qzf", name: "x.qzf" });
    expect(["b", " b.QZF ", "b.qzf.bak"].map(completedPlanName)).toEqual(["b.qzf", "b.QZF", "b.qzf.bak.qzf"]);
  });
});

describe("the document session", () => {
  it("titles a new window with the date, the time and unnamed.qzf, and follows the handle", () => {
    const w = openWindow();
    expect(document.title).toBe("Quarn - 2026-05-04 14:03 unnamed.qzf");
    expect(w.session.handle).toBeNull();
    expect(w.session.currentReference.serviceId).toBe("transient");
    w.session.setHandle(handleFromPath("/p/yard.qzf"));
    expect(document.title).toBe("Quarn - yard.qzf");
    expect(w.session.currentReference.path).toBe("/p/yard.qzf");
    w.session.setHandle({ serviceId: "transient", path: "quarn5/1-a/draft.qzf", name: "draft.qzf" });
    expect(w.session.handle).toBeNull();
    expect(w.session.nameShown).toBe("draft.qzf");
    expect(w.backups.filter((b) => b.startsWith("reference"))).toEqual([
      "reference transient 2026-05-04 14:03 unnamed.qzf",
      "reference localfs yard.qzf",
      "reference transient draft.qzf",
    ]);
  });

  it("marks modified and saved, with the plan model as the outer modified source", () => {
    const w = openWindow();
    w.plan.edit("a");
    expect(w.session.isModified).toBe(true);
    w.session.markSaved(w.plan.version);
    expect(w.session.isModified).toBe(false);
    expect(w.session.lastSaveTime).toBe(NOW.getTime());
    expect(w.backups.at(-1)).toBe("stored");
    w.session.markModified();
    expect(w.backups.at(-1)).toBe("change");
  });

  it("shows the name, the saved state and a renamable file name in the status elements", async () => {
    const w = openWindow();
    const status = new SessionStatus(w.session, w.settings, () => void w.files.rename());
    document.body.replaceChildren(status.element());
    expect(status.fileName.element().textContent).toBe("2026-05-04 14:03 unnamed.qzf");
    expect(status.fileName.element().classList.contains("renamable")).toBe(true);
    expect(status.savedState.element().className).toBe("text-label status-saved-state saved");
    w.plan.edit("a");
    w.session.markModified();
    expect(status.savedState.element().textContent).toBe("Unsaved changes");
    expect(status.savedState.element().classList.contains("modified")).toBe(true);
    vi.useFakeTimers();
    status.backup.flash();
    vi.advanceTimersByTime(1500);
    status.backup.flash();
    vi.advanceTimersByTime(1999);
    expect(status.backup.element().classList.contains("active")).toBe(true);
    vi.advanceTimersByTime(1);
    expect(status.backup.element().classList.contains("active")).toBe(false);
    vi.useRealTimers();
    expect(status.releaseTag.element().style.display).toBe("none");
  });
});

describe("opening plans", () => {
  it("replaces an unmodified plan without a question and takes the file as handle", async () => {
    const w = openWindow();
    await openFromDisk(w, "/home/user/plans/yard.qzf", "<Plan/>");
    expect(openDialogCount()).toBe(0);
    expect(w.plan.text).toBe("<Plan/>");
    expect(w.plan.loads).toEqual([{ name: "yard.qzf", format: "layout" }]);
    expect(w.session.handle).toEqual({ serviceId: "localfs", path: "/home/user/plans/yard.qzf", name: "yard.qzf" });
    expect(w.session.isModified).toBe(false);
    expect(document.title).toBe("Quarn - yard.qzf");
    const call = w.shell.dialogCalls.find((c) => c.kind === "open")!;
    expect(call.options).toMatchObject({ multiple: false, filters: [{ name: "Quarn files", extensions: ["qzf", "qln"] }] });
  });

  it.each([
    ["Load here", "NO", "here"],
    ["Open in new tab", "OK", "new window"],
    ["Cancel", "CLOSE", "nowhere"],
  ])("asks about a modified plan; %s loads it %s", async (_, result, where) => {
    const w = openWindow();
    w.plan.edit("my work");
    const opening = openFromDisk(w, "/p/next.qzf", "next");
    await flush();
    expect(openDialogCount()).toBe(1);
    const modal = document.querySelector(".vukla-modal")!;
    expect(modal.querySelector(".vukla-dialog-title")!.textContent).toBe("Open in new tab?");
    expect(Array.from(modal.querySelectorAll(".vukla-close-button"), (b) => b.textContent)).toEqual(["Cancel", "Load here", "Open in new tab"]);
    modal.querySelector<HTMLElement>(`[data-result="${result}"]`)!.click();
    await opening;
    const newTabs = w.shell.commandsCalled("open_new_tab_with_payload");
    expect(w.plan.text).toBe(where === "here" ? "next" : "my work");
    expect(newTabs.map((c) => (c.args as { payload: unknown }).payload)).toEqual(where === "new window" ? [{ name: "next.qzf", path: "/p/next.qzf" }] : []);
  });

  it.each([
    ["always", false, true],
    ["if-modified", false, false],
    ["if-modified", true, true],
    ["nonsense", false, false],
  ])("with %s and a plan modified: %s, a new window: %s", async (behavior, modified, newWindow) => {
    const w = openWindow();
    w.settings.merge({ [LOAD_IN_NEW_TAB_SETTING]: behavior });
    if (modified) w.plan.edit("work");
    await openFromDisk(w, "/p/next.qzf", "next");
    expect(w.shell.commandsCalled("open_new_tab_with_payload")).toHaveLength(newWindow ? 1 : 0);
    expect(openDialogCount()).toBe(0);
  });

  it.each([
    ["cannot be read", "failLoad", 0],
    ["fails halfway through the reading", "failReadIn", 2],
  ] as const)("a file that %s leaves the plan, its file and its modified flag as they were, and says why", async (_case, failure, resets) => {
    const w = openWindow();
    await openFromDisk(w, "/p/good.qzf", "good");
    w.plan.edit("good, changed");
    const resetsBefore = w.plan.resets;
    w.plan[failure] = "unexpected end of the document";
    const opening = openFromDisk(w, "/p/broken.qzf", "<Plan");
    await flush();
    // Unsaved changes: the user chooses to load here.
    document.querySelector<HTMLElement>('.vukla-modal [data-result="NO"]')!.click();
    await opening;
    expect(w.plan.text).toBe("good, changed");
    expect(w.plan.resets - resetsBefore).toBe(resets);
    expect(w.session.handle).toEqual(handleFromPath("/p/good.qzf"));
    expect(w.session.isModified).toBe(true);
    expect(w.notices).toEqual(["error: Could not open the plan: /p/broken.qzf: unexpected end of the document"]);
    expect(w.files.isLoading).toBe(false);
  });

  it("loads a tab payload through the window's document loader", async () => {
    const w = openWindow();
    const load = createDocumentLoader(w.files.documentLoaderDeps());
    expect(await load({ name: "old.qln", dataAsArray: Array.from(encode("legacy")), unsaved: true })).toBe(true);
    expect(w.plan.loads).toEqual([{ name: "old.qln", format: "legacy" }]);
    expect(w.session.handle).toEqual({ serviceId: "local", path: "old.qln", name: "old.qln" });
    expect(w.session.isModified).toBe(true);
    w.plan.failLoad = "not a plan";
    expect(await load({ name: "x.qzf", dataAsArray: [1] })).toBe(false);
  });
});

describe("saving plans", () => {
  it("writes a plan opened from disk to the same path without a dialog", async () => {
    const w = openWindow();
    await openFromDisk(w, "/home/user/plans/yard.qzf", "v1");
    w.plan.edit("v2");
    expect(await w.files.save()).toBe(true);
    expect(decode(w.shell.files.files.get("/home/user/plans/yard.qzf")!)).toBe("v2");
    expect(w.shell.dialogCalls.filter((c) => c.kind === "save")).toHaveLength(0);
    expect(w.session.isModified).toBe(false);
  });

  it("asks where to save a plan that was never saved, suggesting plan.qzf, and then saves in place", async () => {
    const w = openWindow();
    w.plan.edit("fresh");
    w.shell.files.addFolder("/home/user/plans");
    w.shell.dialogAnswers.save.push("/home/user/plans/fresh.qzf");
    expect(await w.files.save()).toBe(true);
    expect(w.shell.dialogCalls.find((c) => c.kind === "save")!.options).toEqual({ defaultPath: "plan.qzf", filters: [{ name: "all", extensions: ["qzf"] }] });
    expect(document.title).toBe("Quarn - fresh.qzf");
    expect(w.session.handle?.serviceId).toBe("localfs");
    expect(w.notices).toEqual(["info: fresh.qzf 5 bytes written"]);
    w.plan.edit("fresher");
    await w.files.save();
    expect(decode(w.shell.files.files.get("/home/user/plans/fresh.qzf")!)).toBe("fresher");
    expect(w.shell.dialogCalls.filter((c) => c.kind === "save")).toHaveLength(1);
  });

  it("saves as a new name beside the old file, with the extension replaced by qzf", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/old.qln", "legacy");
    expect(w.files.suggestedPath()).toBe("/p/old.qzf");
    w.shell.dialogAnswers.save.push("/p/renamed.qzf");
    await w.files.saveAs();
    expect(w.session.handle).toEqual({ serviceId: "localfs", path: "/p/renamed.qzf", name: "renamed.qzf" });
    expect(decode(w.shell.files.files.get("/p/renamed.qzf")!)).toBe("legacy");
    expect(decode(w.shell.files.files.get("/p/old.qln")!)).toBe("legacy");
  });

  it("changes nothing when the save dialog is cancelled", async () => {
    const w = openWindow();
    w.plan.edit("draft");
    expect(await w.files.saveAs()).toBe(false);
    expect(w.session.isModified).toBe(true);
    expect(w.session.handle).toBeNull();
  });

  it("keeps the plan modified when a change is made while the save runs", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/yard.qzf", "v1");
    w.plan.edit("v2");
    const saving = w.files.save();
    w.plan.edit("v3");
    expect(await saving).toBe(true);
    expect(decode(w.shell.files.files.get("/p/yard.qzf")!)).toBe("v2");
    expect(w.session.isModified).toBe(true);
  });

  it("reports a failing write and stays modified", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/yard.qzf", "v1");
    w.plan.edit("v2");
    w.shell.failOperation("fs.writeFile", "write_file: disk full");
    expect(await w.files.save()).toBe(false);
    expect(w.notices).toEqual(["error: Could not save the file."]);
    expect(w.session.isModified).toBe(true);
    expect(decode(w.shell.files.files.get("/p/yard.qzf")!)).toBe("v1");
  });
});

describe("renaming plans", () => {
  it("refuses a name that exists on disk and keeps the old file", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/a.qzf", "a");
    w.shell.files.addFile("/p/b.qzf", "b");
    expect(await w.files.renameTo("b")).toBe("target_exists");
    expect(w.session.nameShown).toBe("a.qzf");
    expect(w.shell.files.files.has("/p/a.qzf")).toBe(true);
  });

  it("renames on disk from the status bar's prompt and the title follows", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/a.qzf", "a");
    const renaming = w.files.rename();
    const input = document.querySelector<HTMLInputElement>(".vukla-modal input")!;
    expect(input.value).toBe("a");
    expect(document.querySelector(".vukla-dialog-title")!.textContent).toBe("Rename plan");
    input.value = " station ";
    input.dispatchEvent(new Event("input"));
    document.querySelector<HTMLElement>('.vukla-modal [data-result="OK"]')!.click();
    expect(await renaming).toBe("ok");
    expect(w.shell.files.files.has("/p/a.qzf")).toBe(false);
    expect(decode(w.shell.files.files.get("/p/station.qzf")!)).toBe("a");
    expect(document.title).toBe("Quarn - station.qzf");
  });

  it("shows the error toast for an existing name and changes only the name of an unsaved plan", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/a.qzf", "a");
    w.shell.files.addFile("/p/b.qzf", "b");
    const renaming = w.files.rename();
    const input = document.querySelector<HTMLInputElement>(".vukla-modal input")!;
    input.value = "b";
    document.querySelector<HTMLElement>('.vukla-modal [data-result="OK"]')!.click();
    expect(await renaming).toBe("target_exists");
    expect(w.notices).toEqual(["error: A plan of that name already exists here"]);
    const fresh = openWindow();
    expect(await fresh.files.renameTo("yard")).toBe("ok");
    expect(document.title).toBe("Quarn - yard.qzf");
    expect(fresh.session.transientHandle.name).toBe("yard.qzf");
    expect(fresh.session.handle).toBeNull();
  });

  it("reports a failing rename on disk", async () => {
    const w = openWindow();
    await openFromDisk(w, "/p/a.qzf", "a");
    w.shell.failOperation("fs.rename", "rename: permission denied");
    expect(await w.files.renameTo("c")).toBe("failed");
    expect(w.session.nameShown).toBe("a.qzf");
  });

  it("opens a new plan in a new window", async () => {
    const w = openWindow();
    w.files.newPlan();
    await flush();
    expect([...w.shell.windows.values()].map((win) => win.url)).toContain("index.html#new");
  });
});
