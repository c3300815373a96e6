// Account mirroring benchmark against the loopback service stand-in: 500 user
// modules on the device of the built application in headless chromium, signed
// in twice. The first sign-in finds an empty account (every module goes up),
// the second finds the same modules on both sides. Prints, per sign-in, the
// time from pressing Enter in the password field to the end of the mirroring
// (the inventory's account copy is read last), the requests made by kind
// (goal: one listing per collection plus one request per changed file; under
// 5 s on loopback), the page heap and the peak memory of this process.
// Usage: node bench/account_sync_bench.mjs [modules]
import { startStandIn } from "../testing/service_stand_in.mjs";
import { startWithService, typeSignIn, waitForCondition } from "../tests-browser/page_helpers.mjs";
import { printPeakMemory, servedApplication } from "./bench_support.mjs";

const count = Number(process.argv[2] ?? 500);
const folder = "/home/user/.local/share/quarn5/user-files/modules";
const files = {};
for (let i = 0; i < count; i += 1) {
  const name = `bench-${String(i).padStart(4, "0")}`;
  files[`${folder}/${name}.qzf`] = `<Module name="${name}" modified="${1700000000000 + i}"><Rail name="s${i}" kind="straight"/></Module>`;
}

const standIn = await startStandIn();
// Room for every module beside the fixture plans (the stand-in keeps 500 files by default).
standIn.state.quota.files = 10 * count;
const app = await servedApplication("account_sync_bench");
const page = await app.browser.newPage();
await startWithService(page, app.baseUrl, standIn.url, files);
// When each request arrived, beside the stand-in's log of them.
const arrivals = [];
const log = standIn.state.log;
const logLine = log.push.bind(log);
log.push = (line) => ((arrivals[log.length] = performance.now()), logLine(line));
const INVENTORY_READ = "GET /quarn/fs/api/file/quarn_data/inventory/inventory.json";

async function signInTimed(label) {
  await typeSignIn(page, "ann@example.com", "correct-horse");
  const before = standIn.state.log.length;
  const start = performance.now();
  await page.keyboard.press("Enter");
  await waitForCondition(() => standIn.state.log.slice(before).includes(INVENTORY_READ), "the end of the mirroring", 120_000);
  const ms = performance.now() - start;
  const requests = standIn.state.log.slice(before);
  const moduleRequests = requests.map((line, i) => [line, arrivals[before + i]]).filter(([line]) => line.includes("quarn_modules/modules/"));
  const phase = moduleRequests.length === 0 ? "" : `; module requests from ${(moduleRequests[0][1] - start).toFixed(0)} to ${(moduleRequests.at(-1)[1] - start).toFixed(0)} ms`;
  const kinds = new Map();
  for (const line of requests) {
    const kind = line.replace(/^(\w+) \/quarn\/([a-z-]+\/api\/[a-z-]+).*$/, "$1 $2");
    kinds.set(kind, (kinds.get(kind) ?? 0) + 1);
  }
  const stored = [...standIn.state.files.get("u1").keys()].filter((path) => path.startsWith("quarn_modules/modules/")).length;
  console.log(`${label}: ${ms.toFixed(0)} ms, ${requests.length} requests (${[...kinds].map(([kind, n]) => `${kind} ${n}`).join(", ")}); ${stored} modules in the account${phase}`);
}

await signInTimed("first sign-in, empty account");
await page.click('.menu-bar-item[data-menu-id="file"]');
await page.click('.popup-menu [data-id="signOut"]');
await signInTimed("second sign-in, same modules on both sides");
const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? 0);
console.log(`modules: ${count}; page heap in use: ${(heap / 1048576).toFixed(0)} MiB`);
printPeakMemory();
await app.close();
await standIn.close();
