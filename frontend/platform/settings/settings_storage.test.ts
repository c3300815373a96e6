// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PlatformBridge } from "../platform_bridge";
import { FakeShell, installFakeHost } from "../testing/fake_host";
import { registerGeneralSettings, registerSettingGroups } from "./general_settings";
import { browserStorageFiles, JsonStore } from "./json_store";
import { RememberedFolders } from "./remembered_folders";
import { SettingsRegistry } from "./settings_registry";
import { followSettingsOfOtherWindows, loadSettings, saveSettings } from "./settings_storage";

let shell: FakeShell;
let restore: () => void = () => {};
const config = () => shell.folders.config;
const text = (name: string) => new TextDecoder().decode(shell.files.files.get(`${config()}/${name}`));

beforeEach(() => {
  shell = new FakeShell();
  restore = installFakeHost(shell.page("main"));
  vi.spyOn(console, "log").mockImplementation(() => {});
});
afterEach(() => {
  restore();
  vi.restoreAllMocks();
});

function registry(): SettingsRegistry {
  const r = new SettingsRegistry();
  registerSettingGroups(r);
  registerGeneralSettings(r, { languages: [{ id: "de", title: "Deutsch" }, { id: "en", title: "English" }] });
  r.registerBoolean("showGrid", "appearance", "Show grid", "", false);
  return r;
}

async function bridge(): Promise<PlatformBridge> {
  const b = new PlatformBridge();
  await b.initialize();
  return b;
}

describe("loading", () => {
  it("merges the site store, then the app store over it, tells the listeners and ends unmodified", async () => {
    shell.files.addFile(`${config()}/site_settings.json`, '{"theme": "dark", "showGrid": false, "language": "en"}');
    shell.files.addFile(`${config()}/settings.json`, '{"showGrid": true}');
    const r = registry();
    let told = 0;
    r.addListener(() => told++);
    r.setBoolean("optimizeForTouch", true);
    await loadSettings(r, new JsonStore());
    expect([r.getSingleSelect("theme"), r.getBoolean("showGrid"), r.getSingleSelect("language"), r.getBoolean("optimizeForTouch")]).toEqual(["dark", true, "en", false]);
    expect([told, r.isModified()]).toEqual([1, false]);
  });

  it("sets an unreadable settings file aside with a warning and goes on with the defaults", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    shell.files.addFile(`${config()}/settings.json`, '{"showGrid": tr');
    shell.files.addFile(`${config()}/site_settings.json`, '{"theme": "light"}');
    const r = registry();
    await loadSettings(r, new JsonStore(), () => 1700000000000);
    expect([r.getBoolean("showGrid"), r.getSingleSelect("theme")]).toEqual([false, "light"]);
    expect(text("settings.json.unreadable-1700000000000")).toBe('{"showGrid": tr');
    expect(shell.files.files.has(`${config()}/settings.json`)).toBe(false);
    expect(warn.mock.calls.map((call) => call[0])).toContain(
      "The settings file settings.json could not be read and was set aside as settings.json.unreadable-1700000000000; its settings start from their defaults:",
    );
  });

  it("hands on a store that cannot be read, naming the file", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.files.addFile(`${config()}/site_settings.json`, "{}");
    shell.failOperation("fs.readTextFile", "disk on fire");
    await expect(loadSettings(registry(), new JsonStore())).rejects.toBe("disk on fire");
    expect(error).toHaveBeenCalledWith("Error loading JSON file site_settings.json:", "disk on fire");
  });
});

describe("saving", () => {
  it("writes each scope to its store, drops unknown keys and tells the other windows", async () => {
    const r = registry();
    const b = await bridge();
    r.merge({ theme: "dark", showGrid: true, removedLongAgo: 4 });
    await saveSettings(r, new JsonStore(), b);
    expect(JSON.parse(text("site_settings.json"))).toEqual({ theme: "dark" });
    expect(JSON.parse(text("settings.json"))).toEqual({ showGrid: true });
    expect(shell.eventsNamed("platform-settings-changed").map((e) => e.payload)).toEqual([{ from: "main" }]);
    expect(r.isModified()).toBe(false);
  });

  it("writes nothing when nothing changed", async () => {
    const log = vi.spyOn(console, "log");
    const r = registry();
    r.markUnmodified();
    await saveSettings(r, new JsonStore(), await bridge());
    expect(log).toHaveBeenCalledWith("Settings not modified, not saving.");
    expect(shell.files.files.has(`${config()}/settings.json`)).toBe(false);
  });

  it("creates the configuration folder when it is missing", async () => {
    shell.files.folders.delete(config());
    const r = registry();
    r.setBoolean("showGrid", true);
    await saveSettings(r, new JsonStore(), await bridge());
    expect(JSON.parse(text("settings.json"))).toEqual({ showGrid: true });
  });

  it("logs and hands on a failing write", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    shell.failOperation("fs.writeTextFile", "read-only");
    const r = registry();
    r.setBoolean("showGrid", true);
    await expect(saveSettings(r, new JsonStore(), await bridge())).rejects.toBe("read-only");
    expect(error).toHaveBeenCalledWith("Error storing JSON file site_settings.json:", "read-only");
    expect(r.isModified()).toBe(true);
  });
});

describe("other windows and browsers", () => {
  it("reloads when another window saved, without announcing again", async () => {
    const r = registry();
    const b = await bridge();
    followSettingsOfOtherWindows(r, new JsonStore(), b);
    shell.files.addFile(`${config()}/settings.json`, '{"showGrid": true}');
    shell.emitFromShell("platform-settings-changed", { from: "tab-2" });
    await vi.waitFor(() => expect(r.getBoolean("showGrid")).toBe(true));
    expect(shell.eventsNamed("platform-settings-changed").filter((e) => e.from === "main")).toEqual([]);
  });

  it("keep the stores in local storage without the desktop host", async () => {
    const store = new JsonStore(browserStorageFiles(localStorage));
    await store.write("lastFolders", '{"qzf": "/x/"}', true);
    expect([localStorage.getItem("quarn5/site_lastFolders.json"), await store.read("missing")]).toEqual(['{"qzf": "/x/"}', null]);
  });
});

describe("remembered folders", () => {
  it("remember the folder of a chosen file and answer it while it exists", async () => {
    const folders = new RememberedFolders(new JsonStore());
    await folders.remember("qzf", `${shell.folders.documents}/plans/yard.qzf`);
    expect(await folders.lookup("qzf")).toBeNull();
    shell.files.addFolder(`${shell.folders.documents}/plans`);
    expect([await folders.lookup("qzf"), await folders.lookup("dxf")]).toEqual([`${shell.folders.documents}/plans/`, null]);
    expect(JSON.parse(text("site_lastFolders.json"))).toEqual({ qzf: `${shell.folders.documents}/plans/` });
  });

  it("log and give none when the store cannot be read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    shell.files.addFile(`${config()}/site_lastFolders.json`, "[");
    expect(await new RememberedFolders(new JsonStore()).lookup("qzf")).toBeNull();
    expect(warn.mock.calls[0]![0]).toBe("Could not read the remembered folders");
  });
});
