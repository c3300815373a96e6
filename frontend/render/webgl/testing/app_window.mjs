// Runs page code in the application window: bundles a TypeScript entry with
// esbuild, writes it with a call into a test script, starts the test build of
// the shell under Xvfb (software GL through Mesa) with it, and answers the
// script's result. Used by the window check and the WebGL window benchmark.
// Each run has configuration and data folders of its own, with the settings
// of a returning user (no module selection at start, no tutorials).
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../../build/page_script.mjs";
import { readTestResult, removeRunFolder, testScript, windowEnv } from "../../../editor/frame/testing/window_report.mjs";

export const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");

/** The test build of the shell: QUARN_TEST_BINARY, else the usual build folders. */
export function testBinary() {
  const candidates = [process.env.QUARN_TEST_BINARY, join(frontend, "..", "build", "native", "src", "Quarn5_test")].filter(Boolean);
  const found = candidates.find((path) => existsSync(path));
  if (!found) throw new Error(`app window: no test build of the shell (set QUARN_TEST_BINARY); looked at ${candidates.join(", ")}`);
  return found;
}

/**
 * Runs `call` (a JavaScript expression over the bundle's exports `Checks`, awaited)
 * in the main window and answers its JSON result; rejects when the script
 * failed or answered an `error`. `args` go to the shell after the test
 * switches (the files named at start). With `whenReady` false the call starts
 * as soon as the page's script runs, not after its start-up ("quarn-ready"),
 * which waits for the dialogs of the files named at start. With `framebuffer`
 * (a folder) the X server keeps its screen there as the file "Xvfb_screen0";
 * `settings` are stored settings beyond those of a returning user.
 */
export async function runInWindow(entry, call, { timeoutSeconds = 300, size = "1600x1000x24", args = [], whenReady = true, framebuffer, settings = {} } = {}) {
  const bundle = await bundleScript({ contents: entry, resolveDir: frontend }, { globalName: "Checks" });
  const dir = mkdtempSync(join(tmpdir(), "quarn-window-"));
  try {
    const config = join(dir, "config", "app.quarn.q");
    mkdirSync(config, { recursive: true });
    writeFileSync(join(config, "settings.json"), JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, ...settings }));
    const script = join(dir, "script.js");
    writeFileSync(script, testScript(bundle, `return await (${call});`, { whenReady }));
    const run = spawnSync("xvfb-run", ["-a", "-s", `-screen 0 ${size}${framebuffer === undefined ? "" : ` -fbdir ${framebuffer}`}`, "dbus-run-session", "--", testBinary(), `--test-script=${script}`, ...args], {
      cwd: dir,
      env: windowEnv(dir),
      encoding: "utf8",
      timeout: timeoutSeconds * 1000,
      maxBuffer: 64 * 1024 * 1024,
    });
    return readTestResult(`${run.stdout ?? ""}\n${run.stderr ?? ""}`);
  } finally {
    removeRunFolder(dir);
  }
}
