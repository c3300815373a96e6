// A door and a tilt-and-turn window in the real application window with real
// X input: the shell's test build runs under Xvfb and a session bus, the page
// (objects/types/testing/openings_window.ts) opens a hollow building with a
// door and a window installed in its front wall in the 3-D view, and xdotool
// clicks as a user would, following the steps the page announces: a click on
// the door opens it in about a second, five clicks on the window run its
// cycle turn, close, tilt, close, turn.
// --screenshots=DIR writes pictures of the screen (shut, door open, window
// turned, closed, tilted), read from Xvfb's framebuffer file, into DIR.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node objects/types/testing/openings_window_check.mjs
// Ends "N passed, N failed".
import { spawn, spawnSync } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../../build/page_script.mjs";
import { checkReport, endRun, readTestResult, testScript, windowRunFolder } from "../../../editor/frame/testing/window_report.mjs";
import { calibrate, hasXdotool, originFrom, screenPoint, sleep, stepReader, xdotool } from "../../../editor/frame/testing/x_input.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";

const SIZE = "1280x800x24";
const STEP_FILE = "openings.json";
const STEP_TIMEOUT_MS = 90_000;
const screenshots = process.argv.find((a) => a.startsWith("--screenshots="))?.slice("--screenshots=".length);

const { check, abort, finish } = checkReport();

if (!process.argv.includes("--inside")) {
  // The driver runs again inside a virtual display (its framebuffer in a file when pictures are asked for) and a session bus of its own.
  if (!hasXdotool()) abort("the door and the window with X input", "xdotool is not installed");
  const screen = mkdtempSync(join(tmpdir(), "quarn-openings-screen-"));
  const server = `-screen 0 ${SIZE}${screenshots ? ` -fbdir ${screen}` : ""}`;
  const run = spawnSync("xvfb-run", ["-a", "-s", server, "dbus-run-session", "--", process.execPath, fileURLToPath(import.meta.url), "--inside", ...process.argv.slice(2)], {
    stdio: "inherit",
    env: { ...process.env, QUARN_OPENINGS_SCREEN: join(screen, "Xvfb_screen0") },
  });
  process.exit(run.status ?? 1);
}

/** The file of that name below the folder, looked for at any depth. */
function findFile(folder, name) {
  if (!existsSync(folder)) return undefined;
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isFile() && entry.name === name) return path;
    if (entry.isDirectory()) {
      const found = findFile(path, name);
      if (found) return found;
    }
  }
  return undefined;
}

const { dir, data, env } = windowRunFolder("quarn-openings-");

let output = "";
const steps = stepReader(data, STEP_FILE, STEP_TIMEOUT_MS);
const nextStep = (app) => steps.next(app, () => output);

let result;
let error;
let app;
try {
  const plan = readFileSync(join(frontend, "objects", "types", "testdata", "openings_window.qzf")).toString("base64");
  const framebuffer = screenshots ? JSON.stringify(process.env.QUARN_OPENINGS_SCREEN) : "undefined";
  const bundle = await bundleScript({ contents: `export * from "./objects/types/testing/openings_window";`, resolveDir: frontend }, { globalName: "Checks" });
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    testScript(bundle, `try { return await Checks.openingsRun(${JSON.stringify(plan)}, ${framebuffer}); } catch (error) { return { error: String(error?.message ?? error) }; }`),
  );
  app = spawn(testBinary(), [`--test-script=${script}`], { cwd: dir, env });
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done) => app.on("exit", done));

  await nextStep(app);
  await calibrate();
  let step = await nextStep(app);
  const origin = originFrom(step.seen);
  const click = async (at) => {
    xdotool("mousemove", ...screenPoint(origin, { x: at.x + 6, y: at.y + 4 }));
    await sleep(100);
    xdotool("mousemove", ...screenPoint(origin, at));
    await sleep(150);
    xdotool("click", 1);
  };
  await click(step.at);
  for (step = await nextStep(app); step.step === "window"; step = await nextStep(app)) await click(step.at);
  await Promise.race([ended, sleep(STEP_TIMEOUT_MS)]);
  result = readTestResult(output);
  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    for (const name of result.pictures) {
      const file = findFile(data, name);
      if (file) copyFileSync(file, join(screenshots, name));
    }
    console.log(`pictures in ${screenshots}: ${result.pictures.join(", ")}`);
  }
} catch (failure) {
  error = failure;
} finally {
  endRun(app, dir);
}

if (error !== undefined) abort("the door and the window with X input", error);
check("a click on the door opens it in about a second", result.doorOpen === 1 && result.doorSeconds > 0.5 && result.doorSeconds < 3, `open after ${result.doorSeconds.toFixed(2)} s`);
check(
  "five clicks on the tilt-and-turn window run turn, close, tilt, close, turn",
  JSON.stringify(result.windowStates) === JSON.stringify(["turn", "closed", "tilt", "closed", "turn"]),
  result.windowStates.join(", "),
);
finish();
