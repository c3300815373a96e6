// Export text of table data: CSV with its separators, title row and quoting
// rules, JSON rows keyed by title, id or letters, and the single-byte
// encoding of the "ASCII" choice.
import { describe, expect, it } from "vitest";
import { columnLetters, DEFAULT_EXPORT_OPTIONS, exportBytes, exportText, type ExportOptions } from "./data_export";

const columns = [{ title: "Element" }, { id: "module" }, {}];
const rows = [
  ["Curve 30°", "H0", 2],
  ['A "big", one', "x;y", 0],
];
const csv = (options: Partial<ExportOptions>) => exportText(columns, rows, { ...DEFAULT_EXPORT_OPTIONS, ...options });

describe("data export", () => {
  it.each([
    [{}, 'Element,module,c\nCurve 30°,H0,2\n"A ""big"", one","x;y",0\n'],
    [{ separator: "tab", titleRow: false } as const, 'Curve 30°\tH0\t2\n"A ""big"", one"\t"x;y"\t0\n'],
    [{ separator: "semicolon", quote: true } as const, '"Element";"module";"c"\n"Curve 30°";"H0";"2"\n"A ""big"", one";"x;y";"0"\n'],
  ])("CSV with %j", (options, expected) => {
    expect(csv(options)).toBe(expected);
  });

  it("JSON rows are objects keyed by title, id or letters, numbers kept", () => {
    expect(JSON.parse(csv({ format: "json" }))).toEqual([
      { Element: "Curve 30°", module: "H0", c: 2 },
      { Element: 'A "big", one', module: "x;y", c: 0 },
    ]);
    expect(csv({ format: "json", pretty: false })).not.toContain("\n");
  });

  it.each([
    [0, "a"],
    [25, "z"],
    [26, "aa"],
    [701, "zz"],
    [702, "aaa"],
  ])("column %i is lettered %s", (index, letters) => {
    expect(columnLetters(index)).toBe(letters);
  });

  it("encodes the ASCII choice in one byte per character and UTF-8 otherwise", () => {
    const options = { ...DEFAULT_EXPORT_OPTIONS, encoding: "ascii" } as const;
    expect([...exportBytes("30°€", options)]).toEqual([0x33, 0x30, 0xb0, 0x80]);
    expect([...exportBytes("°", DEFAULT_EXPORT_OPTIONS)]).toEqual([0xc2, 0xb0]);
  });
});
