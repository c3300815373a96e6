// Rich text editing benchmark in headless chromium: the time from a keystroke
// to the repainted box in one paragraph of 5,000 characters (the typed unit
// inserted through the controller, the layout recomputed and the text, the
// selection and the caret drawn on the box's canvas), and a 1 MB pasted
// HTML turned into rich text. Prints the median and worst keystroke against
// one 60 Hz frame (goal: the median under one frame) and the peak heap.
// Usage: node bench/rich_text_bench.mjs [characters]
import { bundleScript } from "../build/page_script.mjs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const characters = Number(process.argv[2] ?? 5000);
const FRAME_MS = 1000 / 60;

const entry = `
import { RichText } from "./document/richtext/rich_text";
import { RichTextBox } from "./document/richtext/editing/rich_text_box";
import { richTextFromHtml } from "./document/richtext/editing/html_to_rich_text";
import { defaultCharacterStyle } from "./document/richtext/text_styles";
export { RichText, RichTextBox, richTextFromHtml, defaultCharacterStyle };
`;

function measure(characters) {
  const api = globalThis.RichTextBench;
  const words = [];
  for (let length = 0; length < characters; length += 6) words.push(["rail", "track", "siding", "yard", "loop"][words.length % 5]);
  const text = api.RichText.plain(words.join(" ").slice(0, characters));
  const box = new api.RichTextBox(text, { width: 180, height: 400, scale: 4, background: "#ffffff" });
  document.body.append(box.element);
  box.focus("pointer");
  box.controller.moveCaret(Math.floor(characters / 2));
  box.draw();
  const times = [];
  const heapBefore = performance.memory.usedJSHeapSize;
  let peak = heapBefore;
  for (let i = 0; i < 60; i++) {
    const start = performance.now();
    box.controller.insert(i % 7 === 6 ? " " : "x");
    box.draw();
    box.canvas.getContext("2d").getImageData(0, 0, 1, 1);
    times.push(performance.now() - start);
    peak = Math.max(peak, performance.memory.usedJSHeapSize);
  }
  times.sort((a, b) => a - b);
  const html = '<p style="font-size: 11pt">Signal box <b>north</b> and <i>south</i> sidings</p>'.repeat(14000);
  const start = performance.now();
  const pasted = api.richTextFromHtml(html, api.defaultCharacterStyle());
  const pasteMs = performance.now() - start;
  return { median: times[times.length >> 1], worst: times[times.length - 1], peakMiB: (peak - heapBefore) / 2 ** 20, htmlMiB: html.length / 2 ** 20, pasteMs, pastedUnits: pasted.length };
}

const script = await bundleScript({ contents: entry, resolveDir: root }, { globalName: "RichTextBench" });
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info"],
});
try {
  const page = await browser.newPage();
  await page.setContent("<!doctype html><title>rich text bench</title>");
  await page.addScriptTag({ content: script });
  const r = await page.evaluate(measure, characters);
  console.log(`keystroke to repaint, ${characters} characters in one paragraph: median ${r.median.toFixed(2)} ms (${(r.median / FRAME_MS).toFixed(2)} frames), worst ${r.worst.toFixed(2)} ms; heap growth ${r.peakMiB.toFixed(1)} MiB`);
  console.log(`pasted HTML of ${r.htmlMiB.toFixed(2)} MiB to rich text: ${r.pasteMs.toFixed(0)} ms, ${r.pastedUnits} units`);
  console.log(r.median < FRAME_MS ? "goal met: the median keystroke repaints within one 60 Hz frame" : "goal missed: the median keystroke takes longer than one 60 Hz frame");
} finally {
  await browser.close();
}
