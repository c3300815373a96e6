// "Save to Server" with the save option in chromium against the loopback
// stand-in of the service, with real input only: with every mesh kept by the
// cache setting, a chimney's plan saved to the server keeps no computed mesh
// while "Store meshes in the file (opens faster, uses more space)" is left
// unchecked (the setting "Store computed solids on the server" is off), and
// keeps it once the box is checked.
import assert from "node:assert/strict";
import { addChimneyAtCentre, startWithService } from "./page_helpers.mjs";
import { fileMenu, signIn, withStandIn } from "./server_files.browser.mjs";

const SETTINGS = { "/home/user/.config/quarn5/settings.json": '{"openModuleDialogAtStart": false, "disableAllTrainings": true, "csgStoreCache": "all"}' };

/** Save to Server under the name, with the save option's box as wanted; answers the box's first state and the row's text. */
async function saveToServer(page, name, check) {
  await fileMenu(page, "saveToServer");
  const option = page.locator(".server-file-dialog-save .save-option");
  await option.waitFor();
  const seen = [await option.locator("input").isChecked(), await option.textContent()];
  if (check) await option.locator("input").click();
  await page.click(".server-file-name", { clickCount: 3 });
  await page.keyboard.type(name);
  await page.click('.vukla-dialog button[data-result="OK"]');
  await page.waitForFunction((name) => window.__quarn_state().fileName === name, name);
  return seen;
}

export const tests = [
  {
    name: "Save to Server drops the computed meshes unless its save option is checked",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const errors = await startWithService(page, baseUrl, standIn.url, SETTINGS);
        await signIn(page, "ann@example.com", "correct-horse");
        await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "saveToServer")));
        await addChimneyAtCentre(page);
        await page.waitForFunction(() => window.__quarn_state().types.ParamChimney === 1);
        await page.keyboard.press("Escape");

        const saved = (name) => standIn.state.files.get("u1").get(name).bytes.toString("utf8");
        const [checked, text] = await saveToServer(page, "plain.qzf", false);
        assert.deepEqual([checked, text.startsWith("Store meshes in the file (opens faster, uses more space)")], [false, true]);
        assert.match(saved("plain.qzf"), /<ParamChimney/);
        assert.doesNotMatch(saved("plain.qzf"), /<MeshCache/);
        await saveToServer(page, "meshes.qzf", true);
        assert.match(saved("meshes.qzf"), /<MeshCache/);
        assert.deepEqual(errors, []);
      });
    },
  },
];
