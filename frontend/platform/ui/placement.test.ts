import { describe, expect, it } from "vitest";
import { placePopup, type PlacementRequest } from "./placement";

const bounds = { left: 0, top: 0, right: 1000, bottom: 800 };
const anchorAt = (left: number, top: number, width = 100, height = 20) => ({ left, top, right: left + width, bottom: top + height });

describe("popup placement", () => {
  it.each<[string, Partial<PlacementRequest>, object]>([
    ["below the anchor when it fits", { anchor: anchorAt(100, 100), size: { width: 200, height: 300 } }, { left: 100, top: 120, maxWidth: 900 }],
    ["above when it fits only there", { anchor: anchorAt(100, 700), size: { width: 200, height: 300 } }, { left: 100, top: 400 }],
    ["at the top with the bounds' height when neither side fits", { anchor: anchorAt(100, 400), size: { width: 200, height: 500 } }, { top: 5, maxHeight: 790 }],
    ["above by preference", { anchor: anchorAt(100, 500), size: { width: 200, height: 300 }, direction: "above" }, { top: 200 }],
    ["below when above has no room", { anchor: anchorAt(100, 100), size: { width: 200, height: 300 }, direction: "above" }, { top: 120 }],
    ["inside the right edge of the bounds", { anchor: anchorAt(900, 100), size: { width: 200, height: 100 } }, { left: 800, maxWidth: 200 }],
    [
      "without flipping, on the preferred side with a scroll height",
      { anchor: anchorAt(100, 500), size: { width: 200, height: 400 }, flip: false },
      { top: 520, maxHeight: 275 },
    ],
    [
      "without flipping, on the other side when the preferred one has under 120 px",
      { anchor: anchorAt(100, 700), size: { width: 200, height: 800 }, flip: false },
      { top: 5, maxHeight: 695 },
    ],
    ["to the right of the anchor", { anchor: anchorAt(100, 100), size: { width: 200, height: 100 }, direction: "right" }, { left: 200, top: 100 }],
    [
      "to the left of the anchor near the right edge (a submenu)",
      { anchor: anchorAt(850, 100, 140), size: { width: 200, height: 100 }, direction: "right" },
      { left: 650, top: 100, maxWidth: 350 },
    ],
    [
      "to the right, moved up to stay inside the bounds",
      { anchor: anchorAt(100, 750), size: { width: 200, height: 100 }, direction: "right" },
      { top: 700 },
    ],
    [
      "to the right, from the top with a scroll height when taller than the bounds",
      { anchor: anchorAt(100, 300), size: { width: 200, height: 900 }, direction: "right" },
      { top: 0, maxHeight: 800 },
    ],
  ])("%s", (_, request, expected) => {
    const placement = placePopup({ anchor: anchorAt(0, 0), size: { width: 1, height: 1 }, direction: "below", bounds, ...request });
    expect(placement).toMatchObject(expected);
    if (!("maxHeight" in expected)) expect(placement.maxHeight).toBeUndefined();
  });
});
