// What every window check shares: the test script (the page's bundle run once
// the page is ready), its result read from the program's output, the end of a
// run (the program stopped, its folder
// removed), the environment of a run and a session bus without services, and
// the report of checks that ends
// "N passed, N failed".
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const RESULT = "TEST-RESULT ";

/** The JSON the test script answered; an error when it failed, answered nothing or answered an `error`. */
export function readTestResult(output) {
  const line = output.split("\n").find((l) => l.startsWith(RESULT));
  if (!line || line === `${RESULT}<failed>`) throw new Error(`the script failed\n${output}`);
  const result = JSON.parse(line.slice(RESULT.length));
  if (result?.error !== undefined) throw new Error(`${result.error}\n${output}`);
  return result;
}

const READY_WAIT = `await new Promise((done) => { const check = () => (document.body && document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20)); check(); });`;

/**
 * The test script the shell runs: the bundle, a wait until the page is ready
 * (left out with `whenReady` false), then `body` (statements that return the result).
 */
export function testScript(bundle, body, { whenReady = true } = {}) {
  return `${bundle}\n${whenReady ? `${READY_WAIT}\n` : ""}${body}\n`;
}

/**
 * The environment of a run in the folder `dir`: software GL, and configuration, data and cache folders of
 * its own below `dir`, so that runs side by side share no files.
 */
export function windowEnv(dir, data = join(dir, "data")) {
  return { ...process.env, LIBGL_ALWAYS_SOFTWARE: "1", XDG_CONFIG_HOME: join(dir, "config"), XDG_DATA_HOME: data, XDG_CACHE_HOME: join(dir, "cache") };
}

/**
 * A fresh folder for one run, named from `prefix`, with the program's settings file written (no module dialog
 * at start, no trainings, then `settings`): answers the folder, its data folder and the run's environment.
 */
export function windowRunFolder(prefix, settings = {}) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  const data = join(dir, "data");
  const config = join(dir, "config", "app.quarn.q");
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, "settings.json"), JSON.stringify({ openModuleDialogAtStart: false, disableAllTrainings: true, ...settings }));
  return { dir, data, env: windowEnv(dir, data) };
}

/**
 * Writes, in `dir`, the configuration of a session bus that starts no services, and answers its path (for
 * dbus-run-session's --config-file). GTK's printing asks the bus for the Secret Service, whose start can hang
 * until the bus's two-minute limit; on this bus the ask fails at once.
 */
export function busWithoutServices(dir) {
  const services = join(dir, "no-services");
  mkdirSync(services, { recursive: true });
  const config = join(dir, "session-bus.conf");
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN" "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><servicedir>${services}</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy></busconfig>`,
  );
  return config;
}

/**
 * Removes a run's folder. The program's helper processes (the web process, the
 * GL shader cache) may still be writing there for a moment after it ended, so
 * the whole removal is tried again for up to 5 s; a folder still left then is
 * reported, since it changes no check's result.
 */
export function removeRunFolder(dir) {
  for (let attempt = 1; ; attempt++) {
    try {
      rmSync(dir, { recursive: true, force: true });
      return;
    } catch (error) {
      if (attempt >= 20) {
        console.log(`     the run folder ${dir} is left: ${error?.message ?? error}`);
        return;
      }
      Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 250);
    }
  }
}

/** Stops the program when it still runs and removes the run's folder. */
export function endRun(app, dir) {
  if (app !== undefined && app.exitCode === null) app.kill();
  removeRunFolder(dir);
}

/** Counts the checks: `check` prints one, `abort` reports a run that could not finish as one failure and ends, `finish` prints the count and ends. */
export function checkReport() {
  let passed = 0;
  let failed = 0;
  const report = {
    check(name, ok, detail = "") {
      console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? `: ${detail}` : ""}`);
      if (ok) passed++;
      else failed++;
    },
    abort(name, error) {
      console.log(`FAIL ${name}: ${error?.message ?? error}`);
      failed++;
      report.finish();
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed`);
      process.exit(failed === 0 ? 0 : 1);
    },
  };
  return report;
}
