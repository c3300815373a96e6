// Tool window placement: a stored position outside a now smaller page comes
// back at least 50 px inside; dragging keeps 40 px of the width and 20 px at
// the right and bottom edges inside.
import { describe, expect, it } from "vitest";
import { clampedDrag, clampedOpening } from "./tool_window";

const WINDOW = { width: 300, height: 200 };

describe("tool window placement", () => {
  it.each([
    ["inside stays", 100, 100, { left: 100, top: 100 }],
    ["far right comes back 50 px inside", 2000, 100, { left: 750, top: 100 }],
    ["far below comes back 50 px inside", 100, 1500, { left: 100, top: 550 }],
    ["far left keeps 50 px of the window inside", -900, 100, { left: -250, top: 100 }],
    ["above the page goes to the top", 100, -40, { left: 100, top: 0 }],
  ])("on opening, %s", (_name, left, top, expected) => {
    expect(clampedOpening({ ...WINDOW, left, top }, 800, 600)).toEqual(expected);
  });

  it.each([
    ["right", 5000, 10, { left: 780, top: 10 }],
    ["left", -5000, 10, { left: -260, top: 10 }],
    ["down", 10, 5000, { left: 10, top: 580 }],
    ["up", 10, -5000, { left: 10, top: 0 }],
  ])("dragged %s, it keeps a grip inside", (_name, left, top, expected) => {
    expect(clampedDrag({ ...WINDOW, left, top }, 800, 600)).toEqual(expected);
  });
});
