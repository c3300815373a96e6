// Copy benchmark in headless chromium: the built application (frontend/dist)
// in the fake desktop host opens a plan of 1,000 elements (squares and labels),
// Ctrl+A selects them and each Ctrl+C (real key presses) copies them with the
// SVG drawing and the PNG picture on. Prints the time from the key press to
// the four records reaching the shell's clipboard (`clipboard_write`; the goal
// is under 200 ms), their sizes, the page's script heap and the peak memory
// of this process.
// Usage: node bench/copy_bench.mjs [elements, 1000] [copies, 5] (after the front-end build)
import { startWithHost } from "../tests-browser/page_helpers.mjs";
import { printPeakMemory, servedApplication } from "./bench_support.mjs";

const count = Number(process.argv[2] ?? 1000);
const copies = Number(process.argv[3] ?? 5);
const PLAN_PATH = "/home/user/plans/copy.qzf";

/** Half squares of 20 mm, half labels, in rows of 40. */
function copyPlan() {
  const lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<Plan version="5">'];
  for (let i = 0; i < count; i++) {
    const [x, y] = [(i % 40) * 30, Math.floor(i / 40) * 30];
    if (i % 2 === 0) lines.push(`\t<Polygon id="${i + 1}" closed="true"><P pos="${x},${y},0"/><P pos="${x + 20},${y},0"/><P pos="${x + 20},${y + 20},0"/><P pos="${x},${y + 20},0"/></Polygon>`);
    else lines.push(`\t<Text id="${i + 1}" pos="${x},${y},0" text="Label ${i}" size="-5.00"/>`);
  }
  lines.push("</Plan>");
  return lines.join("\n");
}

const { browser, baseUrl, close } = await servedApplication("copy bench");
try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
  const settings = JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, clipboardCopySvg: true, clipboardCopyPng: true });
  await startWithHost(page, baseUrl, { [PLAN_PATH]: copyPlan(), "/home/user/.config/quarn5/settings.json": settings });
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
  await page.locator(".plan-view canvas").first().click({ position: { x: 5, y: 5 } });
  await page.keyboard.press("Control+o");
  await page.waitForFunction((n) => window.__quarn_state().elementCount >= n, count, { timeout: 120_000 });
  await page.waitForTimeout(500);
  await page.keyboard.press("Control+a");
  // Each Ctrl+C notes its press; the time ends when the shell's clipboard holds a new payload.
  await page.evaluate(() => {
    window.__copies = [];
    window.addEventListener("keydown", (event) => {
      if (!(event.ctrlKey && event.key === "c")) return;
      const before = window.__fakeShell.clipboard;
      const start = performance.now();
      const wait = () => (window.__fakeShell.clipboard !== before ? window.__copies.push(performance.now() - start) : setTimeout(wait, 1));
      wait();
    }, { capture: true });
  });
  for (let i = 0; i < copies; i++) {
    await page.keyboard.press("Control+c");
    await page.waitForFunction((n) => window.__copies.length >= n, i + 1, { timeout: 60_000 });
  }
  const { times, records, heap } = await page.evaluate(() => {
    const { text, html, svg, png } = window.__fakeShell.clipboard;
    return {
      times: window.__copies,
      records: { text: text.length, html: html?.length ?? 0, svg: svg?.length ?? 0, png: png?.length ?? 0 },
      heap: performance.memory?.usedJSHeapSize ?? 0,
    };
  });
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  console.log(`copy of ${count} elements with SVG and PNG: median ${median.toFixed(0)} ms, best ${sorted[0].toFixed(0)} ms, worst ${sorted.at(-1).toFixed(0)} ms to the record list (goal 200 ms): ${median < 200 ? "within" : "OVER"}`);
  console.log(`records: text ${records.text} B, html ${records.html} B, svg ${records.svg} B, png ${records.png} B; page script heap ${(heap / 2 ** 20).toFixed(1)} MiB`);
  printPeakMemory();
} finally {
  await close();
}
