// The page starts in a plain browser, without the desktop host.
import assert from "node:assert/strict";

export const tests = [
  {
    name: "the page starts without a host",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      assert.equal(await page.evaluate(() => document.documentElement.dataset.host), "browser");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the mesh worker instantiates the WebAssembly module",
    async run(page, baseUrl) {
      await page.goto(`${baseUrl}/index.html`);
      const manifest = await (await fetch(`${baseUrl}/quarn-host.vkb-output.json`)).json();
      const file = manifest.workers.find((w) => w.name === "tesseloperations_worker").file;
      const greeting = await page.evaluate(async (workerFile) => {
        const worker = new Worker(`/${workerFile}`, { type: "module" });
        return new Promise((done) => {
          worker.onmessage = (event) => done(event.data);
        });
      }, file);
      assert.deepEqual(greeting, { t: "ready", v: 1, engine: "wasm" });
    },
  },
];
