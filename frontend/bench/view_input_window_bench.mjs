// Input latency of the plan views in the application window: the window
// version of view_input_bench.mjs. The shell's test build runs under Xvfb
// (Mesa software GL) and a session bus; xdotool gives the input as a user
// would: Ctrl+O opens the same plan of 2,000 pieces (the test dialog answers
// with it), wheel notches zoom the plan view, a click on the 3-D button, a drag
// turns the 3-D view and wheel notches move it. The page
// (editor/frame/testing/view_input_window.ts) notes for each event the time to
// the end of the next animation frame with the drawing read back. Prints
// median, 95th percentile and worst per kind against one 60 Hz frame, and the
// peak resident memory of the window's largest process.
// Usage: node bench/view_input_window_bench.mjs [events]   (QUARN_TEST_BINARY names the shell's test build)
import { spawn, spawnSync } from "node:child_process";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";
import { calibrate, centreOf, hasXdotool, originFrom, screenPoint, sleep, stepReader, xdotool } from "../editor/frame/testing/x_input.mjs";
import { frontend, testBinary } from "../render/webgl/testing/app_window.mjs";
import { windowRunFolder } from "../editor/frame/testing/window_report.mjs";
import { benchPlan, PIECES, summary } from "./view_input_plan.mjs";

const events = Number(process.argv[2] ?? 20);
const SIZE = "1280x860x24";
const STEP_FILE = "view-input.json";
const STEP_TIMEOUT_MS = 180_000;
/** Between two events, so that each one's frame is drawn before the next comes. */
const EVENT_GAP_MS = 400;

if (!process.argv.includes("--inside")) {
  if (!hasXdotool()) throw new Error("view input window bench: xdotool is not installed");
  // The driver runs again inside a virtual display and a session bus of its own.
  const run = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${SIZE}`, "dbus-run-session", "--", process.execPath, fileURLToPath(import.meta.url), String(events), "--inside"], {
    stdio: "inherit",
    env: process.env,
  });
  process.exit(run.status ?? 1);
}

const { dir, data, env } = windowRunFolder("quarn-view-input-");
const planPath = join(dir, "bench.qzf");
writeFileSync(planPath, benchPlan());

/** Wheel notches over a point, in and out by turns, one every gap. */
async function wheelNotches(origin, at) {
  xdotool("mousemove", ...screenPoint(origin, at));
  await sleep(200);
  for (let i = 0; i < events; i++) {
    xdotool("click", i % 2 === 0 ? 4 : 5);
    await sleep(EVENT_GAP_MS);
  }
}

let output = "";
let app;
let result;
try {
  const bundle = await bundleScript({ contents: `export * from "./editor/frame/testing/view_input_window";`, resolveDir: frontend }, { globalName: "Checks" });
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    `${bundle}\nawait new Promise((done) => { const check = () => (document.body && document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20)); check(); });\n` +
      `try { return await Checks.viewInput(${JSON.stringify(planPath)}, ${PIECES}, ${events}); } catch (error) { return { error: String(error?.message ?? error) }; }\n`,
  );
  app = spawn("/usr/bin/time", ["-f", "PEAK-RSS-KB %M", testBinary(), `--test-script=${script}`, "--test-dialogs"], { cwd: dir, env });
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done) => app.on("exit", done));
  const steps = stepReader(data, STEP_FILE, STEP_TIMEOUT_MS);
  const next = () => steps.next(app, () => output);

  await next();
  await calibrate();
  let step = await next();
  const origin = originFrom(step.seen);
  const canvasCentre = centreOf(step.canvas);
  // Ctrl+O with the pointer over the plan view, which has the keyboard focus after a click.
  xdotool("mousemove", ...screenPoint(origin, canvasCentre));
  await sleep(100);
  xdotool("click", 1);
  await sleep(300);
  xdotool("key", "ctrl+o");
  step = await next();
  await wheelNotches(origin, centreOf(step.canvas));
  step = await next();
  xdotool("mousemove", ...screenPoint(origin, centreOf(step.button)));
  await sleep(100);
  xdotool("click", 1);
  step = await next();
  const centre = centreOf(step.canvas);
  xdotool("mousemove", ...screenPoint(origin, centre));
  await sleep(100);
  xdotool("mousedown", 1);
  await sleep(100);
  for (let i = 1; i <= events; i++) {
    xdotool("mousemove", ...screenPoint(origin, { x: centre.x + 4 * i, y: centre.y + (i % 2) }));
    await sleep(EVENT_GAP_MS);
  }
  xdotool("mouseup", 1);
  step = await next();
  await wheelNotches(origin, centreOf(step.canvas));
  await next();
  await Promise.race([ended, sleep(60_000)]);
  const line = output.split("\n").find((l) => l.startsWith("TEST-RESULT "));
  if (!line || line === "TEST-RESULT <failed>") throw new Error(`the script failed\n${output}`);
  result = JSON.parse(line.slice("TEST-RESULT ".length));
  if (result.error !== undefined) throw new Error(`${result.error}\n${output}`);
} finally {
  if (app !== undefined && app.exitCode === null) app.kill();
  rmSync(dir, { recursive: true, force: true });
}

console.log(`application window (WebKitGTK, Mesa software GL), ${result.canvas.width} x ${result.canvas.height} plan view: opened the plan of ${result.pieces} pieces in ${result.openMs.toFixed(0)} ms`);
for (const kind of ["2-D wheel zoom", "3-D orbit drag", "3-D wheel"]) summary(kind, result.latencies[kind] ?? []);
const times = (list) => list.map((ms) => ms.toFixed(0)).join(", ");
console.log(`3-D frames drawn at once: issued in ${times(result.frames.issued)} ms, read back after ${times(result.frames.drawn)} ms`);
const peak = Number(/PEAK-RSS-KB (\d+)/.exec(output)?.[1]);
if (Number.isFinite(peak)) console.log(`peak resident memory of the window's largest process: ${(peak / 1024).toFixed(0)} MiB`);
