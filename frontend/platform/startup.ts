// Page start-up: the start sequence of one page instance, in its fixed order.
// Each step finishes before the next unless marked "not awaited". Steps whose
// parts are not built into this page are the members of StartupHooks and
// PageApplication; the sequence runs them when they are there.
import { reportError } from "./core/report_error";
import { CLOSE_UNSAVED_MESSAGE, guardClose } from "./close_guard";
import { createDocumentLoader, type DocumentLoader } from "./document_loader";
import { tr } from "./i18n/page_translator";
import { parseHashParams } from "./hash_params";
import { preparePage } from "./page_preparation";
import { hostInterface } from "./host_interface";
import { invokeCommand } from "./invoke";
import { installMenuClickHook, listenForMenuClicks, type MenuClickTarget } from "./menu_clicks";
import { notify } from "./notices";
import { listenForFileOpen } from "./open_files";
import { closeWhenTabLoadFails } from "./failed_tab";
import { installTabPayloadReception } from "./payload_reception";
import { drainPendingOpenFiles } from "./pending_files";
import { installPlatformBridge } from "./platform_bridge";
import { resolveServerAddress } from "./server_address";
import { showStartupBanner } from "./startup_banner";
import type { PageApplication, StartupHooks } from "./startup_hooks";
import { installStateProbe, setStateSource } from "./state_probe";
import { linkWindowTitle } from "./window_title";
import { currentWindowLabel, hasLoadFromParentFlag, isMainInstance, TAB_LABEL_PREFIX } from "./window_role";

export type { PageApplication, StartupHooks } from "./startup_hooks";

const CATALOG_WAIT_MS = 4000;
const MENU_REFRESH_EVENTS = ["focusin", "selectionchange", "keyup", "pointerup"] as const;

declare global {
  interface Window {
    /** Debug handles of the application object. */
    quarn?: PageApplication;
    r?: PageApplication;
  }
}

function suppressContextMenu(): void {
  document.addEventListener("contextmenu", (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const editable = target?.closest('input, textarea, [contenteditable="true"], [contenteditable=""]');
    if (!editable) event.preventDefault();
  });
}

function waitAtMost(ready: Promise<void>, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      console.log("Module catalog was not ready before timeout; continuing startup.");
      resolve();
    }, ms);
    ready.then(
      () => {
        clearTimeout(timer);
        resolve();
      },
      (error) => {
        clearTimeout(timer);
        console.warn("The module catalog failed to load:", error);
        resolve();
      },
    );
  });
}

function documentLoaderOf(app: PageApplication): DocumentLoader {
  if (app.documentLoader) return createDocumentLoader(app.documentLoader);
  return async (payload) => {
    console.warn("This page has no plan editor to open the plan in:", payload);
    return false;
  };
}

/** The menu tree of the page global `__appMenuEntries`, when the application names none. */
const globalMenuTarget: MenuClickTarget = { entries: () => window.__appMenuEntries };

async function runStartSequence(hooks: StartupHooks, startHash: string): Promise<void> {
  let finished = false;
  let app: PageApplication = {};
  const fromParent = hasLoadFromParentFlag(startHash);
  /** A window opened for one plan: it closes again when that plan cannot be opened. */
  const tabWindow = fromParent || (currentWindowLabel() ?? "").startsWith(TAB_LABEL_PREFIX);
  const mainInstance = isMainInstance(startHash);
  const hasInvoke = typeof hostInterface()?.core?.invoke === "function";

  // 1. The platform bridge and the window-title link.
  console.log("quarn5: starting page");
  await installPlatformBridge().initialize();
  hooks.installBridgeServices?.();
  linkWindowTitle();

  // 2. The automation port (not awaited); this shell always answers null, which starts nothing.
  void invokeCommand("ux_bridge_port", undefined, null);

  // 3. The native mesh transport.
  if (hasInvoke) hooks.installNativeMeshTransport?.();

  // 4. The web-service base address and clients.
  const serverAddress = await resolveServerAddress();
  hooks.createServerClients?.(serverAddress);
  hooks.onSessionStateChange?.(() => {
    app.buildMenus?.();
    if (finished) app.refreshPrivacyLink?.();
  });

  // 5. The translator.
  try {
    await hooks.createTranslator?.();
  } catch (error) {
    console.warn("Translator initialization failed, continuing without translations:", error);
  }

  // 6. Element types.
  if (hooks.registerElementTypes) {
    console.log("quarn5: registerQuarnElements");
    hooks.registerElementTypes();
  }

  // 7. and 8. The general settings and the stored values.
  hooks.registerGeneralSettings?.();
  await hooks.loadSettings?.();

  // 9. The language.
  try {
    await hooks.applyLanguage?.();
  } catch (error) {
    console.warn("Failed to apply the configured language:", error);
  }

  // 10. The update check, main instance only (not awaited).
  if (mainInstance) hooks.startUpdateCheck?.().catch((error) => console.warn("Update check failed:", error));

  // 11. The web-service session.
  await hooks.restoreSession?.();

  // 12. The application frame and editor; the start overlay goes.
  app = (await hooks.buildApplication?.()) ?? {};
  document.getElementById("loader")?.remove();
  window.quarn = app;
  window.r = app;
  if (app.stateSource) setStateSource(app.stateSource);
  app.markUnmodified?.();

  // 13. No browser context menu outside text fields.
  suppressContextMenu();

  // 14. The track-system catalogue, at most 4 s.
  if (app.trackCatalogReady) await waitAtMost(app.trackCatalogReady(), CATALOG_WAIT_MS);

  // 15. Tab payloads.
  const loader = documentLoaderOf(app);
  const reception = installTabPayloadReception(loader);
  if (tabWindow) void closeWhenTabLoadFails(reception);

  // 16. The drawing editor and its file actions.
  app.createDrawingEditor?.();

  // 17. Drops, "file-open", full-screen changes.
  app.installImportDropTarget?.();
  await listenForFileOpen(app.importTarget);
  document.addEventListener("fullscreenchange", () => app.resize?.());
  app.resize?.();

  // 18. Files queued before the page was ready (not awaited until step 21).
  const drained = drainPendingOpenFiles(fromParent ? undefined : loader, app.importTarget);

  // 19. Menus and menu clicks.
  console.log("calling make left menu");
  app.buildMenus?.();
  await listenForMenuClicks(app.menuTarget ?? globalMenuTarget);
  installMenuClickHook(app.menuTarget?.toggleChecked);
  await app.installNativeMenu?.();
  app.loadObjectLibraries?.();

  // 20. A server plan named in the address.
  let loaded = false;
  const serverPlan = parseHashParams(startHash).get("load")?.[0];
  if (serverPlan !== undefined) {
    if (app.isLoggedIn?.()) loaded = (await app.openServerPlan?.(serverPlan)) ?? false;
    else notify("warning", "Not logged in", { key: "menu/file-load-from-server-not-logged-in" });
  }

  // 21. Backups and the edit journal.
  loaded = loaded || (await drained);
  app.startBackups?.();
  if (mainInstance && !loaded && !(app.hasDocumentHandle?.() ?? false) && !fromParent) app.offerBackupRecovery?.();

  // 22. Settings listeners, shape libraries, the close guard, the menus again.
  await app.completeSettings?.();
  await guardClose(() => app.isModified?.() ?? false, tr("loader/close-unsaved-message", CLOSE_UNSAVED_MESSAGE));
  app.buildMenus?.();
  await app.installNativeMenu?.();

  // 23. Native menu states follow the page.
  const refresh = app.refreshMenuStates;
  if (refresh) {
    app.onStateChange?.(() => refresh.call(app));
    for (const name of MENU_REFRESH_EVENTS) document.addEventListener(name, () => refresh.call(app), { capture: true });
  }

  // 24. Done.
  finished = true;
  app.refreshPrivacyLink?.();
}

/** Starts this page instance: the start sequence of an application window (the print window has a bundle of its own). */
export async function startPage(hooks: StartupHooks = {}): Promise<void> {
  preparePage();
  installStateProbe();
  try {
    await runStartSequence(hooks, location.hash);
    document.body.classList.add("quarn-ready");
  } catch (error) {
    reportError("startup", error);
    showStartupBanner(error);
  }
}
