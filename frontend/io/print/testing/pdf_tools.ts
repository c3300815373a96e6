// The PDF tests' outside checks: qpdf's structure check, and poppler's text
// extraction and rasterising of a written file.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function written(bytes: Uint8Array): string {
  const file = join(mkdtempSync(join(tmpdir(), "pdf-")), "out.pdf");
  writeFileSync(file, bytes);
  return file;
}

function run(command: string, args: string[]): string {
  try {
    return execFileSync(command, args, { encoding: "utf8" });
  } catch (error) {
    const failed = error as { stdout?: string; stderr?: string };
    throw new Error(`${command} failed:\n${failed.stdout ?? ""}${failed.stderr ?? ""}`);
  }
}

/** `qpdf --check` of the bytes: its report, or the failure's output. */
export function qpdfCheck(bytes: Uint8Array): string {
  return run("qpdf", ["--check", written(bytes)]);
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
