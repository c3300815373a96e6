// File-format benchmark, in node and in headless chromium: reading a generated
// binary STL (50 MB), an OBJ (100 MB), a 3MF whose model part deflates to
// about 20 MB, and a DXF of 100,000 entities with our readers and, on the
// same bytes, three's STLLoader, OBJLoader and (in chromium) 3MFLoader (the
// cases are in io_bench_cases.mjs). Prints MB/s, the ratio of our time to
// theirs (goal: at most 1.5) and the heap the result holds against the file
// size (goal: at most 3 times), then the peak memory of the node process.
// Usage: node --expose-gc bench/io_bench.mjs [scale] [node|chromium|both] [STL|OBJ|3MF|DXF]
// (scale 0.1 makes every file a tenth; a label runs that case alone)
import { chromium } from "playwright-core";
import { bundleScript } from "../build/page_script.mjs";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";

const scale = Number(process.argv[2] ?? 1);
const where = process.argv[3] ?? "both";
const only = process.argv[4];
const ENTRY = `export { runCases } from "./bench/io_bench_cases.mjs";`;

function report(rows) {
  for (const { label, bytes, ours, three, note } of rows) {
    const mb = bytes / 1e6;
    const parts = [`${label.padEnd(5)} ${mb.toFixed(1).padStart(6)} MB  ours ${(mb / (ours.ms / 1000)).toFixed(1).padStart(6)} MB/s, heap ${(ours.heap / bytes).toFixed(2)} x file`];
    if (three) parts.push(`three ${(mb / (three.ms / 1000)).toFixed(1).padStart(6)} MB/s, heap ${(three.heap / bytes).toFixed(2)} x file, ours/three time ${(ours.ms / three.ms).toFixed(2)}`);
    if (note) parts.push(note);
    console.log(parts.join("  |  "));
  }
}

console.log(`scale ${scale}`);
if (where !== "chromium") {
  const api = await importEntry(ENTRY, "io-bench");
  const memory = { collect: () => globalThis.gc?.(), used: () => process.memoryUsage().heapUsed };
  console.log("node (typed arrays are not counted in the heap):");
  report(await api.runCases(scale, memory, false, only));
  printPeakMemory();
}
if (where !== "node") {
  const script = await bundleScript({ contents: ENTRY, resolveDir: root }, { globalName: "IoBench" });
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info", "--js-flags=--expose-gc --max-old-space-size=4096"],
  });
  try {
    const page = await browser.newPage();
    await page.setContent("<!doctype html><title>io bench</title><body></body>");
    await page.addScriptTag({ content: script });
    const rows = await page.evaluate(
      ([s, o]) => globalThis.IoBench.runCases(s, { collect: () => globalThis.gc?.(), used: () => performance.memory.usedJSHeapSize }, true, o),
      [scale, only],
    );
    console.log("chromium (JS heap):");
    report(rows);
  } finally {
    await browser.close();
  }
}
