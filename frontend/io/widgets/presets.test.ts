// @vitest-environment happy-dom
// The preset store (ids, the stored JSON, an unreadable entry kept aside, a
// failed write keeping the list) and the preset bar (groups, " (modified)",
// save over the active preset, save as with a unique name, delete, revert).
import { afterEach, describe, expect, it } from "vitest";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import { PresetBar } from "./preset_bar";
import { PresetStore, uniquePresetName, type PresetStorage } from "./preset_store";
import { closeAllDialogs } from "../../testing/close_dialogs";

type Value = { n: number };
const VALUE_OPTIONS = {
  readValue: (json: unknown): Value => {
    if (typeof (json as Value)?.n !== "number") throw new Error("not a value");
    return { n: (json as Value).n };
  },
  writeValue: (value: Value) => value,
  log: () => {},
};

function memory(entries: Record<string, string> = {}): PresetStorage & { entries: Record<string, string>; failing: boolean } {
  const storage = {
    entries,
    failing: false,
    read: async (name: string) => storage.entries[name],
    write: async (name: string, text: string) => {
      if (storage.failing) throw new Error("disk full");
      storage.entries[name] = text;
    },
  };
  return storage;
}

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

afterEach(async () => {
  await closeAllDialogs();
  document.body.replaceChildren();
});

describe("PresetStore", () => {
  it("gives ids of the time, a running count and a random number, and stores version 1", async () => {
    const storage = memory();
    const store = await PresetStore.open(storage, "kind", { ...VALUE_OPTIONS, now: () => 1296, random: () => 0.5 });
    const a = await store.add("A", { n: 1 });
    const b = await store.add("B", { n: 2 });
    expect([a.id, b.id]).toEqual(["p100-0i0", "p100-1i0"]);
    expect(JSON.parse(storage.entries["user-presets-kind"]!)).toEqual({
      version: 1,
      presets: [
        { id: a.id, name: "A", value: { n: 1 } },
        { id: b.id, name: "B", value: { n: 2 } },
      ],
      reserved: {},
    });
    await store.rename(a.id, "A2");
    await store.update(b.id, { n: 5 });
    await store.remove(a.id);
    const again = await PresetStore.open(storage, "kind", VALUE_OPTIONS);
    expect(again.presets()).toEqual([{ id: b.id, name: "B", value: { n: 5 } }]);
  });

  it.each([
    ["invalid JSON", "{not json"],
    ["another version", JSON.stringify({ version: 2, presets: [] })],
    ["a preset without a name", JSON.stringify({ version: 1, presets: [{ id: "p1", value: { n: 1 } }] })],
    ["an unreadable value", JSON.stringify({ version: 1, presets: [{ id: "p1", name: "A", value: "x" }] })],
  ])("starts empty on %s and keeps the text under the -unreadable name", async (_, text) => {
    const storage = memory({ "user-presets-kind": text });
    const logged: string[] = [];
    const store = await PresetStore.open(storage, "kind", { ...VALUE_OPTIONS, log: (m) => logged.push(m) });
    expect(store.presets()).toEqual([]);
    expect(storage.entries["user-presets-kind-unreadable"]).toBe(text);
    expect(storage.entries["user-presets-kind"]).toBe(text);
    expect(logged).toEqual(["Unreadable preset store, starting empty (data kept in storage)"]);
  });

  it("keeps reserved values through writes and the old list when a write fails", async () => {
    const storage = memory({ "user-presets-kind": JSON.stringify({ version: 1, presets: [], reserved: { "@x": 3 } }) });
    const store = await PresetStore.open(storage, "kind", VALUE_OPTIONS);
    await store.add("A", { n: 1 });
    expect(JSON.parse(storage.entries["user-presets-kind"]!).reserved).toEqual({ "@x": 3 });
    storage.failing = true;
    await expect(store.add("B", { n: 2 })).rejects.toThrow("disk full");
    expect(store.presets().map((p) => p.name)).toEqual(["A"]);
  });

  it.each([
    ["Preset", [], "Preset"],
    ["Preset", ["Preset"], "Preset 2"],
    ["Preset", ["Preset", "Preset 2"], "Preset 3"],
  ])("makes %s unique among %j: %s", (name, taken, expected) => {
    expect(uniquePresetName(name, taken)).toBe(expected);
  });
});

describe("PresetBar", () => {
  const builtIns = [
    { id: "zero", name: "Zero", value: { n: 0 } },
    { id: "ten", name: "Ten", value: { n: 10 } },
  ];

  async function bar(start: Value, stored: Record<string, string> = {}) {
    const storage = memory(stored);
    const store = await PresetStore.open(storage, "kind", VALUE_OPTIONS);
    let current = { ...start };
    const presetBar = new PresetBar({ builtIns, store, start, same: (a, b) => a.n === b.n, current: () => current, apply: (v) => (current = { ...v }) });
    document.body.append(presetBar.element);
    const edit = (n: number) => {
      current = { n };
      presetBar.show();
    };
    const shown = () => presetBar.choice.selectedOptions[0]!.textContent;
    const click = (name: string) => presetBar.element.querySelector<HTMLButtonElement>(`.preset-bar-${name}`)!.click();
    return { storage, store, presetBar, edit, shown, click, value: () => current };
  }

  const answerPrompt = async (text: string) => {
    await flush();
    const input = document.querySelector<HTMLInputElement>(".prompt-input")!;
    const suggested = input.value;
    input.value = text;
    document.querySelector<HTMLButtonElement>('.vukla-dialog-footer [data-result="OK"]')!.click();
    await flush();
    return suggested;
  };

  it("shows Custom when no preset matches, groups built-in and own presets, and marks the active one modified", async () => {
    const t = await bar({ n: 3 }, { "user-presets-kind": JSON.stringify({ version: 1, presets: [{ id: "p1", name: "Mine", value: { n: 3 } }], reserved: {} }) });
    expect(t.shown()).toBe("Mine");
    expect([...t.presetBar.choice.querySelectorAll("optgroup")].map((g) => g.label)).toEqual(["Built-in", "My presets"]);
    expect(t.presetBar.choice.querySelectorAll(".preset-bar-built-in").length).toBe(2);
    t.edit(4);
    expect(t.shown()).toBe("Mine (modified)");
    const none = await bar({ n: 7 });
    expect(none.shown()).toBe("Custom");
    expect(none.presetBar.choice.querySelectorAll("optgroup").length).toBe(0);
    none.presetBar.choice.value = "ten";
    none.presetBar.choice.dispatchEvent(new Event("change"));
    expect(none.value()).toEqual({ n: 10 });
    expect(none.shown()).toBe("Ten");
    expect([...none.presetBar.choice.options].map((o) => o.value)).toEqual(["zero", "ten"]);
  });

  it("saves a built-in's changes as a new preset with a unique copy name, then overwrites it, deletes it after asking, and reverts", async () => {
    const t = await bar({ n: 10 });
    t.edit(11);
    t.click("save");
    expect(await answerPrompt("Copy of Ten")).toBe("Copy of Ten");
    expect(t.store.presets().map((p) => [p.name, p.value.n])).toEqual([["Copy of Ten", 11]]);
    expect(t.shown()).toBe("Copy of Ten");
    t.edit(12);
    t.click("save");
    await flush();
    expect(t.store.presets()[0]!.value).toEqual({ n: 12 });
    expect(t.shown()).toBe("Copy of Ten");
    // Save as from the own preset suggests a name not taken.
    t.click("save-as");
    expect(await answerPrompt("Copy of Ten")).toBe("Copy of Copy of Ten");
    expect(t.store.presets().map((p) => p.name)).toEqual(["Copy of Ten", "Copy of Ten 2"]);
    t.click("delete");
    await flush();
    expect(document.querySelector(".message-second-line")!.textContent).toBe('"Copy of Ten 2"');
    document.querySelector<HTMLButtonElement>('.vukla-dialog-footer [data-result="OK"]')!.click();
    await flush();
    expect(t.store.presets().map((p) => p.name)).toEqual(["Copy of Ten"]);
    expect(t.shown()).toBe("Custom");
    t.click("revert");
    expect(t.value()).toEqual({ n: 10 });
    expect(t.shown()).toBe("Ten");
  });
});
