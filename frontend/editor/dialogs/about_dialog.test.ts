// @vitest-environment happy-dom
// The About dialog: build lines, the storage section by the folders the
// platform has, copy and reveal, and the developer switch by ten logo presses.
import { afterEach, describe, expect, it, vi } from "vitest";
import { onNotice } from "../../platform/notices";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { DEVELOPER_PRESSES, showAboutDialog, type AboutStorage } from "./about_dialog";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const dialog = () => document.querySelector<HTMLElement>(".about-dialog");
const texts = (selector: string) => Array.from(dialog()!.querySelectorAll(selector)).map((e) => e.textContent);

function storage(folders: Record<string, string | null>, reveal = true): AboutStorage & { copied: string[]; revealed: string[] } {
  const out = {
    copied: [] as string[],
    revealed: [] as string[],
    configFolder: async () => folders["settings"] ?? null,
    backupsFolder: async () => folders["backups"] ?? null,
    userFilesFolder: async (collection: string) => folders[collection] ?? null,
    copyText: async (text: string) => void out.copied.push(text),
    ...(reveal ? { revealInFileManager: async (path: string) => void out.revealed.push(path) } : {}),
  };
  return out;
}

function settings(): SettingsRegistry {
  const registry = new SettingsRegistry();
  registry.registerBoolean("devel", undefined, "Development Mode", "Enables developer features", false);
  return registry;
}

async function open(parts: { settings?: SettingsRegistry; storage: AboutStorage; saveSettings?: () => void }) {
  const registry = parts.settings ?? settings();
  const closed = showAboutDialog({ settings: registry, saveSettings: parts.saveSettings ?? (() => undefined), storage: parts.storage });
  await flush();
  return { registry, closed };
}

afterEach(closeAllDialogs);

describe("the About dialog", () => {
  it("shows the build, the date and every storage folder the platform has, with copy and reveal", async () => {
    const folders = storage({
      settings: "/home/u/.config/quarn",
      backups: "/home/u/.local/share/quarn/quarn5-backups",
      modules: "/home/u/.local/share/quarn/user-files/modules",
      vehicles: null,
    });
    await open({ storage: folders });
    expect(document.querySelector(".vukla-dialog-title")!.textContent).toBe("About");
    expect(texts(".about-build")[0]).toMatch(/^Build: /);
    expect(texts(".about-date")[0]).toMatch(/^Date: /);
    expect(texts(".about-storage h3")).toEqual(["Where your files are kept"]);
    expect(texts(".about-storage-row strong")).toEqual(["Settings", "Backups", "Your own modules"]);
    const rows = dialog()!.querySelectorAll(".about-storage-row");
    rows[2]!.querySelector<HTMLButtonElement>(".about-copy-path")!.click();
    rows[0]!.querySelector<HTMLButtonElement>(".about-show-in-folder")!.click();
    rows[1]!.querySelector<HTMLButtonElement>(".about-show-in-folder")!.click();
    await flush();
    expect([folders.copied, folders.revealed]).toEqual([
      ["/home/u/.local/share/quarn/user-files/modules"],
      ["/home/u/.config/quarn", "/home/u/.local/share/quarn/quarn5-backups"],
    ]);
  });

  it.each([
    ["no folders (the browser)", storage({}), 0, 0],
    ["no file manager", storage({ settings: "/c" }, false), 1, 0],
  ])("with %s shows %i rows and %i reveal buttons", async (_name, folders, rows, reveals) => {
    await open({ storage: folders });
    expect(dialog()!.querySelectorAll(".about-storage-row").length).toBe(rows);
    expect(dialog()!.querySelectorAll(".about-show-in-folder").length).toBe(reveals);
    if (rows === 0) expect(dialog()!.querySelector(".about-storage")).toBeNull();
  });

  it("leaves the storage section out and logs when the folders cannot be found", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    await open({ storage: { ...storage({}), configFolder: () => Promise.reject(new Error("no path api")) } });
    expect(dialog()!.querySelector(".about-storage")).toBeNull();
    expect(warn.mock.calls[0]![0]).toBe("Could not resolve storage locations");
    warn.mockRestore();
  });

  it("turns the developer features on after ten logo presses and off by its button", async () => {
    const notices: string[] = [];
    const stop = onNotice((_kind, text) => void notices.push(text));
    let saved = 0;
    const { registry } = await open({ storage: storage({}), saveSettings: () => void saved++ });
    // The window's menus and tools follow the developer flag through the settings listeners.
    const heard: boolean[] = [];
    registry.addListener(() => void heard.push(registry.getBoolean("devel")));
    const logo = dialog()!.querySelector<HTMLButtonElement>(".about-logo-button")!;
    const off = dialog()!.querySelector<HTMLButtonElement>(".about-developer-off")!;
    expect(off.hidden).toBe(true);
    for (let i = 1; i < DEVELOPER_PRESSES; i++) logo.click();
    await flush();
    expect(registry.getBoolean("devel")).toBe(false);
    logo.click();
    await flush();
    expect([registry.getBoolean("devel"), off.hidden, saved]).toEqual([true, false, 1]);
    off.click();
    await flush();
    expect([registry.getBoolean("devel"), off.hidden, saved]).toEqual([false, true, 2]);
    expect(notices).toEqual(["Developer mode enabled", "Developer mode disabled"]);
    expect(heard).toEqual([true, false]);
    // The count starts afresh: nine more presses leave the features off.
    for (let i = 1; i < DEVELOPER_PRESSES; i++) logo.click();
    await flush();
    expect(registry.getBoolean("devel")).toBe(false);
    stop();
  });

  it("tells when the developer setting cannot be stored", async () => {
    const notices: string[] = [];
    const stop = onNotice((_kind, text) => void notices.push(text));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { registry } = await open({ storage: storage({}), saveSettings: () => {
      throw new Error("disk full");
    } });
    const logo = dialog()!.querySelector<HTMLButtonElement>(".about-logo-button")!;
    for (let i = 0; i < DEVELOPER_PRESSES; i++) logo.click();
    await flush();
    expect([notices, registry.getBoolean("devel")]).toEqual([["Failed to enable developer mode"], false]);
    warn.mockRestore();
    stop();
  });
});
