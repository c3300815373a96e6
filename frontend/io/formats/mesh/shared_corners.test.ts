// Shared corners: equal float patterns give one vector, different ones (0 and
// -0 too) their own, across the table's growth.
import { describe, expect, it } from "vitest";
import { SharedCorners } from "./shared_corners";

describe("SharedCorners", () => {
  it("gives equal corners one vector and keeps every distinct one through growth", () => {
    const count = 20_000;
    const view = new DataView(new ArrayBuffer(count * 2 * 12 + 24));
    for (let i = 0; i < count; i++) {
      // Round numbers: their float patterns end in zeros, which the table must still tell apart.
      for (const copy of [0, count]) [i % 100, Math.floor(i / 100), 1].forEach((v, k) => view.setFloat32((copy + i) * 12 + k * 4, v, true));
    }
    view.setFloat32(count * 24, 0, true);
    view.setFloat32(count * 24 + 12, -0, true);
    const corners = new SharedCorners();
    const first = Array.from({ length: count }, (_, i) => corners.read(view, i * 12));
    const second = Array.from({ length: count }, (_, i) => corners.read(view, (count + i) * 12));
    expect(second.every((point, i) => point === first[i])).toBe(true);
    expect(corners.size).toBe(count);
    expect([first[250]!.x, first[250]!.y, first[250]!.z]).toEqual([50, 2, 1]);
    const zero = corners.read(view, count * 24);
    const negativeZero = corners.read(view, count * 24 + 12);
    expect(zero).not.toBe(negativeZero);
    expect(Object.is(negativeZero.x, -0)).toBe(true);
  });
});
