// Print benchmark in headless chromium: the PDF of a plan of 2,000 track-like
// pieces (each a polyline and an arc), 500 labels and 20 pictures on A0 at its
// fit-on-page scale, written by the print's own code as the "Print" dialog
// runs it (every label a text picture drawn on a canvas at 300 dpi of its
// printed size, the pictures read through the canvas picture reader), and, in
// the same page, pdf-lib (npm) drawing the same paths, arcs, pictures and
// invisible words (print_bench_page.mjs). Prints for each the time (best of
// five), the file size and the peak memory: the page's heap (array buffers
// included) at its highest as each picture is made and at the end, and the
// renderer process's peak resident memory above its start (each side in a
// page of its own); then ours against pdf-lib (goal: at most 2 x its time,
// 1.5 x its size). What the print keeps while it draws is measured against
// the stated bound: after a collection as each text picture is made, the
// heap above the start, set against the file's bytes, one raw picture at the
// 8 Mpx cap and 16 MiB.
// Usage: node bench/print_bench.mjs [pieces, 2000] [labels, 500] [label height in mm, 120] [pictures, 20] [folder]
// (with a folder, both files are written into it: ours.pdf and pdf-lib.pdf)
// (tall labels show the memory of many large text pictures: 12000 puts each at the cap)
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { bundleScript } from "../build/page_script.mjs";
import { printPeakMemory, root } from "./bench_support.mjs";

const options = { pieces: Number(process.argv[2] ?? 2000), labels: Number(process.argv[3] ?? 500), labelHeight: Number(process.argv[4] ?? 120), pictures: Number(process.argv[5] ?? 20) };
const outFolder = process.argv[6];
const RUNS = 5;

const script = await bundleScript({ contents: `export * from "./bench/print_bench_page.mjs";`, resolveDir: root }, { globalName: "PrintBench" });
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info", "--js-flags=--expose-gc --max-old-space-size=4096"],
});

/** The pids of the renderer processes of the browser this process started (its descendants: other browsers may run beside it). */
function renderers() {
  const children = new Map();
  const commands = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The parent is the second field after the command's closing parenthesis.
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
      commands.set(Number(name), readFileSync(`/proc/${name}/cmdline`, "utf8"));
    } catch {
      // The process ended.
    }
  }
  const found = [];
  const visit = (pid) => {
    for (const child of children.get(pid) ?? []) {
      const command = commands.get(child) ?? "";
      // The browser's own pages (--top-chrome-webui) are not the bench's.
      if (command.includes("--type=renderer") && !command.includes("--top-chrome-webui")) found.push(child);
      visit(child);
    }
  };
  visit(process.pid);
  return found;
}

/** A field of a process's status in KiB; NaN when the process is gone. */
function statusKiB(pid, field) {
  try {
    return Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? NaN);
  } catch {
    return NaN;
  }
}

/**
 * A page of its own with the bench loaded and set up, and its renderer's pid:
 * of the browser's renderers (a spare one may wait beside it) the one that
 * holds the most after the set-up.
 */
async function benchPage() {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.setContent("<!doctype html><title>print bench</title><body></body>");
  await page.addScriptTag({ content: script });
  const setup = await page.evaluate((o) => globalThis.PrintBench.setup(o), options);
  const sizes = renderers().map((pid) => [pid, statusKiB(pid, "VmRSS")]).filter(([, size]) => size > 0);
  const pid = sizes.sort((a, b) => b[1] - a[1])[0]?.[0];
  return {
    page,
    setup,
    pid,
    /** Closes the page and waits for its renderer to end, so that the next page's is told apart. */
    async close() {
      await context.close();
      for (let wait = 0; pid !== undefined && wait < 100 && renderers().includes(pid); wait++) await new Promise((resolve) => setTimeout(resolve, 50));
    },
  };
}

/** Runs `body` in the page; answers its result with the renderer's peak resident memory above its start, MiB (none when unknown). */
async function withPeakRss(bench, body) {
  let start;
  try {
    // Resets the process's peak resident size to its current one.
    writeFileSync(`/proc/${bench.pid}/clear_refs`, "5");
    start = statusKiB(bench.pid, "VmRSS");
  } catch {
    start = undefined;
  }
  const result = await bench.page.evaluate(body);
  const peak = statusKiB(bench.pid, "VmHWM");
  return { ...result, rssMiB: start === undefined ? undefined : (peak - start) / 1024, rssPeakMiB: start === undefined ? undefined : peak / 1024 };
}

const mib = (value) => (value === undefined || Number.isNaN(value) ? "?" : value.toFixed(1));

try {
  const main = await benchPage();
  const { scale, elements, pictures } = main.setup;
  const ours = await main.page.evaluate((runs) => globalThis.PrintBench.runOurs(runs), RUNS);
  const prepared = await main.page.evaluate(() => globalThis.PrintBench.prepareTheirs());
  const theirs = await main.page.evaluate((runs) => globalThis.PrintBench.runTheirs(runs), RUNS);
  const held = await main.page.evaluate(() => globalThis.PrintBench.oursHeld());
  if (outFolder !== undefined) {
    const files = await main.page.evaluate(async () => globalThis.PrintBench.files());
    for (const [name, base64] of Object.entries(files)) writeFileSync(join(outFolder, name), Buffer.from(base64, "base64"));
  }
  await main.close();

  // Each side in a page of its own with the same past: the set-up and pdf-lib's input made.
  const oursAlone = await benchPage();
  await oursAlone.page.evaluate(() => globalThis.PrintBench.prepareTheirs());
  const oursPeak = await withPeakRss(oursAlone, () => globalThis.PrintBench.oursPeak());
  await oursAlone.close();
  const theirsAlone = await benchPage();
  await theirsAlone.page.evaluate(() => globalThis.PrintBench.prepareTheirs());
  const theirsPeak = await withPeakRss(theirsAlone, () => globalThis.PrintBench.theirsPeak());
  await theirsAlone.close();

  console.log(`chromium ${browser.version()}: ${options.pieces} pieces, ${options.labels} labels of ${options.labelHeight} mm and ${pictures} pictures (${elements} elements) on A0 at 1:${scale}`);
  console.log(
    `ours:    ${ours.ms.toFixed(0)} ms (of which ${ours.textMs.toFixed(0)} ms drawing ${(ours.textPixels / 1e6).toFixed(1)} Mpx of text pictures), ${(ours.bytes / 1e6).toFixed(2)} MB; ` +
      `peak heap ${mib(oursPeak.peakMiB)} MiB, renderer peak ${mib(oursPeak.rssPeakMiB)} MiB, ${mib(oursPeak.rssMiB)} MiB above its start`,
  );
  console.log(
    `pdf-lib: ${theirs.ms.toFixed(0)} ms (its ${prepared.pictures} text pictures made beforehand as PNG, ${prepared.ms.toFixed(0)} ms, not counted), ${(theirs.bytes / 1e6).toFixed(2)} MB; ` +
      `peak heap ${mib(theirsPeak.peakMiB)} MiB, renderer peak ${mib(theirsPeak.rssPeakMiB)} MiB, ${mib(theirsPeak.rssMiB)} MiB above its start`,
  );
  const time = ours.ms / theirs.ms;
  const size = ours.bytes / theirs.bytes;
  console.log(
    `ours/pdf-lib: time ${time.toFixed(2)} (goal 2: ${time <= 2 ? "within" : "OVER"}; without our text pictures ${((ours.ms - ours.textMs) / theirs.ms).toFixed(2)}), ` +
      `size ${size.toFixed(2)} (goal 1.5: ${size <= 1.5 ? "within" : "OVER"}), peak heap ${(oursPeak.peakMiB / theirsPeak.peakMiB).toFixed(2)}`,
  );
  if (held !== undefined)
    console.log(`print kept at most ${mib(held.heldMiB)} MiB above its start (after a collection as each text picture is made); bound ${mib(held.boundMiB)} MiB (the file, one raw picture at the 8 Mpx cap, 16 MiB): ${held.heldMiB <= held.boundMiB ? "within" : "OVER"}`);
  printPeakMemory();
} finally {
  await browser.close();
}
