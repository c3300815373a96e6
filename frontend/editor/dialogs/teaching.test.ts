// @vitest-environment happy-dom
// The rules of a tutorial run: off, seen, forced, and targets that are hidden.
import { afterEach, describe, expect, it } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { DISABLE_ALL_TRAININGS, registerDialogSettings, SEEN_TEACHINGS } from "./dialog_settings";
import { resetTutorials, runTeaching, type TeachingRun } from "./teaching";

function setUp(visible: boolean): { settings: SettingsRegistry; run: TeachingRun } {
  const settings = new SettingsRegistry();
  settings.registerGroup({ id: "general", title: "General" });
  registerDialogSettings(settings);
  const root = document.createElement("div");
  for (const id of ["a", "b"]) {
    const target = document.createElement("button");
    target.dataset.teachId = id;
    target.getBoundingClientRect = () => ({ x: 10, y: 10, left: 10, top: 10, right: 60, bottom: 30, width: visible ? 50 : 0, height: visible ? 20 : 0, toJSON: () => ({}) });
    root.append(target);
  }
  document.body.replaceChildren(root);
  return { settings, run: { seenKey: "intro", prefix: "p", root, items: [{ id: "a", text: "A" }, { id: "b", text: "B" }, { id: "missing", text: "C" }] } };
}

describe("a tutorial run", () => {
  // A run left open keeps its key listener on the document, which would take the next file's first Escape.
  afterEach(() => {
    document.querySelector<HTMLButtonElement>(".teaching-close")?.click();
    expect(document.querySelector(".teaching-bubble")).toBeNull();
  });

  it("shows the items whose targets exist once, and stores its seen key", () => {
    const { settings, run } = setUp(true);
    expect(runTeaching(run, settings, () => undefined)).toBe(true);
    expect(document.querySelector(".teaching-counter")?.textContent).toBe("1 / 2");
    expect(settings.getStringList(SEEN_TEACHINGS)).toEqual(["intro"]);
    expect(runTeaching(run, settings, () => undefined)).toBe(false);
    expect(runTeaching({ ...run, force: true }, settings, () => undefined)).toBe(true);
    expect(document.querySelectorAll(".teaching-bubble").length).toBe(1);
  });

  it("whose targets are all hidden shows nothing and is not marked as seen", () => {
    const { settings, run } = setUp(false);
    expect(runTeaching(run, settings, () => undefined)).toBe(false);
    expect(settings.getStringList(SEEN_TEACHINGS)).toEqual([]);
  });

  it("does not run while tutorials are off; resetting turns them on and forgets the seen runs", () => {
    const { settings, run } = setUp(true);
    settings.setBoolean(DISABLE_ALL_TRAININGS, true);
    settings.setStringList(SEEN_TEACHINGS, ["other"]);
    expect(runTeaching(run, settings, () => undefined)).toBe(false);
    resetTutorials(settings);
    expect([settings.getBoolean(DISABLE_ALL_TRAININGS), settings.getStringList(SEEN_TEACHINGS)]).toEqual([false, []]);
    expect(runTeaching(run, settings, () => undefined)).toBe(true);
  });
});
