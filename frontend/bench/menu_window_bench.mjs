// Menu refresh in the application window: the window version of menu_bench.mjs.
// The shell's test build runs under Xvfb on a session bus of its own with its
// GTK menu bar. Before the page starts, the page code counts the menu
// plugin's host calls (a menu item's enabled, checked or accelerator state);
// once the window is ready it sends keyup and pointerup events to the
// document, where the menu refresh listens, and notes the time they take in
// batches (the refresh runs inside the event) and the host calls. With nothing
// changed the goal is under 3 % of a 60 Hz frame (0.5 ms) and no host call;
// then one check setting ("Rulers in 2D") is flipped before each event, which
// must cost one call. Prints median, 95th percentile and worst, the calls, and
// the peak resident memory of the window's largest process.
// Usage: node bench/menu_window_bench.mjs [events]   (QUARN_TEST_BINARY names the shell's test build)
import { spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { runInWindow } from "../render/webgl/testing/app_window.mjs";

const events = Number(process.argv[2] ?? 500);
if (!process.argv.includes("--inside")) {
  // The driver runs again under time(1), which reports the peak memory of the largest process it waited for.
  const run = spawnSync("/usr/bin/time", ["-f", "peak resident memory of the window's largest process: %M KiB", process.execPath, fileURLToPath(import.meta.url), String(events), "--inside"], { stdio: "inherit" });
  process.exit(run.status ?? 1);
}
const GOAL_MS = 0.5;
const CHECK_SETTING = "showRulersIn2d";

const entry = `
/**
 * Counts the host calls of the menu plugin: the host's invoke posts each
 * command (a menu item's enabled, checked or accelerator state) with fetch to
 * "/__ipc/plugin:menu|…".
 */
export function countHostCalls() {
  const counter = { calls: 0, commands: {} };
  const post = window.fetch.bind(window);
  window.fetch = (input, init) => {
    const url = decodeURIComponent(String(input instanceof Request ? input.url : input));
    const at = url.indexOf("/__ipc/plugin:menu|");
    if (at >= 0) {
      const command = url.slice(at + "/__ipc/".length);
      counter.calls++;
      counter.commands[command] = (counter.commands[command] ?? 0) + 1;
    }
    return post(input, init);
  };
  return counter;
}

const ready = () => new Promise((done) => { const check = () => (document.body.classList.contains("quarn-ready") ? done() : setTimeout(check, 20)); check(); });
const pause = () => new Promise((done) => setTimeout(done, 0));

function event(type) {
  return type === "keyup" ? new KeyboardEvent("keyup", { key: "Shift", code: "ShiftLeft", bubbles: true }) : new PointerEvent("pointerup", { bubbles: true, pointerType: "mouse" });
}

/**
 * Per kind of event, in batches (the page's clock counts whole milliseconds):
 * the time per event and the host calls with nothing changed, then with the
 * check setting flipped before each event (the flip itself refreshes too).
 */
export async function run(counter, events, setting) {
  await ready();
  const settings = window.quarn.settings;
  if (document.querySelector(".menu-bar")?.hidden !== true) throw new Error("menu window bench: the window shows no native menu bar");
  for (let i = 0; i < 50; i++) { document.dispatchEvent(event("keyup")); document.dispatchEvent(event("pointerup")); }
  await pause();
  const result = {};
  const BATCH = 50;
  for (const type of ["keyup", "pointerup"]) {
    for (const changed of [false, true]) {
      const times = [];
      const before = counter.calls;
      for (let done = 0; done < events; done += BATCH) {
        const start = performance.now();
        for (let i = 0; i < BATCH; i++) {
          if (changed) settings.setBoolean(setting, !settings.getBoolean(setting));
          document.dispatchEvent(event(type));
        }
        times.push((performance.now() - start) / BATCH);
        await pause();
      }
      result[type + (changed ? " with the check setting flipped before each" : " with nothing changed")] = { times, calls: (counter.calls - before) / (times.length * BATCH) };
    }
  }
  return { result, commands: counter.commands };
}
`;

const call = `(async () => {
  try {
    const counter = Checks.countHostCalls();
    return await Checks.run(counter, ${events}, ${JSON.stringify(CHECK_SETTING)});
  } catch (error) {
    return { error: String(error?.message ?? error) };
  }
})()`;

const { result, commands } = await runInWindow(entry, call, { whenReady: false, size: "1280x800x24" });
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
console.log(`menu host commands seen: ${JSON.stringify(commands)}`);
for (const [name, { times, calls }] of Object.entries(result).sort(([a], [b]) => a.localeCompare(b))) {
  const sorted = [...times].sort((a, b) => a - b);
  const ms = (value) => `${(value * 1000).toFixed(0)} µs`;
  const goal = name.endsWith("nothing changed") ? ` (goal under ${GOAL_MS} ms, no host call)` : " (the setting's write and its listeners included)";
  console.log(`menu refresh on ${name}: median ${ms(quantile(sorted, 0.5))}, p95 ${ms(quantile(sorted, 0.95))}, worst ${ms(sorted.at(-1))} per event over batches of 50${goal}; ${calls} host calls each; ${events} events`);
}
