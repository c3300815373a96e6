// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { notify, setNoticePresenter } from "./notices";
import { startPage, type PageApplication, type StartupHooks } from "./startup";
import { STARTUP_BANNER_ID } from "./startup_banner";
import { FakeShell, installFakeHost } from "./testing/fake_host";

let restore: () => void = () => {};

beforeEach(() => {
  document.body.className = "";
  document.body.innerHTML = '<div id="loader">Starting</div>';
  history.replaceState(null, "", "/index.html");
  vi.spyOn(console, "log").mockImplementation(() => {});
});

afterEach(() => {
  restore();
  setNoticePresenter(null);
  vi.restoreAllMocks();
});

const flush = async () => {
  for (let i = 0; i < 40; i++) await Promise.resolve();
};

/** Hooks and an application that record every step they are asked for. */
function recordingStart(log: string[], app: PageApplication = {}): StartupHooks {
  const step = (name: string) => () => void log.push(name);
  const application: PageApplication = {
    markUnmodified: step("markUnmodified"),
    trackCatalogReady: async () => void log.push("trackCatalogReady"),
    createDrawingEditor: step("createDrawingEditor"),
    installImportDropTarget: step("installImportDropTarget"),
    resize: step("resize"),
    buildMenus: step("buildMenus"),
    installNativeMenu: async () => void log.push("installNativeMenu"),
    loadObjectLibraries: step("loadObjectLibraries"),
    startBackups: step("startBackups"),
    offerBackupRecovery: step("offerBackupRecovery"),
    completeSettings: async () => void log.push("completeSettings"),
    refreshPrivacyLink: step("refreshPrivacyLink"),
    ...app,
  };
  return {
    installNativeMeshTransport: step("installNativeMeshTransport"),
    createServerClients: (address) => void log.push(`createServerClients ${address}`),
    createTranslator: step("createTranslator"),
    registerElementTypes: step("registerElementTypes"),
    registerGeneralSettings: step("registerGeneralSettings"),
    loadSettings: async () => void log.push("loadSettings"),
    applyLanguage: async () => void log.push("applyLanguage"),
    startUpdateCheck: async () => void log.push("startUpdateCheck"),
    restoreSession: async () => void log.push("restoreSession"),
    buildApplication: () => (log.push("buildApplication"), application),
  };
}

describe("startPage", () => {
  it("starts in a plain browser: ready, host browser, no banner, no loader, the state probe", async () => {
    restore = installFakeHost(undefined);
    await startPage();
    expect(document.body.classList.contains("quarn-ready")).toBe(true);
    expect(document.documentElement.dataset.host).toBe("browser");
    expect(document.getElementById(STARTUP_BANNER_ID)).toBeNull();
    expect(document.getElementById("loader")).toBeNull();
    expect(typeof window.__quarn_state).toBe("function");
  });

  it("runs the steps in their order in the main window of the desktop host", async () => {
    const shell = new FakeShell();
    shell.serverOverride = " http://localhost:9090/quarn ";
    restore = installFakeHost(shell.page("main"));
    const log: string[] = [];
    await startPage(recordingStart(log));
    expect(log).toEqual([
      "installNativeMeshTransport",
      "createServerClients http://localhost:9090/quarn/",
      "createTranslator",
      "registerElementTypes",
      "registerGeneralSettings",
      "loadSettings",
      "applyLanguage",
      "startUpdateCheck",
      "restoreSession",
      "buildApplication",
      "markUnmodified",
      "trackCatalogReady",
      "createDrawingEditor",
      "installImportDropTarget",
      "resize",
      "buildMenus",
      "installNativeMenu",
      "loadObjectLibraries",
      "startBackups",
      "offerBackupRecovery",
      "completeSettings",
      "buildMenus",
      "installNativeMenu",
      "refreshPrivacyLink",
    ]);
    expect(document.documentElement.dataset.host).toBe("desktop");
    expect(document.body.classList.contains("quarn-ready")).toBe(true);
    expect(shell.commandsCalled("ux_bridge_port")).toHaveLength(1);
    expect(shell.frontendReady).toBe(true);
  });

  it("skips the update check and the backup offer outside the main instance", async () => {
    const shell = new FakeShell();
    restore = installFakeHost(shell.page("tab-9"));
    history.replaceState(null, "", "/index.html#loadfromparent");
    const log: string[] = [];
    await startPage(recordingStart(log));
    expect(log).not.toContain("startUpdateCheck");
    expect(log).not.toContain("offerBackupRecovery");
  });

  it("loads the first pending plan here and opens the others in new windows", async () => {
    const shell = new FakeShell();
    shell.files.addFile("/p/a.qzf", "A");
    shell.pendingOpens = ["/p/a.qzf", "/p/b.qzf", "/p/c.qzf"];
    restore = installFakeHost(shell.page("main"));
    const opened: string[] = [];
    const log: string[] = [];
    await startPage(
      recordingStart(log, {
        documentLoader: {
          openPlan: async (_, name) => (opened.push(name), true),
          setFileHandle: () => {},
          setModified: () => {},
        },
      }),
    );
    expect(opened).toEqual(["a.qzf"]);
    expect(shell.commandsCalled("open_new_tab_with_payload").map((c) => (c.args as { payload: { path: string } }).payload.path)).toEqual(["/p/b.qzf", "/p/c.qzf"]);
    expect(log).not.toContain("offerBackupRecovery");
  });

  it("opens every pending plan in a new window in a load-from-parent window", async () => {
    const shell = new FakeShell();
    shell.pendingOpens = ["/p/a.qzf", "/p/b.qzf", "/p/c.qzf"];
    restore = installFakeHost(shell.page("tab-4"));
    history.replaceState(null, "", "/index.html#loadfromparent");
    const openPlan = vi.fn(async () => true);
    await startPage({ buildApplication: () => ({ documentLoader: { openPlan, setFileHandle: () => {}, setModified: () => {} } }) });
    expect(openPlan).not.toHaveBeenCalled();
    expect(shell.commandsCalled("open_new_tab_with_payload")).toHaveLength(3);
  });

  it.each([
    ["cannot be opened: it says why and closes", false, "Could not open the plan: plan.qzf: The file is no plan document", false],
    ["opens: it stays", true, undefined, true],
  ])("a new window whose plan %s", async (_, opens, told, stays) => {
    const shell = new FakeShell();
    shell.tabPayloads.set("tab-3", { name: "plan.qzf", data: [1, 2, 3] });
    restore = installFakeHost(shell.page("tab-3"));
    const openPlan = async () => {
      if (!opens) notify("error", "Could not open the plan", { key: "loader/plan-load-failed", detail: "plan.qzf: The file is no plan document" });
      return opens;
    };
    await startPage({ buildApplication: () => ({ documentLoader: { openPlan, setFileHandle: () => {}, setModified: () => {} } }) });
    await flush();
    expect(document.querySelector(".vukla-dialog .message-text")?.textContent).toBe(told);
    document.querySelector<HTMLButtonElement>(".vukla-dialog [data-result=OK]")?.click();
    await flush();
    expect(shell.windows.has("tab-3")).toBe(stays);
  });

  it("shows one banner and stops when a step fails", async () => {
    restore = installFakeHost(undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const log: string[] = [];
    const hooks = recordingStart(log);
    hooks.loadSettings = async () => {
      throw new Error("settings store unreadable");
    };
    await startPage(hooks);
    expect(document.getElementById(STARTUP_BANNER_ID)!.textContent).toContain("Error: settings store unreadable");
    expect(document.body.classList.contains("quarn-ready")).toBe(false);
    expect(log).not.toContain("applyLanguage");
    expect(error).toHaveBeenCalledWith("[startup]", expect.any(Error));
  });

  it("goes on without translations or language when those fail", async () => {
    restore = installFakeHost(undefined);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const hooks: StartupHooks = {
      createTranslator: () => {
        throw new Error("no i18n");
      },
      applyLanguage: async () => {
        throw new Error("no language");
      },
    };
    await startPage(hooks);
    expect(document.body.classList.contains("quarn-ready")).toBe(true);
    expect(warn).toHaveBeenCalledWith("Translator initialization failed, continuing without translations:", expect.any(Error));
    expect(warn).toHaveBeenCalledWith("Failed to apply the configured language:", expect.any(Error));
  });

  it("warns that a server plan needs a login, and guards closing a modified document", async () => {
    const shell = new FakeShell();
    shell.dialogAnswers.confirm.push(false);
    restore = installFakeHost(shell.page("main"));
    history.replaceState(null, "", "/index.html#load=plans%2Fyard.qzf");
    const notices: string[] = [];
    setNoticePresenter((kind, text) => void notices.push(`${kind}: ${text}`));
    await startPage({ buildApplication: () => ({ isLoggedIn: () => false, isModified: () => true }) });
    expect(notices).toEqual(["warning: Not logged in"]);
    expect(await shell.requestClose("main")).toBe(false);
    await flush();
    expect(shell.eventsNamed("close-cancelled")).toHaveLength(1);
  });
});
