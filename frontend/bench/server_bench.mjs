// Server file dialog benchmark against the loopback service stand-in: a
// folder of 2,000 plans listed in the "Load from Server" dialog of the built
// application in headless chromium. Prints the time from opening the folder
// to its rows on screen (listing request included), the time of one render
// of the table (goal: under 100 ms; only the rows in view are built), the
// requests made and the peak memory of the page and of this process.
// Usage: node bench/server_bench.mjs [entries]
import { startStandIn } from "../testing/service_stand_in.mjs";
import { startWithService, typeSignIn } from "../tests-browser/page_helpers.mjs";
import { printPeakMemory, servedApplication } from "./bench_support.mjs";

const entries = Number(process.argv[2] ?? 2000);
const standIn = await startStandIn();
const files = standIn.state.files.get("u1");
standIn.state.folders.get("u1").add("many");
for (let i = 0; i < entries; i += 1) files.set(`many/plan-${String(i).padStart(5, "0")}.qzf`, { bytes: Buffer.alloc(100 + i), modified: Date.now() - i * 60_000 });

const app = await servedApplication("server_bench");
const page = await app.browser.newPage();
await page.addInitScript(`localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true}')`);
await startWithService(page, app.baseUrl, standIn.url);
await typeSignIn(page, "ann@example.com", "correct-horse");
await page.keyboard.press("Enter");
await page.waitForFunction(() => window.__fakeShell.secrets.has("server-bearer-token"));

await page.click('.menu-bar-item[data-menu-id="file"]');
await page.click('.popup-menu [data-id="loadFromServer"]');
await page.waitForSelector('.server-file-row[data-name="many"]');
// In the page: from the double click to the first frame after the rows are in the document.
await page.evaluate(() => {
  window.__opened = new Promise((resolve) => {
    let clicked = 0;
    document.addEventListener("dblclick", () => (clicked = performance.now()), { capture: true, once: true });
    const observer = new MutationObserver(() => {
      // Long listings build only the rows in view: the first listed plan row is enough.
      if (document.querySelector('.server-file-row[data-name^="plan-"]') === null) return;
      observer.disconnect();
      requestAnimationFrame(() => resolve(performance.now() - clicked));
    });
    observer.observe(document.querySelector(".server-file-table tbody"), { childList: true });
  });
});
const requestsBefore = standIn.state.log.length;
await page.dblclick('.server-file-row[data-name="many"]');
const openMs = await page.evaluate(() => window.__opened);

// One full render of the table: the filter's input event renders every row again (all names match).
const renders = await page.evaluate(() => {
  const filter = document.querySelector(".server-filter");
  const times = [];
  for (const text of ["plan", "pla", "plan", "pl", "plan"]) {
    const start = performance.now();
    filter.value = text;
    filter.dispatchEvent(new Event("input"));
    times.push(performance.now() - start);
  }
  return { best: Math.min(...times), rows: document.querySelectorAll(".server-file-row").length, heap: performance.memory?.usedJSHeapSize ?? 0 };
});

console.log(`entries: ${entries}, rows built: ${renders.rows}`);
console.log(`open folder to rows on screen: ${openMs.toFixed(0)} ms (${standIn.state.log.length - requestsBefore} requests)`);
console.log(`one render of the table: ${renders.best.toFixed(1)} ms (goal: under 100 ms)`);
console.log(`page heap in use: ${(renders.heap / 1048576).toFixed(0)} MiB`);
printPeakMemory();
await app.close();
await standIn.close();
