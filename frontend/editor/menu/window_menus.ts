// The menus of one application window: the main menu tree built from the
// frame's keyboard manager and the window's own actions, the in-page menu
// bar, the native application menu with its theme listener, the state refresh
// and the menu-click target. The start sequence calls these through its hooks.
import { hostInterface, type HostTheme } from "../../platform/host_interface";
import { quitApplication } from "../../platform/shell_commands";
import type { MenuClickTarget } from "../../platform/menu_clicks";
import { exitEntry, NativeMenu, shapeMenuTree, type NativeMenuSystem } from "../../platform/native_menu";
import { SEPARATOR } from "../../platform/ui/menu_tree";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { acceleratorOf } from "../commands/shortcut_keys";
import type { ApplicationFrame } from "../frame/application_frame";
import { buildMainMenu, type MainMenuEntry, type MenuAction, type MenuActionId } from "./main_menu";
import { MenuBar } from "./menu_bar";

export interface WindowMenuParts {
  frame: ApplicationFrame;
  settings: SettingsRegistry;
  system: NativeMenuSystem;
  saveSettings(): void;
  actions: Partial<Record<MenuActionId, MenuAction>>;
  /** When the window's own actions are enabled. */
  enabled?: Partial<Record<MenuActionId, () => boolean>>;
  /** Whether the user is logged in to the web service. */
  loggedIn?: () => boolean;
  /** The web-service entries of the file menu, read at every build (they follow the session state). */
  serverEntries?: () => MainMenuEntry[];
}

export interface WindowMenus {
  readonly bar: MenuBar;
  readonly native: NativeMenu;
  buildMenus(): void;
  /** Builds the menus again, the native one too once it is installed (new texts, developer entries). */
  rebuildMenus(): void;
  menuTarget: MenuClickTarget;
  installNativeMenu(): Promise<void>;
  refreshMenuStates(): void;
  onStateChange(listener: () => void): void;
}

function closeThisWindow(): void {
  const own = hostInterface()?.window;
  if (typeof own?.close === "function") void own.close().catch((error: unknown) => console.warn("Could not close the window:", error));
  else window.close();
}

/**
 * The tree of the page's own menu bar: the main menu, and on Windows and Linux
 * "Exit" at the end of File when the host can close this window (the page's
 * bar takes no ctrl+q of its own, so the entry shows no shortcut).
 */
export function pageBarTree(tree: readonly MainMenuEntry[], system: NativeMenuSystem, canCloseWindow: boolean, exitWindow: () => void): MainMenuEntry[] {
  if (system === "macos" || !canCloseWindow) return [...tree];
  return tree.map((menu) =>
    menu.id === "file" && menu.children !== undefined
      ? { ...menu, children: [...menu.children, { id: "file-separator-exit", title: SEPARATOR }, exitEntry(undefined, exitWindow)] }
      : menu,
  );
}

export function createWindowMenus(parts: WindowMenuParts): WindowMenus {
  const { frame, settings } = parts;
  const bar = new MenuBar();
  const host = hostInterface();
  const native = new NativeMenu({
    menus: host?.menu,
    system: parts.system,
    theme: () => host?.window.theme?.() ?? Promise.resolve<HostTheme>("light"),
    acceleratorOf,
  });
  let tree: MainMenuEntry[] = [];
  let shaped: MainMenuEntry[] = [];
  let themeFollowed = false;
  // The developer flag the menus were last built with (null before the first build).
  let builtDeveloper: boolean | null = null;
  let nativeInstalled = false;

  const shape = () =>
    shapeMenuTree(tree, {
      system: parts.system,
      loggedIn: parts.loggedIn?.() ?? false,
      exitWindow: closeThisWindow,
      quitApp: () => void quitApplication(),
    });

  const menus: WindowMenus = {
    bar,
    native,
    buildMenus() {
      builtDeveloper = settings.getBoolean("devel");
      tree = buildMainMenu({
        editor: frame.editor,
        keyboard: frame.keyboard,
        settings,
        saveSettings: parts.saveSettings,
        developer: () => settings.getBoolean("devel"),
        actions: parts.actions,
        ...(parts.enabled === undefined ? {} : { enabled: parts.enabled }),
        ...(parts.serverEntries === undefined ? {} : { extraFileEntries: parts.serverEntries() }),
      });
      shaped = shape();
      window.__appMenuEntries = shaped;
      bar.setTree(pageBarTree(tree, parts.system, typeof host?.window.close === "function", closeThisWindow));
    },
    rebuildMenus() {
      menus.buildMenus();
      if (nativeInstalled) void menus.installNativeMenu();
    },
    menuTarget: {
      entries: () => shaped,
      toggleChecked: (entry) => native.toggleChecked(entry),
    },
    async installNativeMenu() {
      shaped = shape();
      window.__appMenuEntries = shaped;
      nativeInstalled = true;
      // The window's own menu bar takes over from the in-page one.
      try {
        if (await native.build(shaped)) bar.element.hidden = true;
      } catch (error) {
        console.warn("[Menu] the native menu could not be built; the menu bar of the page stays:", error);
      }
      if (!themeFollowed && typeof host?.window.onThemeChanged === "function") {
        themeFollowed = true;
        await host.window.onThemeChanged(() => void native.rebuild());
      }
    },
    refreshMenuStates() {
      native.refresh();
    },
    onStateChange(listener) {
      frame.editor.selectionChangeListeners.add(() => listener());
      frame.editor.model.onChange(() => listener());
      settings.addListener(listener);
    },
  };
  // Developer entries come and go with the developer features (About's switch, a reset or import of the settings) without a restart.
  settings.addListener(() => {
    if (builtDeveloper === null || settings.getBoolean("devel") === builtDeveloper) return;
    menus.rebuildMenus();
  });
  return menus;
}
