// File > Publish in headless chromium against the loopback stand-in of the
// service, with real input only: offered only while signed in; "Publish
// Plan…" starts with the plan's name, the account's name and CC0, keeps
// "Publish" disabled without a title, stores author, description and licence
// in the plan (one undo step) and sends the plan with its preview picture;
// "Create Share Link…" keeps the dialog open over the daily limit and over an
// HTML error page (shown as text), refuses a page path that leaves the
// service, and shows the link built on the service's origin, which "Copy
// link" puts on the clipboard.
import assert from "node:assert/strict";
import { fileMenu, signIn, withStandIn } from "./server_files.browser.mjs";
import { probe, startWithService } from "./page_helpers.mjs";

const DIALOG = ".vukla-dialog:has(.publish-plan-dialog)";
const OK = `${DIALOG} button[data-result="OK"]`;

async function publishMenu(page, entry) {
  await page.click('.menu-bar-item[data-menu-id="file"]');
  await page.click('.popup-menu [data-id="publishMenu"]');
  await page.click(`.popup-menu [data-id="${entry}"]`);
  await page.waitForSelector(DIALOG);
}

const fileEntries = (page) => page.evaluate(() => window.__appMenuEntries.find((m) => m.id === "file").children.map((e) => e.id));
const planProperties = (page) =>
  page.evaluate(() => {
    const properties = window.quarn.frame.editor.model.properties();
    return { author: properties.author(), license: properties.license(), description: properties.description().map((run) => [run.text, run.character.size]) };
  });

async function loadYard(page, standIn, baseUrl) {
  const errors = await startWithService(page, baseUrl, standIn.url);
  assert.ok(!(await fileEntries(page).catch(() => [])).includes("publishMenu"), "not offered while signed out");
  await signIn(page, "ann@example.com", "correct-horse");
  await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "publishMenu")));
  await fileMenu(page, "loadFromServer");
  await page.locator('.server-file-row[data-name="plans"]').dblclick();
  await page.locator('.server-file-row[data-name="yard.qzf"]').dblclick();
  await page.waitForFunction(() => window.__quarn_state().fileName === "yard.qzf" && !window.__quarn_state().modified);
  return errors;
}

export const tests = [
  {
    name: "Publish Plan… starts with the plan's name, the account's name and CC0, needs a title, stores the values in the plan and sends it with its preview",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const errors = await loadYard(page, standIn, baseUrl);
        await publishMenu(page, "publishPlan");
        assert.equal(await page.inputValue(`${DIALOG} .publish-title`), "yard");
        assert.equal(await page.inputValue(`${DIALOG} .publish-author`), "Ann");
        assert.equal(await page.inputValue(`${DIALOG} .publish-license`), "cc0");
        assert.equal(await page.getAttribute(`${DIALOG} .publish-license-link`, "href"), "https://creativecommons.org/publicdomain/zero/1.0/");
        assert.equal(await page.isChecked(`${DIALOG} .publish-notify-box`), true);
        assert.match(await page.textContent(`${DIALOG} .publish-note`), /once the plan is approved, all of them become public/);
        assert.equal(await page.textContent(OK), "Publish");
        assert.equal(await page.locator(`${DIALOG} .publish-preview-image`).count(), 1);

        // Without a title (blanks count as none) "Publish" stays disabled.
        await page.click(`${DIALOG} .publish-title`, { clickCount: 3 });
        await page.keyboard.press("Backspace");
        assert.equal(await page.isDisabled(OK), true);
        await page.keyboard.type("   ");
        assert.equal(await page.isDisabled(OK), true);
        await page.keyboard.press("Control+a");
        await page.keyboard.type("Yard <b>East</b> & Co");
        assert.equal(await page.isDisabled(OK), false);
        await page.selectOption(`${DIALOG} .publish-license`, "cc-by-sa");
        assert.equal(await page.getAttribute(`${DIALOG} .publish-license-link`, "href"), "https://creativecommons.org/licenses/by-sa/4.0/");
        await page.click(`${DIALOG} .publish-description .rich-text-box`);
        await page.keyboard.type("A small yard.");
        await page.click(OK);

        await page.waitForSelector(".publish-submitted");
        assert.deepEqual(await page.$$eval(".publish-submitted p", (lines) => lines.map((line) => line.textContent)), [
          "Thank you! Your plan is now in the review queue; publication can take a few days.",
          "You will get an email once it is published.",
        ]);
        await page.click('.vukla-dialog:has(.publish-submitted) button[data-result="OK"]');
        assert.equal(await page.locator(DIALOG).count(), 0);

        const [sent] = standIn.state.submissions;
        assert.deepEqual(
          { kind: sent.kind, title: sent.title, author: sent.author, description: sent.description.trim(), license: sent.license, notify: sent.notify },
          { kind: "publish", title: "Yard <b>East</b> & Co", author: "Ann", description: "A small yard.", license: "cc-by-sa", notify: "true" },
        );
        assert.deepEqual([sent.plan.name, sent.plan.type], ["plan.qzf", "application/x-quarn-qzf"]);
        const planText = sent.plan.bytes.toString("utf8");
        assert.match(planText, /<Polygon/);
        assert.match(planText, /cc-by-sa/, "the plan sent carries its licence");
        assert.deepEqual([sent.image.name, sent.image.type, [...sent.image.bytes.subarray(0, 4)]], ["preview.png", "image/png", [137, 80, 78, 71]]);

        // The values are the plan's now, in one undo step; the description's runs are at least 14 points.
        const stored = await planProperties(page);
        assert.deepEqual([stored.author, stored.license], ["Ann", "cc-by-sa"]);
        assert.ok(stored.description.length > 0 && stored.description.every(([, size]) => size >= 14));
        assert.equal((await probe(page)).modified, true);
        await page.keyboard.press("Control+z");
        assert.deepEqual((await planProperties(page)).license, "");
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: "Create Share Link… stays open over the daily limit and an HTML error page, refuses a link off the service and copies the service's link",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        await loadYard(page, standIn, baseUrl);
        await publishMenu(page, "createShareLink");
        assert.equal(await page.textContent(OK), "Create Link");
        assert.equal(await page.locator(`${DIALOG} .publish-notify-box`).count(), 0);
        assert.match(await page.textContent(`${DIALOG} .publish-note`), /not listed in the public gallery/);
        // An author is needed too.
        await page.click(`${DIALOG} .publish-author`, { clickCount: 3 });
        await page.keyboard.press("Backspace");
        assert.equal(await page.isDisabled(OK), true);
        await page.keyboard.type("Ann Smith");

        standIn.state.submissionsPerDay = 0;
        await page.click(OK);
        await page.waitForFunction(() => document.querySelector(".publish-problem")?.textContent === "Submission limit reached — please try again tomorrow.");
        assert.equal(await page.locator(DIALOG).count(), 1);
        standIn.state.submissionsPerDay = 5;

        standIn.state.submissionAnswer = { status: 500, body: "<h1>Server <script>alert(1)</script> down</h1>" };
        await page.click(OK);
        await page.waitForFunction(() => document.querySelector(".publish-problem")?.textContent === "HTTP 500: <h1>Server <script>alert(1)</script> down</h1>");
        assert.equal(await page.locator(`${DIALOG} .publish-problem h1, ${DIALOG} .publish-problem script`).count(), 0);

        // A page path that leads off the service's origin gives no link.
        standIn.state.submissionAnswer = { pagePath: "//evil.example/steal" };
        await page.click(OK);
        await page.waitForFunction(() => document.querySelector(".publish-problem")?.textContent === "The service answered without a usable share link.");

        standIn.state.submissionAnswer = null;
        await page.click(OK);
        await page.waitForSelector(".publish-share-link");
        assert.equal(await page.locator(DIALOG).count(), 0);
        const id = standIn.state.submissions.at(-1).id;
        const link = `${standIn.origin}/gallery/shared/${id}`;
        assert.equal(await page.inputValue(".publish-share-link-text"), link);
        assert.equal(await page.textContent(".publish-share-link-caption"), "Your share link is ready:");
        await page.click(".publish-copy-link");
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent === "Link copied."));
        assert.equal(await page.evaluate(() => window.__fakeShell.clipboard.text), link);
        const shared = standIn.state.submissions.filter((s) => s.kind === "share");
        assert.deepEqual(shared.map((s) => [s.author, s.notify]), [["Ann Smith", undefined], ["Ann Smith", undefined]]);
        await page.click('.vukla-dialog:has(.publish-share-link) button[data-result="OK"]');

        // Signed out, File > Publish is no longer offered.
        await fileMenu(page, "signOut");
        await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "signIn")));
        assert.ok(!(await fileEntries(page)).includes("publishMenu"));
      });
    },
  },
];
