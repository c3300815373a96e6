// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeUtf8 } from "../../document/syntax/encodings";
import { FakeShell, installFakeHost } from "../../platform/testing/fake_host";
import { assetFetcher, RecordingUi } from "../testing/library_fakes";
import { trackRegistry } from "../testing/track_registry";
import { ModuleRegistry } from "./module_registry";
import { moduleVersionOf, SyncedModuleStorage } from "./module_storage";

const CATALOGUE = {
  "/modules/config.json": JSON.stringify({ moduleConfig: "catalog.json" }),
  "/modules/catalog.json": JSON.stringify({ Alpha: "alpha.qzf" }),
  "/modules/alpha.qzf": '<Module name="Alpha"><Rail name="s1" kind="straight"/></Module>',
};

let clock = 1_700_000_000_000;
const registry = (ui = new RecordingUi()) =>
  new ModuleRegistry({ fetchAsset: assetFetcher(CATALOGUE), storage: new SyncedModuleStorage(undefined, () => clock), ui, now: () => clock }, trackRegistry());

describe("the user's module library on the device", () => {
  let shell: FakeShell;
  let restore: () => void = () => {};
  beforeEach(() => {
    shell = new FakeShell();
    restore = installFakeHost(shell.page("main"));
  });
  afterEach(() => {
    restore();
    vi.restoreAllMocks();
  });

  it("keeps a saved module for the next start, where the scan reads it over the shipped one", async () => {
    const first = registry();
    await first.start();
    await first.whenLoaded("Alpha");
    first.record("Alpha")!.attributes.set("remarks", "mine");
    expect((await first.saveUserModule("Alpha")).message).toBe('Module "Alpha" saved');
    const next = registry();
    await next.start();
    await next.whenLoaded("Alpha");
    expect([next.moduleOrigin("Alpha"), next.record("Alpha")!.attributes.get("remarks"), next.userEntry("Alpha")?.fileName]).toEqual(["library", "mine", "Alpha.qzf"]);
  });

  it("offers the replaced versions newest first, and forgets a removed module at the next start", async () => {
    const ui = new RecordingUi();
    const modules = registry(ui);
    await modules.start();
    await modules.whenLoaded("Alpha");
    for (const remark of ["one", "two", "three"]) {
      clock += 1000;
      modules.record("Alpha")!.attributes.set("remarks", remark);
      await modules.saveUserModule("Alpha");
    }
    const storage = modules.services.storage!;
    const versions = await storage.earlierVersions("Alpha.qzf");
    expect(versions.map((version) => version.time)).toEqual([clock, clock - 1000]);
    const older = new TextDecoder("latin1").decode((await storage.readEarlierVersion("Alpha.qzf", versions[1]!.id))!);
    expect(older).toContain('remarks="one"');
    expect(await storage.readEarlierVersion("Other.qzf", versions[1]!.id)).toBeNull();
    expect((await modules.removeUserModule("Alpha")).ok).toBe(true);
    const next = registry();
    await next.start();
    await next.whenLoaded("Alpha");
    expect(next.moduleOrigin("Alpha")).toBe("official");
  });

  it("reads a module file's edit stamp from its modified attribute", () => {
    expect([moduleVersionOf(encodeUtf8('<Module name="A" modified="1234"/>')), moduleVersionOf(encodeUtf8('<Module name="A"/>'))]).toEqual([1234, 0]);
  });
});
