// Runs the browser tests: serves frontend/dist on the loopback interface,
// starts Debian's chromium headless (a fresh profile each run) through playwright-core and runs every
// tests-browser/*.browser.mjs. Each file exports `tests`, a list of
// { name, run(page, baseUrl) } (with `newUser: true` the page starts without
// stored settings; with `systemClipboard: true` it uses the browser's clipboard,
// which all contexts share, so such tests take turns). Ends with the line
// "N passed, N failed".
import { readdirSync } from "node:fs";
import { join, resolve, dirname } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { availableParallelism } from "node:os";
import { chromium } from "playwright-core";
import { serveDist } from "../build/serve_dist.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const dist = resolve(here, "..", "dist");
/** Settings stored before a page starts: the module selection does not open at start, and no tutorial runs. */
const SEED_SETTINGS = `if (localStorage.getItem("quarn5/settings.json") === null) localStorage.setItem("quarn5/settings.json", '{"openModuleDialogAtStart": false, "disableAllTrainings": true}');`;

const filter = process.argv[2];
const testFiles = readdirSync(here).filter((f) => f.endsWith(".browser.mjs")).sort();
const server = await serveDist(dist);
const baseUrl = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: [
    "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--disable-quic",
  ],
});

// Tests run in several browser contexts at once, each with its own storage, so they share nothing but
// the server and the browser process. A context serves one test after another: between tests its
// pages are closed and its storage, routes and permissions cleared, while its cache of loaded and
// compiled scripts stays, so the next page start neither fetches nor compiles the bundle again. A test
// that starts as a new user gets a fresh context of its own. BROWSER_TEST_JOBS overrides the count.
const jobs = Math.max(1, Number(process.env.BROWSER_TEST_JOBS) || Math.min(4, availableParallelism()));
const queue = [];
for (const file of testFiles) {
  const { tests } = await import(pathToFileURL(join(here, file)).href);
  for (const test of tests) {
    const name = `${file}: ${test.name}`;
    if (!filter || name.includes(filter)) queue.push({ name, test });
  }
}

/** A returning user's context: the module selection does not open at start, and no tutorial runs. */
async function returningUserContext() {
  const context = await browser.newContext();
  await context.addInitScript(SEED_SETTINGS);
  return context;
}

/**
 * Clears what one test left in a kept context: its pages, then the site's storage, routes and
 * permissions. The pages close first, so what they write as they go (settings, the open-plan
 * registry, backups) is cleared with the rest instead of reaching the next test.
 */
async function clearForNextTest(context) {
  for (const open of context.pages()) await open.close();
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send("Storage.clearDataForOrigin", { origin: baseUrl, storageTypes: "all" });
  await cdp.detach();
  await page.close();
  await context.unrouteAll({ behavior: "ignoreErrors" });
  await context.clearPermissions();
  await context.clearCookies();
}

// A test that has not ended after this long fails, and its context is closed, which ends whatever
// the test still waits for: one hung test costs minutes, never the whole run.
const TEST_TIME_LIMIT_MS = 240_000;

// The browser's clipboard is one for all its contexts: tests that use it run one at a time.
let clipboardTurn = Promise.resolve();
function inClipboardTurn(body) {
  const turn = clipboardTurn.then(body);
  clipboardTurn = turn.catch(() => {});
  return turn;
}

let passed = 0;
let failed = 0;
/** Runs one test in `context`; answers false when it ran out of time (its context is then unusable). */
async function runOne({ name, test }, context) {
  const page = await context.newPage();
  const started = performance.now();
  const took = () => `(${((performance.now() - started) / 1000).toFixed(1)} s)`;
  let timer;
  const timeLimit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out after ${TEST_TIME_LIMIT_MS / 1000} s`)), TEST_TIME_LIMIT_MS);
  });
  try {
    const body = () => test.run(page, baseUrl);
    await Promise.race([test.systemClipboard ? inClipboardTurn(body) : body(), timeLimit]);
    passed += 1;
    console.log(`ok   ${name} ${took()}`);
    return true;
  } catch (error) {
    failed += 1;
    console.log(`FAIL ${name} ${took()}\n     ${String(error?.stack ?? error).split("\n").join("\n     ")}`);
    return !String(error?.message).startsWith("timed out after");
  } finally {
    clearTimeout(timer);
  }
}
async function worker() {
  let kept;
  for (let next = queue.shift(); next; next = queue.shift()) {
    if (next.test.newUser) {
      const context = await browser.newContext();
      await runOne(next, context);
      await context.close().catch(() => {});
      continue;
    }
    kept ??= await returningUserContext();
    const usable = await runOne(next, kept);
    const cleared = usable && (await clearForNextTest(kept).then(() => true, () => false));
    if (!cleared) {
      // A context that timed out or cannot be cleared is not reused.
      await kept.close().catch(() => {});
      kept = undefined;
    }
  }
  await kept?.close();
}
await Promise.all(Array.from({ length: Math.min(jobs, queue.length) }, worker));
await browser.close();
server.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
