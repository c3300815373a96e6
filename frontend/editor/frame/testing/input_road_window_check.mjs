// The main road in the real application window with real X input: the
// shell's test build runs under Xvfb and a session bus, and xdotool moves the
// pointer, turns the wheel and types as a user would, following the steps the
// page announces (editor/frame/testing/input_road_window.ts): two curves
// dragged from the quick-pick bar join, a wheel notch zooms the plan view, a
// drag turns the 3-D view and a wheel notch moves it, Ctrl+S saves the plan, and a second launch in the
// same folder naming the plan by a relative path opens it in a window of its
// own that stays open. It prints the time from each kind of view input to
// its drawn frame in the window (a figure, not a check).
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node editor/frame/testing/input_road_window_check.mjs
// Ends "N passed, N failed".
import { spawn, spawnSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../../build/page_script.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";
import { checkReport, endRun, readTestResult, testScript, windowRunFolder } from "./window_report.mjs";
import { calibrate, centreOf, hasXdotool, originFrom, sleep, stepReader, xdotool } from "./x_input.mjs";

const SIZE = "1280x800x24";
const PLAN = "road.qzf";
const STEP_FILE = "input-road.json";
const STEP_TIMEOUT_MS = 90_000;

const { check, abort, finish } = checkReport();

if (!process.argv.includes("--inside")) {
  // The driver runs again inside a virtual display and a session bus of its own, shared by both launches.
  if (!hasXdotool()) {
    abort("the main road with X input", "xdotool is not installed");
  }
  const run = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${SIZE}`, "dbus-run-session", "--", process.execPath, fileURLToPath(import.meta.url), "--inside"], {
    stdio: "inherit",
    env: process.env,
  });
  process.exit(run.status ?? 1);
}

/** Presses at one client point, moves in steps to another (first a little way down, out of a bar) and releases there. */
async function drag(origin, from, to, steps = 12) {
  const at = (p) => [Math.round(origin.x + p.x), Math.round(origin.y + p.y)];
  xdotool("mousemove", ...at(from));
  await sleep(80);
  xdotool("mousedown", 1);
  await sleep(80);
  for (let i = 1; i <= 3; i++) {
    xdotool("mousemove", ...at({ x: from.x, y: from.y + 10 * i }));
    await sleep(40);
  }
  from = { x: from.x, y: from.y + 30 };
  for (let i = 1; i <= steps; i++) {
    xdotool("mousemove", ...at({ x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps }));
    await sleep(30);
  }
  await sleep(80);
  xdotool("mouseup", 1);
}

const { dir, data, env } = windowRunFolder("quarn-input-road-");

let output = "";
const steps = stepReader(data, STEP_FILE, STEP_TIMEOUT_MS);
const nextStep = (app) => steps.next(app, () => output);

let result;
let error;
let app;
try {
  const bundle = await bundleScript({ contents: `export * from "./editor/frame/testing/input_road_window";`, resolveDir: frontend }, { globalName: "Checks" });
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    testScript(
      bundle,
      `try { return await Checks.inputRoad(${JSON.stringify(join(dir, PLAN))}); } catch (error) { return { error: String(error?.message ?? error) }; }`,
    ),
  );
  app = spawn(testBinary(), [`--test-script=${script}`, "--test-dialogs"], { cwd: dir, env });
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done) => app.on("exit", done));

  await nextStep(app);
  await calibrate();
  let step = await nextStep(app);
  const origin = originFrom(step.seen);
  // Two curves: the first into the middle of the plan, the second onto the first one's free end.
  await drag(origin, centreOf(step.cell), { x: step.canvas.x + step.canvas.width * 0.45, y: step.canvas.y + step.canvas.height * 0.55 });
  step = await nextStep(app);
  await drag(origin, centreOf(step.cell), step.to);
  step = await nextStep(app);
  const middle = centreOf(step.canvas);
  xdotool("mousemove", Math.round(origin.x + middle.x), Math.round(origin.y + middle.y));
  await sleep(100);
  xdotool("click", 4);
  step = await nextStep(app);
  const button = centreOf(step.button);
  xdotool("mousemove", Math.round(origin.x + button.x), Math.round(origin.y + button.y));
  await sleep(100);
  xdotool("click", 1);
  step = await nextStep(app);
  await drag(origin, { x: step.canvas.x + 80, y: step.canvas.y + step.canvas.height - 80 }, { x: step.canvas.x + 300, y: step.canvas.y + step.canvas.height - 120 }, 8);
  step = await nextStep(app);
  if (step.canvas === undefined) throw new Error(`unexpected step ${JSON.stringify(step)}`);
  const centre3d = centreOf(step.canvas);
  xdotool("mousemove", Math.round(origin.x + centre3d.x), Math.round(origin.y + centre3d.y));
  await sleep(100);
  xdotool("click", 4);
  step = await nextStep(app);
  xdotool("key", "ctrl+s");
  step = await nextStep(app);
  // A second launch in the same folder names the plan by its relative path.
  const second = spawnSync(testBinary(), [PLAN], { cwd: dir, env, encoding: "utf8", timeout: 60_000 });
  output += second.stdout + second.stderr;
  await Promise.race([ended, sleep(STEP_TIMEOUT_MS)]);
  result = readTestResult(output);
} catch (failure) {
  error = failure;
} finally {
  endRun(app, dir);
}

if (error !== undefined) abort("the main road with X input", error);
check("two curves dragged from the quick-pick bar join", result.joined, result.joins.join("; "));
check("a wheel notch zooms the plan view", result.zoomAfter !== result.zoomBefore, `${result.zoomBefore} -> ${result.zoomAfter}`);
check("a drag in the 3-D view turns it", result.turned);
check("a wheel notch in the 3-D view moves it", result.wheeled3d);
check("Ctrl+S saved the plan", result.savedHash !== "");
check("a second launch naming the plan by a relative path opens it in a window that stays", result.reopenedTitle.includes(PLAN) && result.stillOpen, result.reopenedTitle);
console.log(`figures: time from the first event to its drawn frame in the window: ${Object.entries(result.latencies).map(([kind, ms]) => `${kind} ${ms.toFixed(0)} ms`).join(", ")}`);
finish();
