// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { diffLines } from "../diff/line_diff";
import { diffLinesPanel } from "./diff_lines_panel";

const rows = (panel: HTMLElement) => Array.from(panel.children, (row) => [row.className.replace("diff-line ", ""), row.textContent]);

describe("diffLinesPanel", () => {
  const oldText = ["a", "b", "c", "d", "e", "<Track length=\"230\"/>", "f", "g"].join("\n");
  const newText = ["a", "b", "c", "d", "e", "<Track length=\"115\"/>", "f", "g", "h"].join("\n");

  it("folds runs of more than three unchanged lines and marks the rest with prefixes", () => {
    expect(rows(diffLinesPanel(diffLines(oldText, newText)))).toEqual([
      ["diff-line-folded", "<<< 5 unchanged lines >>>"],
      ["diff-line-delete", "- <Track length=\"230\"/>"],
      ["diff-line-insert", "+ <Track length=\"115\"/>"],
      ["diff-line-equal", "  f"],
      ["diff-line-equal", "  g"],
      ["diff-line-insert", "+ h"],
    ]);
  });

  it("shows every line without prefixes when asked, with the changed characters marked", () => {
    const panel = diffLinesPanel(diffLines(oldText, newText), { showPrefixes: false, skipUnchanged: false });
    expect(panel.children.length).toBe(10);
    expect(panel.children[0].textContent).toBe("a");
    expect(Array.from(panel.querySelectorAll(".diff-part-delete, .diff-part-insert"), (part) => part.textContent)).toEqual(["230", "115"]);
  });
});
