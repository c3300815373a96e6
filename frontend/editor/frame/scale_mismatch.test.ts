// The question about track of another scale: which added scales ask, the
// texts, "Keep" remembered for the pair while the page runs, and one
// question at a time.
import { describe, expect, it } from "vitest";
import { mismatchedScale, ScaleMismatchQuestion, scaleMismatchTexts } from "./scale_mismatch";

describe("which added libraries ask", () => {
  it.each([
    [[160], 87, 160],
    [[160, 160], 87, 160],
    [[87], 87, undefined],
    [[160, 120], 87, undefined],
    [[undefined, 160], 87, 160],
    [[undefined], 87, undefined],
    [[0, -4, Number.NaN], 87, undefined],
    [[22.5], 87, 22.5],
    [[87.0000000001], 87, undefined],
  ] as const)("library scales %j on a plan of 1:%s: %s", (scales, plan, expected) => {
    expect(mismatchedScale(scales, plan)).toBe(expected);
  });

  it("names both scales, with at most two decimals", () => {
    expect(scaleMismatchTexts(22.5, 87.123456).message).toBe("You are adding 1:22.5 track to a plan scaled 1:87.12. Change the plan scale to 1:22.5?");
  });
});

describe("the question", () => {
  const question = (answers: boolean[]) => {
    const asked: [number, number][] = [];
    const changed: number[] = [];
    const q = new ScaleMismatchQuestion({
      ask: async (library, plan) => {
        asked.push([library, plan]);
        return answers.shift() ?? false;
      },
      changePlanScale: (scale) => changed.push(scale),
    });
    return { q, asked, changed };
  };

  it("Change sets the plan's scale; Keep remembers the pair, and another pair asks again", async () => {
    const { q, asked, changed } = question([false, true]);
    expect(await q.libraryAdded([160], 87)).toBe(false);
    expect(await q.libraryAdded([160], 87)).toBe(false);
    expect(await q.libraryAdded([120], 87)).toBe(true);
    expect(asked).toEqual([[160, 87], [120, 87]]);
    expect(changed).toEqual([120]);
  });

  it("while one question is open, no second one opens", async () => {
    let answer: (change: boolean) => void = () => {};
    const asked: number[] = [];
    const q = new ScaleMismatchQuestion({ ask: (library) => (asked.push(library), new Promise((resolve) => (answer = resolve))), changePlanScale: () => {} });
    const first = q.libraryAdded([160], 87);
    expect(await q.libraryAdded([120], 87)).toBe(false);
    answer(false);
    await first;
    expect(asked).toEqual([160]);
  });
});
