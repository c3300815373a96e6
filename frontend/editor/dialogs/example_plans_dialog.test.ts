// The example plans dialog's view of a catalogue entry: the title in the
// page language, the default category, the name the opened plan gets.
import { describe, expect, it } from "vitest";
import { examplePlanOf } from "./example_plans_dialog";

describe("an example entry", () => {
  it.each([
    [{ id: "trains/meet.qzf", file: "meet.qzf", title: "Meeting", category: "trains" }, "en", ["Meeting", "trains", "meet.qzf"]],
    [{ id: "misc/old", file: "old.qzf", title: "Old", titles: { de: "Alt" } }, "de-CH", ["Alt", "General", "Alt.qzf"]],
    [{ id: "misc/old", file: "old.qzf", title: "Old", titles: { de: "Alt" } }, "fr", ["Old", "General", "Old.qzf"]],
    [{ id: "misc/yard", file: "yard.qzf" }, "en", ["yard", "General", "yard.qzf"]],
    [{ id: "misc/yard", file: "y.qzf", fileName: "Yard plan" }, "en", ["Yard plan", "General", "Yard plan.qzf"]],
  ])("an entry %o in %s shows as [title, category, name]", (entry, language, expected) => {
    const plan = examplePlanOf(entry, language);
    expect([plan.title, plan.category, plan.planName]).toEqual(expected);
  });
});
