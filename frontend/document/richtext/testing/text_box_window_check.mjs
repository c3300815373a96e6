// The text box in the real application window with real X input: the shell's
// test build runs under Xvfb and a session bus, and xdotool clicks and types
// as a user would, following the steps the page announces
// (document/richtext/testing/text_box_window.ts): "Add Text" asks for the
// text and the new text box is dropped with a click; a double click opens it
// in place in the window's web view, Ctrl+A and the typed words replace its text,
// Escape writes them back and Ctrl+Z takes them back.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node document/richtext/testing/text_box_window_check.mjs
// Ends "N passed, N failed".
import { spawn, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../../build/page_script.mjs";
import { checkReport, endRun, readTestResult, testScript, windowEnv } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";

const SIZE = "1280x800x24";
const STEP_FILE = "text-box-window.json";
const STEP_TIMEOUT_MS = 90_000;

const { check, abort, finish } = checkReport();

if (!process.argv.includes("--inside")) {
  // The driver runs again inside a virtual display and a session bus of its own.
  if (spawnSync("sh", ["-c", "command -v xdotool"]).status !== 0) {
    abort("the text box with X input", "xdotool is not installed");
  }
  const run = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${SIZE}`, "dbus-run-session", "--", process.execPath, fileURLToPath(import.meta.url), "--inside"], {
    stdio: "inherit",
    env: process.env,
  });
  process.exit(run.status ?? 1);
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const xdotool = (...args) => {
  const run = spawnSync("xdotool", args.map(String), { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`xdotool ${args.join(" ")}: ${run.stderr}`);
  return run.stdout;
};

/** The screen point where the driver puts the pointer so that the page can tell where its client area lies. */
const CALIBRATION = { x: 640, y: 420 };
const centreOf = (rect) => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

const dir = mkdtempSync(join(tmpdir(), "quarn-text-box-"));
const config = join(dir, "config", "app.quarn.q");
const data = join(dir, "data");
mkdirSync(config, { recursive: true });
writeFileSync(join(config, "settings.json"), '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "devel": true, "language": "en"}');
const env = windowEnv(dir, data);

/** The step file the page writes, wherever its data folder lies below the data home. */
function readStep() {
  const search = (folder) => {
    if (!existsSync(folder)) return undefined;
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isFile() && entry.name === STEP_FILE) return path;
      if (entry.isDirectory()) {
        const found = search(path);
        if (found) return found;
      }
    }
    return undefined;
  };
  const path = search(data);
  if (path === undefined) return undefined;
  try {
    return JSON.parse(readFileSync(path, "utf8"));
  } catch {
    return undefined;
  }
}

let output = "";
let lastSequence = 0;
async function nextStep(app, name) {
  const start = Date.now();
  for (;;) {
    const step = readStep();
    if (step !== undefined && step.sequence > lastSequence) {
      lastSequence = step.sequence;
      if (step.step !== name) throw new Error(`expected the step ${name}, the page announced ${step.step}`);
      await sleep(150);
      return step;
    }
    if (app.exitCode !== null) throw new Error(`the application ended before the step ${name}\n${output}`);
    if (Date.now() - start > STEP_TIMEOUT_MS) throw new Error(`no step ${name} after step ${lastSequence}\n${output}`);
    await sleep(100);
  }
}

let result;
let error;
let app;
try {
  const bundle = await bundleScript({ contents: `export * from "./document/richtext/testing/text_box_window";`, resolveDir: frontend }, { globalName: "Checks" });
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    testScript(
      bundle,
      `try { return await Checks.textBoxInWindow(); } catch (error) { return { error: String(error?.message ?? error) }; }`,
    ),
  );
  app = spawn(testBinary(), [`--test-script=${script}`, "--test-dialogs"], { cwd: dir, env });
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done) => app.on("exit", done));

  await nextStep(app, "calibrate");
  xdotool("mousemove", CALIBRATION.x - 5, CALIBRATION.y - 5);
  await sleep(100);
  xdotool("mousemove", CALIBRATION.x, CALIBRATION.y);
  let step = await nextStep(app, "add-text");
  const origin = { x: CALIBRATION.x - step.seen.x, y: CALIBRATION.y - step.seen.y };
  const moveTo = (p) => xdotool("mousemove", Math.round(origin.x + p.x), Math.round(origin.y + p.y));
  moveTo(centreOf(step.button));
  await sleep(100);
  xdotool("click", 1);
  step = await nextStep(app, "type-text");
  xdotool("type", "--delay", 40, "Station");
  xdotool("key", "Return");
  step = await nextStep(app, "drop");
  const middle = centreOf(step.canvas);
  for (let i = 1; i <= 6; i++) {
    moveTo({ x: middle.x - 60 + 10 * i, y: middle.y });
    await sleep(40);
  }
  await sleep(100);
  xdotool("click", 1);
  step = await nextStep(app, "open-box");
  moveTo(step.middle);
  await sleep(100);
  xdotool("click", "--repeat", 2, "--delay", 80, 1);
  step = await nextStep(app, "type-in-box");
  // The box was selected after the drop: the first click opened it, the second put the caret in its text.
  xdotool("key", "ctrl+a");
  xdotool("type", "--delay", 40, "Halt");
  xdotool("key", "Escape");
  step = await nextStep(app, "undo");
  xdotool("key", "ctrl+z");
  await Promise.race([ended, sleep(STEP_TIMEOUT_MS)]);
  result = readTestResult(output);
} catch (failure) {
  error = failure;
} finally {
  endRun(app, dir);
}

if (error !== undefined) abort("the text box with X input", error);
check("Add Text drops a text box holding the typed text", result.added.join() === "Station", JSON.stringify(result.added));
check("a double click opens the text box in place", result.editorOpened);
check("Ctrl+A and the words typed in place replace the text, Escape keeps them", result.edited === "Halt", result.edited);
check("Ctrl+Z takes the edit back", result.undone === "Station", result.undone);
finish();
