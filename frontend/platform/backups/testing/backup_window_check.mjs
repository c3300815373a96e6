// The backups in the real application window (the shell's test build under
// Xvfb): a saved plan is changed and backed up by the desktop store; a second
// process started meanwhile on the same data folder does not offer it; the
// first process is killed with SIGKILL; the next start offers "Recover
// Unsaved Work" with the plan, and restoring it gives the lost state hash.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node platform/backups/testing/backup_window_check.mjs
// Ends "N passed, N failed".
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { bundleScript } from "../../../build/page_script.mjs";
import { checkReport, readTestResult, removeRunFolder, testScript } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, testBinary } from "../../../render/webgl/testing/app_window.mjs";

const SETTINGS = JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, language: "en", backupIntervalMs: 500 });
const bundle = await bundleScript({ contents: `export * from "./platform/backups/testing/backup_window";`, resolveDir: frontend }, { globalName: "Checks" });
const dir = mkdtempSync(join(tmpdir(), "quarn-backup-window-"));
const config = join(dir, "config", "app.quarn.q");
mkdirSync(config, { recursive: true });
writeFileSync(join(config, "settings.json"), SETTINGS);

const runs = [];

/** Starts the shell on the shared folders with `call` as its script; answers the process and its result. */
function start(name, call) {
  const script = join(dir, `${name}.js`);
  writeFileSync(
    script,
    testScript(bundle, `return await (${call});`),
  );
  const child = spawn("xvfb-run", ["-a", "-s", "-screen 0 1280x800x24", "dbus-run-session", "--", testBinary(), `--test-script=${script}`], {
    cwd: dir,
    // The runs share the configuration and data folders (the backups and the
    // instance registry live there) but each has a cache folder of its own:
    // with one web cache folder for two processes the first window's calls
    // stop answering once the second starts.
    env: {
      ...process.env,
      LIBGL_ALWAYS_SOFTWARE: "1",
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_DATA_HOME: join(dir, "data"),
      XDG_CACHE_HOME: join(dir, `cache-${name}`),
    },
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let out = "";
  child.stdout.on("data", (chunk) => (out += chunk));
  child.stderr.on("data", (chunk) => (out += chunk));
  const result = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${name}: no result in time\n${out}`)), 120_000);
    child.on("exit", () => {
      clearTimeout(timer);
      try {
        resolve(readTestResult(out));
      } catch (error) {
        reject(new Error(`${name}: ${error.message}`));
      }
    });
  });
  result.catch(() => {});
  const run = { child, result, output: () => out, exited: false };
  child.on("exit", () => (run.exited = true));
  runs.push(run);
  return run;
}

/** SIGKILL to the process group of the run (xvfb-run, the bus and the shell). */
const kill = (run) => {
  if (run.exited) return;
  try {
    process.kill(-run.child.pid, "SIGKILL");
  } catch {
    // Already gone.
  }
};

/**
 * Ends what is left of a run's process group, also after xvfb-run itself has
 * ended (its display server may still be shutting down and writing to the
 * run's cache folder), and waits until the group is gone (at most 10 s).
 */
async function endGroup(run) {
  const end = Date.now() + 10_000;
  for (let signal = "SIGKILL"; Date.now() < end; signal = 0) {
    try {
      process.kill(-run.child.pid, signal);
    } catch {
      return;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
}

const lostFile = join(dir, "data", "app.quarn.q", "backup-window-lost.json");
const until = async (what, probe, timeoutMs = 120_000) => {
  const end = Date.now() + timeoutMs;
  while (!probe()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 100));
  }
};

const { check, finish } = checkReport();

const first = start("lose", "Checks.loseWork()");
try {
  await until("the first window's backup", () => existsSync(lostFile)).catch((error) => {
    throw new Error(`${error.message}\n${first.output()}`);
  });
  const lost = JSON.parse(readFileSync(lostFile, "utf8"));
  const second = start("second", "Checks.recoveryOffered()");
  const whileOpen = await second.result;
  check("a second process does not offer the plan the first has open", whileOpen.offered === false, `decided after ${whileOpen.decidedAfterMs} ms`);
  const firstGone = first.exited ? Promise.resolve() : new Promise((done) => first.child.once("exit", done));
  kill(first);
  await firstGone;
  const third = start("recover", "Checks.recover()");
  const recovered = await third.result;
  check("the next start offers Recover Unsaved Work with the plan", recovered.title === "Recover Unsaved Work" && recovered.rows.join() === "yard.qzf", JSON.stringify([recovered.title, recovered.rows]));
  check(
    "the restored plan has the lost state hash and counts as modified",
    recovered.state.stateHash === lost.stateHash && recovered.state.modified === true && recovered.state.elementCount === lost.elementCount,
    `${recovered.state.stateHash} / ${lost.stateHash}`,
  );
} catch (error) {
  check("the backup window check ran", false, String(error?.message ?? error));
} finally {
  for (const run of runs) await endGroup(run);
  removeRunFolder(dir);
}
finish();
