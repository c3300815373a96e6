import { describe, expect, it } from "vitest";
import { checkFileName, isValidFileName, sanitizeFileName, uniquePlanFileName } from "./file_names";

describe("file-name rules", () => {
  it.each([
    ["con.txt", "_con.txt"],
    ["LPT9", "_LPT9"],
    ["console.txt", "console.txt"],
    ["a:b", "a-b"],
    ["...", "_"],
    ["", "_"],
    ['  .my<plan>|"1"?*.qzf. ', 'my_plan___1___.qzf'],
    ["a/b\\c\u0007d", "a_b_c_d"],
    [`${"x".repeat(119)} .y`, "x".repeat(119)],
  ])("sanitizeFileName(%j) is %j", (name, safe) => {
    expect(sanitizeFileName(name)).toBe(safe);
    expect(isValidFileName(safe)).toBe(true);
  });

  it.each([
    ["plan.qzf", true],
    ["", false],
    ["a:b", false],
    [".hidden", false],
    ["trailing.", false],
    [" lead", false],
    ["nul.json", false],
    ["x".repeat(200), true],
    ["x".repeat(201), false],
  ])("isValidFileName(%j) is %s", (name, valid) => {
    expect(isValidFileName(name)).toBe(valid);
  });

  it("checkFileName fails with the name", () => {
    expect(() => checkFileName("a|b")).toThrow("Invalid file name: a|b");
  });

  it("uniquePlanFileName counts on from 2 while the name is taken", () => {
    expect(uniquePlanFileName("Yard: north", [])).toBe("Yard- north.qzf");
    expect(uniquePlanFileName("yard", ["yard.qzf", "yard-2.qzf", "yard-4.qzf"])).toBe("yard-3.qzf");
  });
});
