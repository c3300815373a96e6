import { describe, expect, it } from "vitest";
import { seededRandom } from "../archive/testing/samples";
import { commonSubsequence } from "./common_subsequence";
import { type DiffLine, diffLines, lineSimilarity } from "./line_diff";

/** The textbook table, for checking lengths. */
function lcsLength(a: number[], b: number[]): number {
  const row = new Array<number>(b.length + 1).fill(0);
  for (let i = 1; i <= a.length; i++) {
    let diagonal = 0;
    for (let j = 1; j <= b.length; j++) {
      const above = row[j];
      row[j] = a[i - 1] === b[j - 1] ? diagonal + 1 : Math.max(row[j], row[j - 1]);
      diagonal = above;
    }
  }
  return row[b.length];
}

const sides = (lines: DiffLine[]) => ({
  old: lines.filter((l) => l.type !== "insert").map((l) => l.line),
  new: lines.filter((l) => l.type !== "delete").map((l) => l.line),
});

describe("commonSubsequence", () => {
  it("finds a longest common subsequence of matching pairs on random sequences", () => {
    const next = seededRandom(41);
    for (let round = 0; round < 400; round++) {
      const alphabet = 1 + (next() % 5);
      const a = Array.from({ length: next() % 30 }, () => next() % alphabet);
      const b = Array.from({ length: next() % 30 }, () => next() % alphabet);
      const pairs = commonSubsequence(a, b);
      expect(pairs.old.length).toBe(lcsLength(a, b));
      pairs.old.forEach((i, k) => {
        expect(a[i]).toBe(b[pairs.new[k]]);
        if (k > 0) expect(i > pairs.old[k - 1] && pairs.new[k] > pairs.new[k - 1]).toBe(true);
      });
    }
  });
});

describe("diffLines", () => {
  it.each<[string, string, string, DiffLine[]]>([
    ["equal texts", "a\nb", "a\nb", [{ type: "equal", line: "a" }, { type: "equal", line: "b" }]],
    ["a line inserted", "a\nc", "a\nb\nc", [{ type: "equal", line: "a" }, { type: "insert", line: "b" }, { type: "equal", line: "c" }]],
    ["a line deleted, indentation ignored", "a\n  b\nc", "  a\nc", [{ type: "equal", line: "a" }, { type: "delete", line: "b" }, { type: "equal", line: "c" }]],
    [
      "a similar line changed in place",
      "<Track length=\"230\"/>",
      "<Track length=\"115\"/>",
      [
        { type: "delete", line: "<Track length=\"230\"/>", parts: [{ type: "equal", text: "<Track length=\"" }, { type: "delete", text: "230" }, { type: "equal", text: "\"/>" }] },
        { type: "insert", line: "<Track length=\"115\"/>", parts: [{ type: "equal", text: "<Track length=\"" }, { type: "insert", text: "115" }, { type: "equal", text: "\"/>" }] },
      ],
    ],
    ["unlike lines: deletions first, then insertions", "xyz\nuvw", "123", [{ type: "delete", line: "xyz" }, { type: "delete", line: "uvw" }, { type: "insert", line: "123" }]],
    [
      "the longer remaining common run decides",
      "p\nk\nl",
      "k\nl\nq",
      [{ type: "delete", line: "p" }, { type: "equal", line: "k" }, { type: "equal", line: "l" }, { type: "insert", line: "q" }],
    ],
  ])("%s", (_, oldText, newText, expected) => expect(diffLines(oldText, newText)).toEqual(expected));

  it("pairs two empty lines as alike and keeps lines apart without the character diff", () => {
    expect(lineSimilarity("", "")).toBe(1);
    expect(lineSimilarity("abcd", "abxy")).toBe(0.5);
    expect(diffLines("abcd", "abxy", { characterDiff: false })).toEqual([{ type: "delete", line: "abcd" }, { type: "insert", line: "abxy" }]);
    expect(diffLines("abcd", "abxy", { similarityThreshold: 0.6 })).toEqual([{ type: "delete", line: "abcd" }, { type: "insert", line: "abxy" }]);
  });

  it("keeps both texts and a longest common run of lines, within and beyond the table's cell limit", () => {
    const next = seededRandom(42);
    for (let round = 0; round < 60; round++) {
      const oldLines = Array.from({ length: next() % 40 }, () => `line ${next() % 8}`);
      const newLines = oldLines.filter(() => next() % 4 !== 0).map((line) => (next() % 5 === 0 ? `line ${next() % 8}` : line));
      const ids = (lines: string[]) => lines.map((line) => Number(line.slice(5)));
      for (const cellLimit of [undefined, 4]) {
        const lines = diffLines(oldLines.join("\n"), newLines.join("\n"), { characterDiff: false, cellLimit });
        expect(sides(lines)).toEqual({ old: oldLines.length ? oldLines : [""], new: newLines.length ? newLines : [""] });
        const common = lcsLength(ids(oldLines), ids(newLines));
        expect(lines.filter((l) => l.type === "equal").length - (oldLines.length === 0 && newLines.length === 0 ? 1 : 0)).toBeGreaterThanOrEqual(common);
      }
    }
  });

  it("deletes, then inserts, the lines of two unlike long texts", () => {
    const oldLines = Array.from({ length: 3000 }, (_, i) => `old line number ${i}`);
    const newLines = Array.from({ length: 3000 }, (_, i) => `<Track id="${i * 7}"/>`);
    const lines = diffLines(oldLines.join("\n"), newLines.join("\n"));
    expect(lines.map((l) => l.type)).toEqual([...oldLines.map(() => "delete"), ...newLines.map(() => "insert")]);
  });

  it("diffs long texts beyond the cell limit in linear space", () => {
    const oldLines = Array.from({ length: 30_000 }, (_, i) => `<Track id="${i}" length="${(i * 37) % 500}"/>`);
    const newLines = oldLines.slice();
    newLines.splice(20_000, 3, "<Inserted/>");
    newLines[5] = `<Track id="5" length="999"/>`;
    const lines = diffLines(oldLines.join("\n"), newLines.join("\n"));
    expect(sides(lines)).toEqual({ old: oldLines, new: newLines });
    expect(lines.filter((l) => l.type !== "equal").map((l) => [l.type, l.line])).toEqual([
      ["delete", oldLines[5]],
      ["insert", newLines[5]],
      ["delete", oldLines[20_000]],
      ["delete", oldLines[20_001]],
      ["delete", oldLines[20_002]],
      ["insert", "<Inserted/>"],
    ]);
  });
});
