// Input latency of the plan views in headless chromium: the built application
// (frontend/dist) opens a plan of 2,000 pieces of the shipped H0 library (rows
// of straights and curves), then real wheel notches zoom the plan view and
// real drags orbit the 3-D view. For each input event the page notes the time
// from the event to the end of the next animation frame that drew it (the
// drawing's pixels read back, so the GPU work is included). Prints median,
// 95th percentile and worst per kind against one 60 Hz frame, the page's
// script time per event, the page's script heap (as the gestures left it and
// after a garbage collection: what the page keeps) and the peak memory of
// this process. With VIEW_BENCH_PROFILE=1 it also tells where a slow frame
// goes: an editor frame, one after a zoom step, the render target and the
// renderer alone (the time to issue the drawing, without waiting for it), the
// scene queries of every frame (both extents and the animated-material check
// after the handles layer's clear), the frames drawn without input, the scene
// rebuilds and the time of the wheel handlers. With VIEW_BENCH_CPU=1 it prints
// the functions with the most self time of the page's script during each kind
// of input (chromium's sampling profiler).
// The window version is view_input_window_bench.mjs.
// Usage: node bench/view_input_bench.mjs [events] [body] (after the front-end
// build); "body" draws every piece as its 3-D track body.
import { startWithHost } from "../tests-browser/page_helpers.mjs";
import { printPeakMemory, servedApplication } from "./bench_support.mjs";
import { benchPlan, PIECES, summary } from "./view_input_plan.mjs";

const events = Number(process.argv[2] ?? 40);
const body = process.argv[3] === "body";
const PLAN_PATH = "/home/user/plans/bench.qzf";
const { browser, baseUrl, close } = await servedApplication("view input bench");

/** In the page: every input event of the kinds given starts a timer that ends after the next frame's drawing is read back. */
function installLatencyProbe(kinds) {
  const canvas = document.querySelector(".plan-view canvas");
  const gl = canvas.getContext("webgl2") ?? canvas.getContext("webgl");
  const pixel = new Uint8Array(4);
  window.__latencies = [];
  for (const kind of kinds) {
    window.addEventListener(
      kind,
      (event) => {
        if (kind === "pointermove" && event.buttons === 0) return;
        const start = performance.now();
        requestAnimationFrame(() =>
          setTimeout(() => {
            gl?.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
            window.__latencies.push(performance.now() - start);
          }, 0),
        );
      },
      { capture: true },
    );
  }
}

/** Starts chromium's sampling profiler of the page's script when VIEW_BENCH_CPU is set; the returned function prints the top self times. */
async function profileScript(page, name) {
  if (!process.env.VIEW_BENCH_CPU) return async () => {};
  const session = await page.context().newCDPSession(page);
  await session.send("Profiler.enable");
  await session.send("Profiler.setSamplingInterval", { interval: 200 });
  await session.send("Profiler.start");
  return async () => {
    const { profile } = await session.send("Profiler.stop");
    const selfMs = new Map();
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const deltas = profile.timeDeltas;
    for (let i = 0; i < profile.samples.length; i++) {
      const { functionName, url, lineNumber } = byId.get(profile.samples[i]).callFrame;
      const key = `${functionName || "(anonymous)"} ${url.split("/").at(-1)}:${lineNumber + 1}`;
      selfMs.set(key, (selfMs.get(key) ?? 0) + (deltas[i] ?? 0) / 1000);
    }
    const top = [...selfMs].sort((a, b) => b[1] - a[1]).slice(0, 15);
    console.log(`${name}, script self time:\n${top.map(([key, ms]) => `  ${ms.toFixed(0).padStart(6)} ms  ${key}`).join("\n")}`);
    await session.detach();
  };
}

const waitForCount = (page, count) => page.waitForFunction((n) => window.__latencies.length >= n, count);

/** The page's script time (chromium's ScriptDuration) per input event since the last call, ms. */
async function scriptTimer(page) {
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  const scriptSeconds = async () => (await session.send("Performance.getMetrics")).metrics.find((m) => m.name === "ScriptDuration").value;
  let last = await scriptSeconds();
  return async (events) => {
    const now = await scriptSeconds();
    const perEvent = ((now - last) * 1000) / events;
    last = now;
    return perEvent;
  };
}

try {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
  await startWithHost(page, baseUrl, { [PLAN_PATH]: benchPlan({ body }) });
  await page.evaluate((path) => window.__fakeShell.dialogAnswers.open.push(path), PLAN_PATH);
  await page.locator(".plan-view canvas").first().click({ position: { x: 5, y: 5 } });
  const opening = Date.now();
  await page.keyboard.press("Control+o");
  await page.waitForFunction((count) => window.__quarn_state().elementCount >= count, PIECES, { timeout: 120_000 });
  await page.waitForTimeout(500);
  console.log(`opened the plan of ${PIECES} pieces${body ? " drawn as 3-D track bodies" : ""} in ${Date.now() - opening} ms`);
  const box = await page.locator(".plan-view canvas").first().boundingBox();
  const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };

  if (process.env.VIEW_BENCH_PROFILE) {
    console.log(await page.evaluate(() => {
      const { editor } = window.quarn.frame;
      const times = [];
      for (let i = 0; i < 5; i++) {
        const start = performance.now();
        editor.drawFrame();
        times.push(performance.now() - start);
      }
      const zoomed = [];
      for (let i = 0; i < 3; i++) {
        editor.camera.zoom *= i % 2 === 0 ? 1.1 : 1 / 1.1;
        editor.camera.changed();
        const start = performance.now();
        editor.drawFrame();
        zoomed.push(performance.now() - start);
      }
      const render = [];
      for (let i = 0; i < 3; i++) {
        const start = performance.now();
        editor.renderTarget.draw(editor.scene, editor.camera);
        render.push(performance.now() - start);
      }
      // What every frame asks of the scene after the handles layer's clear: both extents and the animated-material check.
      const start = performance.now();
      for (let i = 0; i < 100; i++) {
        editor.scene.clearLayer("handles");
        editor.scene.extent(true);
        editor.scene.extent(false);
        editor.scene.showsAnimatedMaterial();
      }
      const sceneQueries = (performance.now() - start) / 100;
      const viewer = window.quarn.frame.viewer;
      const bare = [];
      for (let i = 0; i < 3; i++) {
        const start = performance.now();
        viewer.renderer.render(viewer.camera);
        bare.push(performance.now() - start);
      }
      let idleFrames = 0;
      const original = editor.drawFrame.bind(editor);
      editor.drawFrame = () => {
        idleFrames += 1;
        original();
      };
      window.__idleFrames = () => idleFrames;
      let rebuilds = 0;
      let rebuildMs = 0;
      const rebuild = editor.rebuildScene.bind(editor);
      editor.rebuildScene = (...args) => {
        const start = performance.now();
        rebuilds += 1;
        rebuild(...args);
        rebuildMs += performance.now() - start;
      };
      window.__rebuilds = () => `${rebuilds} scene rebuilds, ${rebuildMs.toFixed(0)} ms`;
      return `drawFrame: ${times.map((t) => t.toFixed(0)).join(", ")} ms; after a zoom step: ${zoomed.map((t) => t.toFixed(0)).join(", ")} ms; render target: ${render.map((t) => t.toFixed(0)).join(", ")} ms; renderer alone: ${bare.map((t) => t.toFixed(0)).join(", ")} ms; scene queries per frame: ${sceneQueries.toFixed(3)} ms`;
    }));
  }
  if (process.env.VIEW_BENCH_PROFILE) {
    await page.evaluate(() => {
      let start = 0;
      window.__handlerMs = [];
      window.addEventListener("wheel", () => (start = performance.now()), { capture: true });
      window.addEventListener("wheel", () => window.__handlerMs.push(performance.now() - start));
    });
    await page.waitForTimeout(3000);
    console.log(`frames drawn in 3 s without input: ${await page.evaluate(() => window.__idleFrames())}`);
  }
  await page.evaluate(installLatencyProbe, ["wheel", "pointermove"]);
  await page.mouse.move(centre.x, centre.y);
  const scriptPerEvent = await scriptTimer(page);
  let profiled = await profileScript(page, "2-D wheel zoom");
  for (let i = 0; i < events; i++) {
    await page.mouse.wheel(0, i % 2 === 0 ? -100 : 100);
    await waitForCount(page, i + 1);
  }
  await profiled();
  summary("2-D wheel zoom", await page.evaluate(() => window.__latencies.splice(0)), await scriptPerEvent(events));
  if (process.env.VIEW_BENCH_PROFILE) {
    console.log(`during the wheel zoom: ${await page.evaluate(() => window.__rebuilds())}; wheel handlers ${await page.evaluate(() => window.__handlerMs.map((t) => t.toFixed(0)).join(", "))} ms`);
  }

  await page.click('[class~="3d-button"]');
  await page.waitForTimeout(1000);
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await scriptPerEvent(1);
  profiled = await profileScript(page, "3-D orbit drag");
  for (let i = 0; i < events; i++) {
    await page.mouse.move(centre.x + 4 * (i + 1), centre.y + (i % 2));
    await waitForCount(page, i + 1);
  }
  await profiled();
  await page.mouse.up();
  summary("3-D orbit drag", await page.evaluate(() => window.__latencies.splice(0)), await scriptPerEvent(events));
  for (let i = 0; i < events; i++) {
    await page.mouse.wheel(0, i % 2 === 0 ? -100 : 100);
    await waitForCount(page, i + 1);
  }
  summary("3-D wheel", await page.evaluate(() => window.__latencies.splice(0)), await scriptPerEvent(events));
  const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  // What the page keeps: the heap once chromium collected the garbage of the gestures.
  const session = await page.context().newCDPSession(page);
  await session.send("HeapProfiler.collectGarbage");
  const kept = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
  console.log(`page script heap: ${(heap / 1048576).toFixed(0)} MiB, ${(kept / 1048576).toFixed(0)} MiB after a collection`);
  printPeakMemory();
} finally {
  await close();
}
