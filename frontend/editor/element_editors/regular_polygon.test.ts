// The regular polygon's corners (whole and part of a circle), the checks of
// the dialog's values and the remembered values (a broken record gives the
// defaults).
import { describe, expect, it } from "vitest";
import { pageLifetimeStore } from "../frame/new_element_memory";
import { checkedValues, lastValues, REGULAR_POLYGON_DEFAULTS, regularPolygonCorners } from "./regular_polygon";

const rounded = (values: { radius: number; arc: number; corners: number }) => regularPolygonCorners(values).map((p) => [Math.round(p.x * 1e6) / 1e6 + 0, Math.round(p.y * 1e6) / 1e6 + 0]);

describe("regular polygon", () => {
  it.each([
    ["a whole square starts at angle 0", { radius: 2, arc: 360, corners: 4 }, [[2, 0], [0, 2], [-2, 0], [0, -2]]],
    ["a half circle ends at the far end of its arc", { radius: 1, arc: 180, corners: 3 }, [[1, 0], [0, 1], [-1, 0]]],
  ])("%s", (_, values, corners) => {
    expect(rounded(values)).toEqual(corners);
  });

  it.each([
    ["the defaults pass", REGULAR_POLYGON_DEFAULTS, REGULAR_POLYGON_DEFAULTS],
    ["corners are rounded", { radius: 5, arc: 90, corners: 7.6 }, { radius: 5, arc: 90, corners: 8 }],
    ["two corners are too few", { radius: 5, arc: 360, corners: 2 }, undefined],
    ["361 corners are too many", { radius: 5, arc: 360, corners: 361 }, undefined],
    ["a zero radius", { radius: 0, arc: 360, corners: 5 }, undefined],
    ["an arc beyond a turn", { radius: 5, arc: 400, corners: 5 }, undefined],
    ["an empty field", { radius: Number.NaN, arc: 360, corners: 5 }, undefined],
  ])("checks: %s", (_, values, checked) => {
    expect(checkedValues(values)).toEqual(checked);
  });

  it("remembers valid values and falls back to the defaults for a missing or broken record", async () => {
    const store = pageLifetimeStore("regular-polygon");
    expect(await lastValues(store)).toEqual(REGULAR_POLYGON_DEFAULTS);
    await store.write("@last", new TextEncoder().encode(JSON.stringify({ radius: 40, arc: 90, corners: 5 })));
    expect(await lastValues(store)).toEqual({ radius: 40, arc: 90, corners: 5 });
    await store.write("@last", new TextEncoder().encode("{broken"));
    expect(await lastValues(store)).toEqual(REGULAR_POLYGON_DEFAULTS);
    await store.write("@last", new TextEncoder().encode(JSON.stringify({ corners: 1 })));
    expect(await lastValues(store)).toEqual(REGULAR_POLYGON_DEFAULTS);
  });
});
