// The platform layer in headless chromium without the desktop host: start-up,
// the command wrapper's fallbacks, the state hash and the new-tab hand-off
// through window messages. Platform modules are bundled on the fly and put
// into the served page under a global name.
import assert from "node:assert/strict";
import { platformScript } from "./page_helpers.mjs";

async function startedPage(page, baseUrl, hash = "") {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${baseUrl}/index.html${hash}`);
  await page.waitForSelector("body.quarn-ready");
  return errors;
}

export const tests = [
  {
    name: "the page starts without a host, with no failure banner and no start overlay",
    async run(page, baseUrl) {
      const errors = await startedPage(page, baseUrl);
      const state = await page.evaluate(() => ({
        banner: document.getElementById("startup-failure-banner") !== null,
        loader: document.getElementById("loader") !== null,
        platform: document.documentElement.dataset.platform,
        probe: window.__quarn_state(),
      }));
      assert.equal(state.banner, false);
      assert.equal(state.loader, false);
      assert.equal(state.platform, "other");
      assert.equal(state.probe.build, "6985");
      assert.equal(state.probe.modal, null);
      assert.equal(state.probe.focus, "plan");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "invokeCommand answers its fallback without a host and rejects without one",
    async run(page, baseUrl) {
      await startedPage(page, baseUrl);
      await page.addScriptTag({ content: await platformScript("invoke.ts", "__invoke") });
      const answers = await page.evaluate(async () => {
        const { invokeCommand } = window.__invoke;
        const rejected = await invokeCommand("ux_bridge_port").then(() => "resolved", (error) => error.message);
        return {
          list: await invokeCommand("take_pending_open_files", {}, []),
          nothing: await invokeCommand("ux_bridge_port", undefined, null),
          undefinedFallback: (await invokeCommand("install_kind", undefined, undefined)) === undefined,
          rejected,
        };
      });
      assert.deepEqual(answers, {
        list: [],
        nothing: null,
        undefinedFallback: true,
        rejected: "ux_bridge_port: the host's invoke interface is not available",
      });
    },
  },
  {
    name: "the state hash ignores the camera and the numbering in the browser's XML",
    async run(page, baseUrl) {
      await startedPage(page, baseUrl);
      await page.addScriptTag({ content: await platformScript("state_hash.ts", "__stateHash") });
      const hashes = await page.evaluate(() => {
        const { stateHash } = window.__stateHash;
        const plan = '<Plan version="5"><Properties><viewCfg camera="1"/></Properties><A id="x"/><B to="x"/></Plan>';
        return [
          stateHash(plan),
          stateHash(plan.replace('camera="1"', 'camera="2"')),
          stateHash(plan.replaceAll('"x"', '"renamed"')),
          stateHash(plan.replace("<B ", '<B pos="1" ')),
        ];
      });
      assert.match(hashes[0], /^[0-9a-f]{16}$/);
      assert.equal(hashes[1], hashes[0]);
      assert.equal(hashes[2], hashes[0]);
      assert.notEqual(hashes[3], hashes[0]);
    },
  },
  {
    name: "a new browser window takes its plan from the opener through window messages",
    async run(page, baseUrl) {
      await startedPage(page, baseUrl);
      await page.addScriptTag({ content: await platformScript("new_tab.ts", "__newTab") });
      const popupOpened = page.context().waitForEvent("page");
      const plan = [...new TextEncoder().encode('<?xml version="1.0" encoding="UTF-8"?><Plan version="5"/>')];
      await page.evaluate((bytes) => window.__newTab.openInNewTab({ name: "yard.qzf", dataAsArray: bytes, unsaved: true }), plan);
      const popup = await popupOpened;
      await popup.waitForSelector("body.quarn-ready");
      await popup.waitForFunction(() => document.title === "Quarn - yard.qzf");
      const state = await popup.evaluate(() => window.__quarn_state());
      assert.equal(state.fileName, "yard.qzf");
      assert.equal(state.modified, true);
      assert.equal(await popup.evaluate(() => location.hash), "");
    },
  },
  {
    name: "an uncaught error is posted as JSON to the feedback path of the page's own origin",
    async run(page, baseUrl) {
      await startedPage(page, baseUrl);
      const reports = [];
      let reported;
      const firstReport = new Promise((resolve) => (reported = resolve));
      await page.route("**/quarn/feedback/api/exception", async (route) => {
        const request = route.request();
        reports.push({ method: request.method(), type: request.headers()["content-type"], body: request.postDataJSON() });
        await route.fulfill({ status: 204, body: "" });
        reported();
      });
      await page.evaluate(() => setTimeout(() => {
        throw new Error("boom in a timer");
      }, 0));
      await firstReport;
      assert.equal(reports.length, 1);
      assert.equal(reports[0].method, "POST");
      assert.equal(reports[0].type, "application/json;charset=UTF-8");
      assert.equal(reports[0].body.pageUrl, `${baseUrl}/index.html`);
      assert.match(reports[0].body.message, /boom in a timer/);
      assert.match(reports[0].body.error, /Error: boom in a timer/);
    },
  },
];
