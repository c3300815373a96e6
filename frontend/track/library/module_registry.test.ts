import { afterEach, describe, expect, it, vi } from "vitest";
import { decodeWindows1252, encodeUtf8 } from "../../document/syntax/encodings";
import { assetFetcher, FakeModuleStorage, RecordingUi } from "../testing/library_fakes";
import { trackRegistry } from "../testing/track_registry";
import { ModuleRegistry } from "./module_registry";
import { moduleFileName } from "./user_modules";

afterEach(() => vi.restoreAllMocks());

const module = (name: string, attributes = "", rails = '<Rail name="s1" kind="straight"/>') =>
  `<Module name="${name}" ${attributes}>${rails}</Module>`;

const CONFIG = JSON.stringify({ moduleConfig: "catalog.json" });

function registryWith(
  catalogue: Record<string, unknown>,
  files: Record<string, string>,
  options: { storage?: FakeModuleStorage; ui?: RecordingUi; planUses?: string[] } = {},
): ModuleRegistry {
  const assets: Record<string, string> = { "/modules/config.json": CONFIG, "/modules/catalog.json": JSON.stringify(catalogue) };
  for (const [file, text] of Object.entries(files)) assets[`/modules/${file}`] = text;
  return new ModuleRegistry(
    {
      fetchAsset: assetFetcher(assets),
      storage: options.storage,
      ui: options.ui ?? new RecordingUi(),
      now: () => 1_700_000_000_000,
      planUsesModule: (name) => options.planUses?.includes(name) ?? false,
    },
    trackRegistry(),
  );
}

describe("loading shipped modules", () => {
  it("loads a catalogue entry given as a bare file name with gauge 16.5 and bedding 30 until the document says otherwise", async () => {
    const registry = registryWith({ Alpha: "alpha.qzf" }, { "alpha.qzf": module("Alpha", 'tracksize="9" bedding="17" scale="160"') });
    await registry.start();
    const record = registry.getModule("Alpha");
    expect([record.state, record.gauge, record.bedding]).toEqual([1, 16.5, 30]);
    await registry.whenLoaded("Alpha");
    expect([record.state, record.gauge, record.bedding, record.info.scale, record.info.file]).toEqual([3, 9, 17, 160, "alpha.qzf"]);
    expect(registry.findRail("Alpha", "s1")?.gauge).toBe(9);
    expect(registry.moduleOrigin("Alpha")).toBe("official");
  });

  it("gives the rails of a module without tracksize and bedding gauge 16.5 and bedding 30, and fixes their names", async () => {
    const registry = registryWith(
      { Beta: { file: "beta.qzf", manufacturer: "Maker", producedFrom: "1990", roadbed: "true" } },
      { "beta.qzf": module("Beta", "", '<Rail name="R 30\u00ef\u00bf\u00bd" kind="curve"/><Rail name="x &amp;lt;1&amp;gt;" kind="straight"/>') },
    );
    await registry.start();
    await registry.whenLoaded("Beta");
    const rail = registry.findRail("Beta", "R 30°")!;
    expect([rail.gauge, rail.bedding]).toEqual([16.5, 30]);
    expect(registry.findRail("Beta", "x <1>")).toBeDefined();
    expect(registry.allModuleInfos().get("Beta")).toMatchObject({ manufacturer: "Maker", producedFrom: 1990, roadbed: true });
  });

  it("waits with requests made before the catalogue, then starts them", async () => {
    const registry = registryWith({ Alpha: "alpha.qzf" }, { "alpha.qzf": module("Alpha") });
    const listener = vi.fn();
    registry.getModule("Alpha", listener);
    expect(registry.getModule("Alpha").state).toBe(0);
    await registry.start();
    await registry.whenLoaded("Alpha");
    expect(listener).toHaveBeenCalledTimes(1);
  });

  it("fails a name that is neither shipped nor stored, and a shipped module that cannot be read, without retrying", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const registry = registryWith({ Gone: "gone.qzf" }, {});
    await registry.start();
    await expect(registry.whenLoaded("Nowhere")).rejects.toThrow("could not load module Nowhere");
    expect(warn).toHaveBeenCalledWith("Trying to load non-existing module Nowhere");
    await expect(registry.whenLoaded("Gone")).rejects.toThrow("could not load module Gone");
    expect(error.mock.calls.some(([text]) => text === "Failed loading Gone")).toBe(true);
    expect(registry.getModule("Gone").state).toBe(2);
  });

  it("logs a catalogue that cannot be read and knows no shipped module", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const registry = new ModuleRegistry({ fetchAsset: assetFetcher({}) }, trackRegistry());
    await registry.start();
    expect(error.mock.calls[0]![0]).toBe("Failed to load module config");
    expect(registry.hasModule("Alpha")).toBe(false);
  });
});

describe("user modules", () => {
  it("uses a stored user module over the shipped one, and goes back to the shipped one when asked", async () => {
    const storage = new FakeModuleStorage();
    storage.files.set("alpha.qzf", encodeUtf8(module("Alpha", "", '<Rail name="mine" kind="straight"/>')));
    const ui = new RecordingUi();
    const registry = registryWith({ Alpha: "alpha.qzf" }, { "alpha.qzf": module("Alpha") }, { storage, ui });
    await registry.start();
    await registry.whenLoaded("Alpha");
    expect(registry.findRail("Alpha", "mine")).toBeDefined();
    expect(registry.findRail("Alpha", "s1")).toBeUndefined();
    expect(registry.moduleOrigin("Alpha")).toBe("library");
    const result = await registry.revertUserModule("Alpha");
    expect(result.ok).toBe(true);
    expect(ui.questions[0]!.title).toBe('Use Quarn\'s version of "Alpha"?');
    expect(ui.notices).toEqual([["info", 'Now using Quarn\'s version of "Alpha"']]);
    expect(registry.findRail("Alpha", "s1")).toBeDefined();
    expect(registry.moduleOrigin("Alpha")).toBe("official");
    expect(storage.files.size).toBe(0);
  });

  it("refuses to go back without a shipped twin, and keeps the user's version when the shipped one cannot be read", async () => {
    const storage = new FakeModuleStorage();
    storage.files.set("own.qzf", encodeUtf8(module("Own")));
    storage.files.set("alpha.qzf", encodeUtf8(module("Alpha", "", '<Rail name="mine" kind="straight"/>')));
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const registry = registryWith({ Alpha: "alpha-missing.qzf" }, {}, { storage });
    await registry.start();
    expect((await registry.revertUserModule("Own")).message).toBe("No shipped version to go back to: Own");
    expect((await registry.revertUserModule("Alpha")).message).toBe('Quarn\'s version of "Alpha" could not be loaded — your version is kept');
    expect(registry.findRail("Alpha", "mine")).toBeDefined();
    expect(storage.files.has("alpha.qzf")).toBe(true);
  });

  it("waits for the scan with a user module asked for early, reads two files of the same content once and skips non-modules", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const storage = new FakeModuleStorage();
    storage.files.set("a.qzf", encodeUtf8(module("Twin")));
    storage.files.set("b.qzf", encodeUtf8(module("Twin")));
    storage.files.set("c.qzf", encodeUtf8('<Plan version="5"/>'));
    const registry = registryWith({}, {}, { storage });
    const changes = vi.fn();
    registry.onModulesChanged(changes);
    const record = registry.getModule("Twin");
    const loaded = registry.whenLoaded("Twin");
    await registry.start();
    await expect(loaded).resolves.toBe(record);
    expect(record.state).toBe(3);
    expect(record.changeCounter).toBe(2);
    expect(registry.userEntry("Twin")?.fileName).toBe("b.qzf");
    expect(changes).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith("User module file does not contain a module, ignoring: c.qzf");
  });

  it("saves a module with its stamps in the single-byte form and reports how the stores went", async () => {
    const storage = new FakeModuleStorage();
    const ui = new RecordingUi();
    const registry = registryWith({ Alpha: "alpha.qzf" }, { "alpha.qzf": module("Alpha", 'remarks="Größe"') }, { storage, ui });
    await registry.start();
    await registry.whenLoaded("Alpha");
    const waiting = vi.fn();
    expect(await registry.saveUserModule("Alpha")).toEqual({ ok: true, message: 'Module "Alpha" saved' });
    const text = decodeWindows1252(storage.files.get("Alpha.qzf")!);
    expect(text.startsWith('<Module name="Alpha" remarks="Größe" created="1700000000000" modified="1700000000000" basedOn="alpha.qzf">')).toBe(true);
    expect(registry.moduleOrigin("Alpha")).toBe("library");
    registry.getModule("Alpha", waiting);
    expect(waiting).toHaveBeenCalled();
    storage.failingSides = 1;
    storage.failure = "quota";
    expect((await registry.saveUserModule("Alpha")).message).toBe('Module "Alpha" was not stored everywhere: your server storage is full');
    storage.failingSides = 2;
    storage.failure = "login";
    expect((await registry.saveUserModule("Alpha")).message).toBe(
      'Could not store module "Alpha": you are no longer logged in — use Download Module to keep your changes',
    );
    expect(ui.notices.map(([level]) => level)).toEqual(["info", "warning", "error"]);
  });

  it("says there is no storage at all, and writes UTF-8 when a character has no single-byte form", async () => {
    const ui = new RecordingUi();
    const registry = registryWith({}, {}, { ui });
    await registry.start();
    registry.installSessionModule({ _type: "Module", name: "Ω" });
    expect((await registry.saveUserModule("Ω")).message).toBe('Could not store module "Ω": no module storage is available — use Download Module to keep your changes');
    const storage = new FakeModuleStorage();
    const stored = registryWith({}, {}, { storage });
    await stored.start();
    stored.installSessionModule({ _type: "Module", name: "Ω" });
    await stored.saveUserModule("Ω");
    const bytes = storage.files.get("_.qzf")!;
    expect(new TextDecoder().decode(bytes).startsWith('<?xml version="1.0" encoding="UTF-8"?>\n<Module name="Ω"')).toBe(true);
  });

  it("removes a module from the library, keeping it as a plan module while the plan uses it", async () => {
    const storage = new FakeModuleStorage();
    storage.files.set("used.qzf", encodeUtf8(module("Used")));
    storage.files.set("unused.qzf", encodeUtf8(module("Unused")));
    const ui = new RecordingUi();
    const registry = registryWith({}, {}, { storage, ui, planUses: ["Used"] });
    await registry.start();
    expect((await registry.removeUserModule("Used")).message).toBe('"Used" was removed from your library');
    expect(registry.moduleOrigin("Used")).toBe("plan");
    expect(registry.findRail("Used", "s1")).toBeDefined();
    await registry.removeUserModule("Unused");
    expect(registry.hasModule("Unused")).toBe(false);
    expect(registry.record("Unused")).toBeUndefined();
    expect(ui.questions.map((q) => q.button)).toEqual(["Remove", "Remove"]);
    ui.answer = false;
    storage.files.set("again.qzf", encodeUtf8(module("Again")));
    await registry.scanUserModules();
    expect((await registry.removeUserModule("Again")).ok).toBe(false);
    expect(storage.files.has("again.qzf")).toBe(true);
  });

  it("restores an earlier version from the trash as the current version", async () => {
    const storage = new FakeModuleStorage();
    storage.files.set("Alpha.qzf", encodeUtf8(module("Alpha", "", '<Rail name="old" kind="straight"/>')));
    const registry = registryWith({}, {}, { storage });
    await registry.start();
    registry.record("Alpha")!.rails.clear();
    await registry.saveUserModule("Alpha");
    expect(registry.findRail("Alpha", "old")).toBeUndefined();
    const { versions } = await registry.listEarlierVersions("Alpha");
    expect(versions).toHaveLength(1);
    expect((await registry.restoreEarlierVersion("Alpha", versions[0]!.id)).ok).toBe(true);
    expect(registry.findRail("Alpha", "old")).toBeDefined();
    expect((await registry.restoreEarlierVersion("Alpha", "gone")).message).toBe("Earlier version no longer available: Alpha");
  });

  it("takes plan modules unless the library has the module", async () => {
    const storage = new FakeModuleStorage();
    storage.files.set("mine.qzf", encodeUtf8(module("Mine")));
    const registry = registryWith({}, {}, { storage });
    await registry.start();
    expect(registry.installPlanModule({ _type: "Module", name: "Mine" })).toBeUndefined();
    expect(registry.installPlanModule({ _type: "Module", name: "Carried" })?.state).toBe(3);
    expect(registry.moduleOrigin("Carried")).toBe("plan");
  });
});

describe("module file names", () => {
  it("are made safe and unique", () => {
    expect(moduleFileName("Big/Track: H0", new Set())).toBe("Big_Track_ H0.qzf");
    expect(moduleFileName("A", new Set(["A.qzf", "A (2).qzf"]))).toBe("A (3).qzf");
  });
});
