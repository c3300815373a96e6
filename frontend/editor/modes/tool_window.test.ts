// Tool window placement: a stored position outside a now smaller page comes
// back at least 50 px inside; dragging keeps 40 px of the width and 20 px at
// the right and bottom edges inside; sizes are kept as thousandths of the page,
// at most 95 %.
import { describe, expect, it } from "vitest";
import { clampedDrag, clampedOpening, sizeOfShares, sizeShares } from "./tool_window";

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

describe("tool window size shares", () => {
  it.each([
    ["a quarter of the width and half the height", 200, 300, { width: 250, height: 500 }],
    ["more than the page keeps 95 %", 5000, 900, { width: 950, height: 950 }],
  ])("%s", (_name, width, height, shares) => {
    expect(sizeShares(width, height, 800, 600)).toEqual(shares);
  });

  it("gives no share of a page without size", () => {
    expect(sizeShares(200, 300, 0, 0)).toEqual({ width: 0, height: 0 });
  });

  it.each([
    ["shares of the new page size", { width: 250, height: 500 }, 1600, 1000, { width: 400, height: 500 }],
    ["no size where none is stored", { width: 0, height: 500 }, 1600, 1000, { height: 500 }],
    ["at least 40 px", { width: 1, height: 1 }, 1600, 1000, { width: 40, height: 40 }],
    ["at most 95 % of a stored share beyond", { width: 2000, height: 950 }, 1000, 1000, { width: 950, height: 950 }],
  ])("read back: %s", (_name, shares, pageWidth, pageHeight, size) => {
    expect(sizeOfShares(shares, pageWidth, pageHeight)).toEqual(size);
  });
});
