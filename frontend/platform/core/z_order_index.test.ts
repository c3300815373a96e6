import { describe, expect, it } from "vitest";
import { mulberry32 } from "./mulberry32";
import { ZOrderIndex } from "./z_order_index";

/** The points whose codes lie between the box corners' codes, walking both ways from point `from`. */
function walk(index: ZOrderIndex, from: number, box: [number, number, number, number]): number[] {
  const low = index.codeAt(box[0], box[1]);
  const high = index.codeAt(box[2], box[3]);
  const out = [from];
  for (let k = index.following[from]!; k >= 0 && index.code[k]! <= high; k = index.following[k]!) out.push(k);
  for (let k = index.previous[from]!; k >= 0 && index.code[k]! >= low; k = index.previous[k]!) out.push(k);
  return out;
}

describe("ZOrderIndex", () => {
  const random = mulberry32(7);
  const n = 400;
  const x = Float64Array.from({ length: n }, () => random() * 100 - 50);
  const y = Float64Array.from({ length: n }, () => random() * 30);
  const box = { minX: Math.min(...x), minY: Math.min(...y), maxX: Math.max(...x), maxY: Math.max(...y) };

  it("finds every point of a box by walking from a point inside it", () => {
    const index = new ZOrderIndex(x, y, box);
    for (let i = 0; i < 200; i += 7) index.remove(i);
    for (let from = 1; from < n; from += 13) {
      if (from % 7 === 0 && from < 200) continue;
      const query: [number, number, number, number] = [x[from]! - 8, y[from]! - 3, x[from]! + 5, y[from]! + 6];
      const inside = (k: number) => x[k]! >= query[0] && x[k]! <= query[2] && y[k]! >= query[1] && y[k]! <= query[3];
      const expected = Array.from({ length: n }, (_, k) => k).filter((k) => inside(k) && !(k % 7 === 0 && k < 200));
      expect(walk(index, from, query).filter(inside).sort((a, b) => a - b)).toEqual(expected);
    }
  });

  it("keeps a moved point next to the point it moved onto", () => {
    const index = new ZOrderIndex(x, y, box);
    index.moveOnto(3, 250);
    expect(index.code[3]).toBe(index.code[250]);
    expect(index.following[250]).toBe(3);
    expect(index.previous[3]).toBe(250);
    expect(index.codeAt(Number.NaN, -1e300)).toBe(0);
  });
});
