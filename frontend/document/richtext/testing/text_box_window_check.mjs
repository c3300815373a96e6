// The text box in the real application window with real X input: the shell's
// test build runs under Xvfb and a session bus, and xdotool clicks and types
// as a user would, following the steps the page announces
// (document/richtext/testing/text_box_window.ts): "Add Text" asks for the
// text and the new text box is dropped with a click; a double click opens it
// in place in the window's web view, Ctrl+A and the typed words replace its text,
// Ctrl+A and Ctrl+C put them on the desktop clipboard as plain text and HTML
// (read back with xclip), Escape writes them back and Ctrl+Z takes them back;
// Ctrl+P and the Print dialog's "Print" send the plan's PDF to the shell's
// printing, which the test build prints to a file that qpdf checks; the bar's
// Inventory… (activated over the bus), the inventory's "Print inventory" and
// the table Print dialog's "Print" open the print-preview window, whose print
// the test build sends to a second file that must carry the printout's text.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node document/richtext/testing/text_box_window_check.mjs
// Ends "N passed, N failed".
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../../build/page_script.mjs";
import { activateAction, menuBar } from "../../../editor/frame/testing/menu_bar.mjs";
import { busWithoutServices, checkReport, endRun, readTestResult, testScript, windowRunFolder } from "../../../editor/frame/testing/window_report.mjs";
import { calibrate, centreOf, hasXdotool, originFrom, screenPoint, sleep, stepReader, xdotool } from "../../../editor/frame/testing/x_input.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";

const SIZE = "1280x800x24";
const STEP_FILE = "text-box-window.json";
const STEP_TIMEOUT_MS = 90_000;

const { check, abort, finish } = checkReport();

if (!process.argv.includes("--inside")) {
  // The driver runs again inside a virtual display and a session bus of its own.
  if (!hasXdotool()) {
    abort("the text box with X input", "xdotool is not installed");
  }
  const busFolder = mkdtempSync(join(tmpdir(), "quarn-text-box-bus-"));
  const busConfig = busWithoutServices(busFolder);
  const run = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${SIZE}`, "dbus-run-session", `--config-file=${busConfig}`, "--", process.execPath, fileURLToPath(import.meta.url), "--inside"], {
    stdio: "inherit",
    env: process.env,
  });
  rmSync(busFolder, { recursive: true, force: true });
  process.exit(run.status ?? 1);
}

const { dir, data, env: runEnv } = windowRunFolder("quarn-text-box-", { devel: true, language: "en" });
// The shell's test build prints to this file through GTK's print-to-file printer.
const printFile = join(dir, "printed.pdf");
const previewFile = join(dir, "preview.pdf");
const env = { ...runEnv, GTK_PRINT_BACKENDS: "file", GTK_A11Y: "none" };

let output = "";
const steps = stepReader(data, STEP_FILE, STEP_TIMEOUT_MS);
/** The next step the page announces, which must be `name`. */
async function nextStep(app, name) {
  const step = await steps.next(app, () => output);
  if (step.step !== name) throw new Error(`expected the step ${name}, the page announced ${step.step}`);
  return step;
}

/** What the desktop clipboard offers as `target` (xclip on the window's display). */
const clipboardText = (target) => spawnSync("xclip", ["-o", "-selection", "clipboard", "-t", target], { encoding: "utf8", timeout: 10_000 }).stdout ?? "";

let result;
let error;
let app;
let copied = {};
let printed;
let previewed;
try {
  const bundle = await bundleScript({ contents: `export * from "./document/richtext/testing/text_box_window";`, resolveDir: frontend }, { globalName: "Checks" });
  const script = join(dir, "script.js");
  writeFileSync(
    script,
    testScript(
      bundle,
      `try { return await Checks.textBoxInWindow(${JSON.stringify(printFile)}, ${JSON.stringify(previewFile)}); } catch (error) { return { error: String(error?.message ?? error) }; }`,
    ),
  );
  app = spawn(testBinary(), [`--test-script=${script}`, "--test-dialogs", `--test-print-to-file=${printFile}`, `--test-page-print-to-file=${previewFile}`], { cwd: dir, env });
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  const ended = new Promise((done) => app.on("exit", done));

  await nextStep(app, "calibrate");
  await calibrate();
  let step = await nextStep(app, "add-text");
  const origin = originFrom(step.seen);
  const moveTo = (p) => xdotool("mousemove", ...screenPoint(origin, p));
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
  // The words selected and copied in place reach the desktop clipboard as plain text and as the text's HTML
  // (a block in the text's font holding one span a style; the web view writes its styles out in full).
  await sleep(200);
  xdotool("key", "ctrl+a");
  xdotool("key", "ctrl+c");
  await sleep(300);
  copied = Object.fromEntries(["TARGETS", "text/plain", "text/html"].map((target) => [target, clipboardText(target)]));
  xdotool("key", "Escape");
  step = await nextStep(app, "undo");
  xdotool("key", "ctrl+z");
  step = await nextStep(app, "print");
  xdotool("key", "ctrl+p");
  step = await nextStep(app, "print-button");
  moveTo(centreOf(step.button));
  await sleep(100);
  xdotool("click", 1);
  step = await nextStep(app, "inventory");
  const gdbus = (args) => spawnSync("gdbus", args, { encoding: "utf8", timeout: 30_000 }).stdout ?? "";
  const inventory = [...menuBar(gdbus).values()].flat().find((item) => item.label === "Inventory…");
  if (inventory?.action === undefined) throw new Error("the bar has no Inventory… item");
  activateAction(gdbus, inventory.action);
  // The page asks for the inventory's Print again after a print that went to the system browser, else it ends.
  step = await nextStep(app, "print-inventory");
  while (step?.step === "print-inventory") {
    moveTo(centreOf(step.button));
    await sleep(100);
    xdotool("click", 1);
    step = await nextStep(app, "print-table");
    moveTo(centreOf(step.button));
    await sleep(100);
    xdotool("click", 1);
    step = await steps.next(app, () => output).catch(() => undefined);
  }
  await Promise.race([ended, sleep(STEP_TIMEOUT_MS)]);
  result = readTestResult(output);
  /** What qpdf's check and pdftotext make of a printed file. */
  const readPrint = (file) => ({ qpdf: spawnSync("qpdf", ["--check", file], { encoding: "utf8" }).stdout, text: spawnSync("pdftotext", [file, "-"], { encoding: "utf8" }).stdout });
  if (result.printedBytes > 0) printed = readPrint(printFile);
  if (result.previewBytes > 0) previewed = readPrint(previewFile);
} catch (failure) {
  error = failure;
} finally {
  endRun(app, dir);
}

if (error !== undefined) abort("the text box with X input", error);
check("Add Text drops a text box holding the typed text", result.added.join() === "Station", JSON.stringify(result.added));
check("a double click opens the text box in place", result.editorOpened);
check("Ctrl+A and the words typed in place replace the text, Escape keeps them", result.edited === "Halt", result.edited);
check(
  "Ctrl+A and Ctrl+C in place put the words on the desktop clipboard as plain text and HTML",
  copied["TARGETS"]?.split("\n").includes("text/html") && copied["text/plain"] === "Halt" && /^<pre [^>]*><span style="white-space: ?pre;?">Halt<\/span><\/pre>$/.test(copied["text/html"] ?? ""),
  JSON.stringify(copied),
);
check("Ctrl+Z takes the edit back", result.undone === "Station", result.undone);
check("Ctrl+P and the Print dialog's Print send the plan's PDF to the shell, which prints it to the file", result.printedBytes > 0, `${result.printedBytes} bytes`);
check(
  "the printed file passes qpdf's check and carries the text box's words",
  /No syntax or stream encoding errors found/.test(printed?.qpdf ?? "") && /Station/.test(printed?.text ?? ""),
  JSON.stringify(printed),
);
check("the inventory's Print opens the preview window, which asks to be printed", /^TEST-PAGE-PRINT preview$/m.test(output), output.split("\n").filter((line) => line.startsWith("TEST-PAGE")).join("; "));
check(
  "the preview window got the printout: its print passes qpdf's check and carries the inventory's table",
  result.previewBytes > 0 && /No syntax or stream encoding errors found/.test(previewed?.qpdf ?? "") && /Inventory/.test(previewed?.text ?? "") && /Remaining/.test(previewed?.text ?? ""),
  JSON.stringify({ ...(previewed ?? { bytes: result.previewBytes }), fallbacks: result.fallbacks }),
);
finish();
