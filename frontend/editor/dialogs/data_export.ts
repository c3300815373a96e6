// Table data as export text: CSV (separator, optional title row, quoting)
// or JSON (rows as objects, optionally indented), and its bytes in UTF-8 or
// the single-byte Windows-1252 encoding.
import { encodeUtf8, encodeWindows1252 } from "../../document/syntax/encodings";

export interface ExportColumn {
  id?: string;
  title?: string;
}

export type ExportValue = string | number;

export interface ExportOptions {
  format: "csv" | "json";
  separator: "comma" | "semicolon" | "tab";
  encoding: "utf-8" | "ascii";
  titleRow: boolean;
  quote: boolean;
  pretty: boolean;
}

export const DEFAULT_EXPORT_OPTIONS: ExportOptions = { format: "csv", separator: "comma", encoding: "utf-8", titleRow: true, quote: false, pretty: true };

const SEPARATORS = { comma: ",", semicolon: ";", tab: "\t" } as const;

/** a, b, …, z, aa, ab, … by position. */
export function columnLetters(index: number): string {
  let out = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) out = String.fromCharCode(97 + ((n - 1) % 26)) + out;
  return out;
}

/** Each column's title, else its id, else its letters. */
export function columnNames(columns: readonly ExportColumn[]): string[] {
  return columns.map((c, i) => c.title || c.id || columnLetters(i));
}

function csvValue(value: ExportValue, quote: boolean): string {
  const text = String(value);
  return quote || /[;,\t"\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The rows as CSV (rows end with LF) or JSON. */
export function exportText(columns: readonly ExportColumn[], rows: readonly (readonly ExportValue[])[], options: ExportOptions): string {
  const names = columnNames(columns);
  if (options.format === "json") {
    const objects = rows.map((row) => Object.fromEntries(names.map((name, i) => [name, row[i] ?? ""])));
    return options.pretty ? JSON.stringify(objects, null, 2) : JSON.stringify(objects);
  }
  const separator = SEPARATORS[options.separator];
  const lines = [...(options.titleRow ? [names] : []), ...rows].map((row) => row.map((v) => csvValue(v, options.quote)).join(separator) + "\n");
  return lines.join("");
}

export function exportBytes(text: string, options: ExportOptions): Uint8Array {
  return options.format === "csv" && options.encoding === "ascii" ? encodeWindows1252(text) : encodeUtf8(text);
}
