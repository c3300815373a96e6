import { describe, expect, it } from "vitest";
import { embeddingScale } from "./image_embedding";

describe("embedding images in documents", () => {
  it.each([
    ["no more than 300 dpi need", 3000, 2000, 100, 100, (100 * 300) / 25.4 / 3000],
    ["never enlarged", 100, 100, 100, 100, 1],
    ["a factor above 0.98 counts as 1", 1190, 1190, 100, 100, 1],
  ])("%s", (_, w, h, mmW, mmH, expected) => expect(embeddingScale(w, h, mmW, mmH)).toBeCloseTo(expected, 9));
});
