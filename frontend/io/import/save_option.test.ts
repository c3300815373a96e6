// @vitest-environment happy-dom
// The save option: checked as asked, "none" for the plan writer when
// unchecked, and the sizes line from 100 KiB added.
import { describe, expect, it } from "vitest";
import { meshCostText, saveOption } from "./save_option";

describe("the save option", () => {
  it.each([
    [{ withCache: 2_500_000, withoutCache: 120_000, compressed: true }, "With meshes 2.5 MB, without 120 kB."],
    [{ withCache: 202_400, withoutCache: 100_000, compressed: false }, "With meshes 202 kB, without 100 kB."],
    [{ withCache: 202_399, withoutCache: 100_000, compressed: true }, undefined],
    [undefined, undefined],
  ])("shows %j as %s", (cost, text) => {
    expect(meshCostText(cost)).toBe(text);
  });

  it("starts checked or not as asked and answers none for the writer when unchecked", async () => {
    const stored = saveOption(true, async () => ({ withCache: 400_000, withoutCache: 1_000, compressed: true }));
    const box = stored.element.querySelector("input")!;
    expect([box.checked, stored.policy()]).toEqual([true, undefined]);
    await stored.measured;
    expect(stored.element.textContent).toBe("Store meshes in the file (opens faster, uses more space)With meshes 400 kB, without 1.0 kB.");
    box.click();
    expect(stored.policy()).toBe("none");
    const none = saveOption(false, async () => undefined);
    expect([none.element.querySelector("input")!.checked, none.policy()]).toEqual([false, "none"]);
  });
});
