// Settings dialog build in headless chromium: the built application (frontend/dist)
// under the fake desktop host, Ctrl+, opens the settings dialog with every
// registered setting, then its "Keyboard Shortcuts" tab is chosen. For each
// the page notes the time from the key press (or the click) until the dialog's
// rows are in place and laid out (split into the two), and until the next frame after them.
// Prints median and worst against the goal of 100 ms, the rows built, and the peak memory of the
// page's script heap and of this process.
// Usage: node bench/settings_dialog_bench.mjs [rounds] (after the front-end build)
import { startWithHost } from "../tests-browser/page_helpers.mjs";
import { printPeakMemory, servedApplication } from "./bench_support.mjs";

const rounds = Number(process.argv[2] ?? 10);
const GOAL_MS = 100;
const { browser, baseUrl, close } = await servedApplication("settings dialog bench");

/**
 * In the page: the next key press or click starts a timer; it notes when the
 * rows that show `selector` are in the page (the script's work) and when the
 * frame after them has been laid out.
 */
function armTimer(selector) {
  window.__built = undefined;
  const start = (event) => {
    window.removeEventListener("keydown", start, true);
    window.removeEventListener("pointerdown", start, true);
    const began = event.timeStamp;
    const observer = new MutationObserver(() => {
      if (document.querySelector(selector) === null) return;
      observer.disconnect();
      const script = performance.now() - began;
      // Reading a size forces the layout of the rows just built.
      void document.querySelector(".settings-dialog").getBoundingClientRect();
      const built = performance.now() - began;
      const rows = document.querySelectorAll(".settings-dialog .setting-row").length;
      requestAnimationFrame(() => setTimeout(() => (window.__built = { ms: built, script, layout: built - script, frame: performance.now() - began, rows })));
    });
    observer.observe(document.body, { childList: true, subtree: true });
  };
  window.addEventListener("keydown", start, true);
  window.addEventListener("pointerdown", start, true);
}

const page = await browser.newPage({ viewport: { width: 1200, height: 800 } });
await startWithHost(page, baseUrl);
await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
const general = [];
const keyboard = [];
let heapPeak = 0;
for (let i = 0; i < rounds; i++) {
  await page.evaluate(armTimer, ".settings-dialog .setting-row");
  await page.keyboard.press("Control+,");
  general.push(await (await page.waitForFunction(() => window.__built)).jsonValue());
  await page.evaluate(armTimer, '.settings-dialog .setting-row[data-setting="*.saveCurrent"]');
  await page.click('.settings-dialog .tab-view-tab[data-tab="keyboard"]');
  keyboard.push(await (await page.waitForFunction(() => window.__built)).jsonValue());
  heapPeak = Math.max(heapPeak, await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0));
  await page.click('.vukla-dialog-footer [data-result="CLOSE"]');
  await page.waitForSelector(".settings-dialog", { state: "detached" });
}
await close();

const report = (name, samples) => {
  const sorted = (key) => samples.map((s) => s[key]).sort((a, b) => a - b);
  const text = (times) => `median ${times[Math.floor(times.length / 2)].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms`;
  console.log(`${name}: ${samples[0].rows} rows; built and laid out ${text(sorted("ms"))} (goal under ${GOAL_MS} ms); to the next frame ${text(sorted("frame"))}; ${samples.length} openings`);
  console.log(`  of it: from the input to the rows in place ${text(sorted("script"))}; their layout ${text(sorted("layout"))}`);
};
report("settings dialog, General tab", general);
report("settings dialog, Keyboard Shortcuts tab", keyboard);
console.log(`page script heap: ${(heapPeak / 1024 / 1024).toFixed(0)} MiB at most`);
printPeakMemory();
