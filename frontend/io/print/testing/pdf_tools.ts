// The PDF tests' outside checks: qpdf's structure check, and poppler's text
// extraction, picture list and rasterising of a written file.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function written(bytes: Uint8Array): string {
  const file = join(mkdtempSync(join(tmpdir(), "pdf-")), "out.pdf");
  writeFileSync(file, bytes);
  return file;
}

/** The command's output; its failure, or any error it reports while reading the file, is the test's failure. */
function run(command: string, args: string[]): string {
  try {
    const result = spawnSync(command, args, { encoding: "utf8" });
    if (result.status !== 0 || /error/i.test(result.stderr)) throw Object.assign(new Error(command), { stdout: result.stdout, stderr: result.stderr });
    return result.stdout;
  } catch (error) {
    const failed = error as { stdout?: string; stderr?: string };
    throw new Error(`${command} failed:\n${failed.stdout ?? ""}${failed.stderr ?? ""}`);
  }
}

/** `qpdf --check` of the bytes: its report, or the failure's output. */
export function qpdfCheck(bytes: Uint8Array): string {
  return run("qpdf", ["--check", written(bytes)]);
}

/** The pixel size of every picture on the pages, as `pdfimages -list` reads them (soft masks left out). */
export function pdfImageSizes(bytes: Uint8Array): { width: number; height: number }[] {
  return run("pdfimages", ["-list", written(bytes)])
    .split("\n")
    .slice(2)
    .map((line) => line.trim().split(/\s+/))
    .filter((columns) => columns.length > 4 && columns[2] === "image")
    .map((columns) => ({ width: Number(columns[3]), height: Number(columns[4]) }));
}

/** The text `pdftotext` finds on the pages (all, or the one given, from 1). */
export function pdfText(bytes: Uint8Array, page?: number): string {
  const range = page === undefined ? [] : ["-f", String(page), "-l", String(page)];
  return run("pdftotext", [...range, written(bytes), "-"]);
}

export interface GrayPicture {
  width: number;
  height: number;
  /** One byte per pixel, rows from the top. */
  pixels: Uint8Array;
}

/** A page rasterised by `pdftoppm` in grey at the resolution. */
export function pdfPageGray(bytes: Uint8Array, page: number, dpi: number): GrayPicture {
  const file = written(bytes);
  const out = join(mkdtempSync(join(tmpdir(), "ppm-")), "page");
  run("pdftoppm", ["-gray", "-r", String(dpi), "-f", String(page), "-l", String(page), "-singlefile", file, out]);
  const data = readFileSync(`${out}.pgm`);
  // "P5\n<width> <height>\n255\n" and the pixels.
  const header = /^P5\s+(\d+)\s+(\d+)\s+255\s/.exec(data.subarray(0, 40).toString("latin1"))!;
  return { width: Number(header[1]), height: Number(header[2]), pixels: new Uint8Array(data.subarray(header[0].length)) };
}
