// Benchmark of the WebGL renderer: frames per second of the 3-D view of a plan of
// 2,000 track pieces with sun shadows, in the application window under Xvfb
// (WebKitGTK, Mesa software GL) and, for comparison, in headless chromium
// (SwiftShader). Prints the first frame, the median frame and the frame rates,
// and the peak memory of the window's processes.
// Usage: node bench/webgl_window_bench.mjs [frames]   (QUARN_TEST_BINARY names the shell's test build)
import { spawnSync } from "node:child_process";
import { bundleScript } from "../build/page_script.mjs";
import { chromium } from "playwright-core";
import { frontend, runInWindow, testBinary } from "../render/webgl/testing/app_window.mjs";

const frames = Number(process.argv[2] ?? 30);
const entry = `export { trackPlanTiming } from "./render/webgl/testing/track_plan_bench";`;
const show = (place, t) =>
  console.log(
    `${place}: ${t.pieces} pieces, ${t.triangles} triangles at 1280 x 860 (${t.renderer}): first frame ${t.firstFrameMs.toFixed(0)} ms, ` +
      `median frame ${t.medianFrameMs.toFixed(1)} ms = ${t.framesPerSecond.toFixed(1)} fps, on animation frames ${t.animationFramesPerSecond.toFixed(1)} fps`,
  );

show("application window", await runInWindow(entry, `Checks.trackPlanTiming(${frames})`, { timeoutSeconds: 600 }));

const memory = spawnSync("/usr/bin/time", ["-f", "%M", "node", "-e", `import("${frontend}/render/webgl/testing/app_window.mjs").then((m) => m.runInWindow(${JSON.stringify(entry)}, "Checks.trackPlanTiming(5)", { timeoutSeconds: 600 }))`], {
  env: { ...process.env, QUARN_TEST_BINARY: testBinary() },
  encoding: "utf8",
});
const peak = Number((memory.stderr ?? "").trim().split("\n").pop());
if (Number.isFinite(peak)) console.log(`application window: peak resident memory of the largest process ${(peak / 1024).toFixed(0)} MiB`);

const bundle = await bundleScript({ contents: entry, resolveDir: frontend }, { globalName: "Checks" });
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
});
const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
await page.setContent("<!doctype html><html><body></body></html>");
await page.addScriptTag({ content: bundle });
show("headless chromium", await page.evaluate((n) => Checks.trackPlanTiming(n), frames));
const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize);
if (heap) console.log(`headless chromium: JavaScript heap ${(heap / 1048576).toFixed(0)} MiB after the run`);
await browser.close();
