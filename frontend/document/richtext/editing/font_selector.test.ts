// @vitest-environment happy-dom
import { describe, expect, it, vi } from "vitest";
import { ButtonChoice } from "./button_choice";
import { candidateFamilies, CANDIDATE_FAMILIES, orderFamilies, passesWiTest, type WidthOf } from "./font_selector";

/** A measuring stand-in: each installed family has its own width; a missing one measures as its fallback. */
function widths(installed: Record<string, number>): WidthOf {
  const fallbacks: Record<string, number> = { monospace: 24, serif: 20, "sans-serif": 21 };
  return (font) => {
    const family = /"([^"]+)"/.exec(font)?.[1];
    const fallback = font.split(",").pop()!.trim().replace(/^20px /, "");
    return family !== undefined && installed[family] !== undefined ? installed[family]! : fallbacks[fallback]!;
  };
}

describe("FontSelector families", () => {
  it.each([
    ["an installed family differs from every fallback", { Tahoma: 22 }, "Tahoma", true],
    ["a family measuring like sans-serif still differs from two", { Arial: 21 }, "Arial", true],
    ["a missing family measures as the fallbacks", {}, "Geneva", false],
  ])("the WI test: %s", (_, installed, family, passes) => {
    expect(passesWiTest(family, widths(installed))).toBe(passes);
  });

  it("keeps the installed candidates, or the first five when none passes", () => {
    expect(candidateFamilies(widths({ Tahoma: 22, Times: 19 }))).toEqual(["Tahoma", "Times"]);
    expect(candidateFamilies(() => 10)).toEqual(CANDIDATE_FAMILIES.slice(0, 5));
  });

  it("generic families first in their order, then the others sorted for the language, without duplicates", () => {
    expect(orderFamilies(["Times", "monospace", "Arial", "serif", "Arial", "Ängstrom"], "de")).toEqual(["serif", "monospace", "Ängstrom", "Arial", "Times"]);
  });
});

describe("ButtonChoice", () => {
  const specs = [
    { id: "a", icon: "M0 0", hint: "A", key: "a" },
    { id: "b", icon: "M0 0", hint: "B", key: "b" },
  ];
  const press = (choice: ButtonChoice, id: string) => {
    const button = choice.element.querySelector(`[data-choice="${id}"]`) ?? document.querySelector(`[data-choice="${id}"]`);
    button!.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
  };

  it("selecting one deselects the others and calls the handler; deselecting needs a deselectable choice", () => {
    const handler = vi.fn();
    const choice = new ButtonChoice(specs, handler);
    press(choice, "a");
    press(choice, "b");
    expect(handler.mock.calls).toEqual([["a"], ["b"]]);
    expect([...choice.element.querySelectorAll(".selected")].map((e) => (e as HTMLElement).dataset.choice)).toEqual(["b"]);
    expect(() => choice.select(undefined)).toThrow("Unselected not allowed");
    const toggling = new ButtonChoice(specs, handler, true);
    press(toggling, "a");
    press(toggling, "a");
    expect(toggling.selected).toBeUndefined();
  });

  it("a collapsed choice shows the selected button and opens all in a pop-up", () => {
    const handler = vi.fn();
    const choice = new ButtonChoice(specs, handler);
    document.body.append(choice.element);
    choice.select("b");
    choice.setCollapsed(true);
    const shown = () => [...choice.element.querySelectorAll<HTMLElement>("[data-choice]")].filter((e) => e.style.display !== "none").map((e) => e.dataset.choice);
    expect(shown()).toEqual(["b"]);
    press(choice, "b");
    expect(document.querySelectorAll(".context-tool-container [data-choice]")).toHaveLength(2);
    press(choice, "a");
    expect(handler).toHaveBeenCalledWith("a");
    expect(document.querySelector(".context-tool-container")).toBeNull();
    expect(shown()).toEqual(["a"]);
  });
});
