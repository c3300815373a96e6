// The web-service account and server files in headless chromium against the
// loopback stand-in of the service, with real input only: sign in from the
// File menu (the token lands in the desktop's secret store; an account
// scheduled for deletion shows its notice), load a plan
// through the server file dialog, save it under a new name, rename it from
// the status bar (not onto a taken name), save over the
// quota and keep it with "Save to a local file", sign out (the token is
// revoked and leaves the store); a 7-character password and a wrong password
// are refused in their dialogs; the update bar announces a newer version and
// "Ignore this version" keeps it away after a restart; feedback with a
// screenshot is sent once the description holds more than the diagnostics;
// a rename onto a taken name is refused and a folder is shared; signing in
// mirrors the user's modules and the inventory to the account and back, and
// the user's vehicles too (a vehicle kept before signing in goes up, one
// from the account comes into the vehicle list);
// files dropped over the quota offer the storage dialog, and emptying the
// trash there lets the upload go on; a folder of 1,000 plans builds only the
// rows in view, and the wheel brings the last one; the plan gallery lists
// the newest and the best plans and opens one.
import assert from "node:assert/strict";
import { startStandIn } from "../testing/service_stand_in.mjs";
import { probe, startWithService, typeSignIn, waitForCondition } from "./page_helpers.mjs";

/** Runs `body` with a fresh stand-in, closed afterwards. */
export async function withStandIn(body) {
  const standIn = await startStandIn();
  try {
    await body(standIn);
  } finally {
    await standIn.close();
  }
}

export async function fileMenu(page, entry) {
  await page.click('.menu-bar-item[data-menu-id="file"]');
  await page.click(`.popup-menu [data-id="${entry}"]`);
}

export async function signIn(page, email, password) {
  await typeSignIn(page, email, password);
  await page.keyboard.press("Enter");
}

const rowOf = (page, name) => page.locator(`.server-file-row[data-name="${name}"]`);

/** Starts against the stand-in, signs Ann in and opens `folder` in "Load from Server". */
async function browseServerFolder(page, baseUrl, standIn, folder) {
  await startWithService(page, baseUrl, standIn.url);
  await signIn(page, "ann@example.com", "correct-horse");
  await page.waitForFunction(() => window.__fakeShell.secrets.has("server-bearer-token"));
  await fileMenu(page, "loadFromServer");
  await rowOf(page, folder).dblclick();
}
const toastTexts = (page) => page.$$eval(".toast-text", (items) => items.map((item) => item.textContent));

export const tests = [
  {
    name: "sign in, load a server plan, save it under a new name, rename it, save over the quota locally, sign out",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        standIn.state.users[0].deleteAfter = "2027-02-01T00:00:00Z";
        const errors = await startWithService(page, baseUrl, standIn.url);
        await signIn(page, "ann@example.com", "correct-horse");
        await page.waitForFunction(() => window.__fakeShell.secrets.has("server-bearer-token"));
        // The account is scheduled for deletion: a toast that stays, whose button opens the account page.
        const notice = page.locator(".toast", { hasText: "scheduled for deletion" });
        await notice.locator(".toast-action").click();
        assert.deepEqual(await page.evaluate(() => window.__fakeShell.opened.urls), [`${standIn.origin}/account/?lang=en#data-privacy`]);
        await notice.locator(".toast-close").click();
        assert.equal(standIn.state.tokens.length, 1);
        const stored = await page.evaluate(() => window.__fakeShell.secrets.get("server-bearer-token"));
        assert.equal(JSON.parse(stored).token, standIn.state.tokens[0].token);

        // Load: the folder by a double click, then the plan.
        await fileMenu(page, "loadFromServer");
        await rowOf(page, "plans").dblclick();
        await rowOf(page, "yard.qzf").dblclick();
        await page.waitForFunction(() => window.__quarn_state().fileName === "yard.qzf");
        assert.equal((await probe(page)).elementCount, 2);

        // Save to Server under a new name in the same folder.
        await fileMenu(page, "saveToServer");
        await page.waitForSelector(".server-file-dialog-save .server-file-row");
        await page.click(".server-file-name", { clickCount: 3 });
        await page.keyboard.type("copy.qzf");
        await page.click('.vukla-dialog button[data-result="OK"]');
        await page.waitForFunction(() => window.__quarn_state().fileName === "copy.qzf");
        assert.match(standIn.state.files.get("u1").get("plans/copy.qzf").bytes.toString("utf8"), /<Polygon/);
        assert.ok((await toastTexts(page)).includes("Saved copy.qzf as version 5"));

        // Rename from the status bar: onto the taken "yard" is refused, "depot" renames on the service.
        await page.click(".status-file-name");
        await page.waitForSelector(".vukla-modal .prompt-input");
        await page.keyboard.press("Control+a");
        await page.keyboard.type("yard");
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent === "A plan of that name already exists here"));
        await page.click(".status-file-name");
        await page.waitForSelector(".vukla-modal .prompt-input");
        await page.keyboard.press("Control+a");
        await page.keyboard.type("depot");
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => window.__quarn_state().fileName === "depot.qzf");
        assert.ok(standIn.state.files.get("u1").has("plans/depot.qzf") && !standIn.state.files.get("u1").has("plans/copy.qzf"));

        // Save over the byte quota: the storage dialog keeps the plan in a local file.
        standIn.state.quota.bytes = 10;
        await page.evaluate(() => window.__fakeShell.dialogAnswers.save.push("/home/user/Documents/depot.qzf"));
        await page.keyboard.press("Control+s");
        await page.waitForSelector(".server-quota-dialog");
        assert.match(await page.textContent(".quota-explanation"), /You have reached your storage quota/);
        await page.click(".quota-save-local");
        await page.waitForFunction(() => window.__quarn_state().fileName === "depot.qzf" && !document.querySelector(".server-quota-dialog"));
        assert.match(await page.evaluate(() => new TextDecoder().decode(window.__fakeShell.files.files.get("/home/user/Documents/depot.qzf"))), /<Polygon/);

        // Sign out: the token is revoked first and leaves the secret store.
        await fileMenu(page, "signOut");
        await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "signIn")));
        assert.equal(standIn.state.tokens[0].revoked, true);
        assert.equal(await page.evaluate(() => window.__fakeShell.secrets.has("server-bearer-token")), false);
        const log = standIn.state.log;
        assert.ok(log.indexOf(`DELETE /quarn/account/api/tokens/${standIn.state.tokens[0].id}`) < log.lastIndexOf("POST /quarn/login/api/logout"));
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: "a wrong password shows its reason and keeps the dialog; a 7-character password is refused before any request",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        await startWithService(page, baseUrl, standIn.url);
        await signIn(page, "ann@example.com", "wrong-password");
        await page.waitForFunction(() => document.querySelector(".account-error")?.textContent === "Wrong email address or password.");
        await page.click(".account-create");
        await page.waitForSelector(".server-signup-dialog");
        assert.equal(await page.inputValue(".server-signup-dialog .account-email input"), "ann@example.com");
        await page.click(".server-signup-dialog .account-name input");
        await page.keyboard.type("Ann");
        await page.click(".server-signup-dialog .account-password input");
        await page.keyboard.type("seven77");
        await page.click(".server-signup-dialog .account-confirm input");
        await page.keyboard.type("seven77");
        await page.click('.vukla-dialog button[data-result="OK"]');
        await page.waitForFunction(() => document.querySelector(".server-signup-dialog .account-error")?.textContent === "Please choose a password of at least 8 characters.");
        assert.equal(standIn.state.log.filter((line) => line.includes("signup")).length, 0);
      });
    },
  },
  {
    name: "the update bar shows a newer version of the service's version files; Ignore this version keeps it hidden after a restart",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        standIn.state.versions.set("latest/version-linux.json", { latest: "2027-01-05 09:30" });
        standIn.state.versions.set("latest/version-info-linux.json", { latest: "2027-01-05 09:30", message: "<b>Winter</b> release", link: "javascript:alert(1)" });
        await startWithService(page, baseUrl, standIn.url);
        await page.waitForSelector("#quarn-update-topbar");
        assert.equal(await page.textContent("#quarn-update-topbar .update-message"), "<b>Winter</b> release");
        assert.equal(await page.$("#quarn-update-topbar b"), null);
        // A link that is neither https nor loopback is not opened.
        await page.click("#quarn-update-topbar .update-open");
        assert.deepEqual(await page.evaluate(() => [...window.__fakeShell.opened.urls, ...window.__fakeShell.opened.shell]), []);
        await page.click("#quarn-update-topbar .update-ignore");
        await page.waitForFunction(() => !document.getElementById("quarn-update-topbar") && document.body.style.paddingTop === "");
        await page.waitForFunction(() => new TextDecoder().decode(window.__fakeShell.files.files.get(window.__fakeShell.folders.config + "/settings.json")).includes("2027-01-05 09:30"));
        const settings = await page.evaluate(() => new TextDecoder().decode(window.__fakeShell.files.files.get(window.__fakeShell.folders.config + "/settings.json")));
        const second = await page.context().newPage();
        const ignored = second.waitForEvent("console", (message) => message.text().includes("Update ignored by user for timestamp 2027-01-05 09:30"));
        await startWithService(second, baseUrl, standIn.url, { "/home/user/.config/quarn5/settings.json": settings });
        await ignored;
        assert.equal(await second.$("#quarn-update-topbar"), null);
      });
    },
  },
  {
    name: "Help > Send feedback… sends the report with the plan and a screenshot once the description is more than the diagnostics",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        await startWithService(page, baseUrl, standIn.url);
        await page.evaluate(() => (window.__fakeShell.screenshot = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3])));
        await page.click('.menu-bar-item[data-menu-id="help"]');
        await page.click('.popup-menu [data-id="feedback"]');
        await page.waitForSelector(".feedback-dialog .feedback-attachment");
        const send = page.locator('.vukla-dialog button[data-result="OK"]');
        await page.click(".feedback-title input");
        await page.keyboard.type("Curves too tight");
        assert.equal(await send.isDisabled(), true, "only the diagnostics block is no description");
        await page.click(".feedback-description textarea");
        await page.keyboard.press("Control+Home");
        await page.keyboard.type("The R1 curve snaps wrong.");
        assert.equal(await send.isDisabled(), false);
        await page.click(".feedback-screenshot");
        await page.waitForFunction(() => [...document.querySelectorAll(".feedback-attachment")].some((row) => row.textContent.startsWith("screenshot-")));
        await send.click();
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent === "Feedback sent. Thank you."));
        const [report] = standIn.state.feedback;
        assert.equal(report.title, "Curves too tight");
        assert.match(report.description, /^The R1 curve snaps wrong\.\n+—— Diagnostics/);
        assert.ok(report.attachments.some((a) => /\.qzf$/.test(a.name)));
        assert.deepEqual([...report.attachments.find((a) => a.name.startsWith("screenshot-")).bytes.subarray(0, 4)], [137, 80, 78, 71]);
      });
    },
  },
  {
    name: "in the server file dialog a rename onto a taken name is refused, and a folder is shared with another user",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        await startWithService(page, baseUrl, standIn.url);
        await signIn(page, "ann@example.com", "correct-horse");
        await page.waitForFunction(() => window.__fakeShell.secrets.has("server-bearer-token"));
        await fileMenu(page, "loadFromServer");
        await rowOf(page, "plans").dblclick();
        await rowOf(page, "yard.qzf").locator(".server-rename").click();
        await page.keyboard.press("Control+a");
        await page.keyboard.type("harbour.qzf");
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent === "A file of that name already exists here."));
        assert.ok(standIn.state.files.get("u1").has("plans/yard.qzf"));
        await rowOf(page, "..").dblclick();
        await rowOf(page, "projects").locator(".server-share").click();
        await page.waitForSelector(".server-share-dialog");
        await page.keyboard.type("ben@example.com");
        await page.click('.vukla-dialog:has(.server-share-dialog) button[data-result="OK"]');
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent.startsWith("Invitation recorded.")));
        assert.deepEqual(standIn.state.shares.map((share) => [share.root, share.grants.map((g) => [g.userId, g.mode])]), [["projects", [["u2", "rw"]]]]);
      });
    },
  },
  {
    name: "signing in mirrors the module library and the inventory between this device and the account",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const module = (name) => Buffer.from(`<Module name="${name}" modified="1700000000000"><Rail name="s1" kind="straight"/></Module>`);
        const data = "/home/user/.local/share/quarn5/user-files/modules";
        standIn.state.files.set("u1", new Map([
          ["quarn_modules/modules/remote.qzf", { bytes: module("Remote"), modified: 1 }],
          ["quarn_data/inventory/inventory.json", { bytes: Buffer.from(JSON.stringify({ savedAt: 5, items: [{ module: "Remote", name: "R1", available: 7 }] })), modified: 1 }],
        ]));
        standIn.state.folders.set("u1", new Set(["quarn_modules", "quarn_modules/modules", "quarn_data", "quarn_data/inventory"]));
        const files = { [`${data}/local.qzf`]: module("Local").toString("utf8") };
        const errors = await startWithService(page, baseUrl, standIn.url, files);
        await signIn(page, "ann@example.com", "correct-horse");
        // The device's module goes up, the account's comes down.
        await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), `${data}/remote.qzf`);
        await waitForCondition(() => standIn.state.files.get("u1").has("quarn_modules/modules/local.qzf"), "the device's module in the account");
        assert.match(standIn.state.files.get("u1").get("quarn_modules/modules/local.qzf").bytes.toString("utf8"), /name="Local"/);

        // The inventory shows the account's count; an edit goes back to the account when the dialog closes.
        await page.click('.menu-bar-item[data-menu-id="view"]');
        await page.click('.popup-menu [data-id="showInventory"]');
        await page.waitForSelector(".inventory-dialog");
        await page.click(".inventory-settings-button");
        await page.click(".inventory-show-unused");
        const available = page.locator(".inventory-row", { hasText: "R1" }).locator(".inventory-available");
        assert.equal(await available.inputValue(), "7");
        await available.fill("9");
        await page.keyboard.press("Tab");
        await page.click('.vukla-dialog:has(.inventory-dialog) button[data-result="CLOSE"]');
        const accountCopy = () => JSON.parse(standIn.state.files.get("u1").get("quarn_data/inventory/inventory.json").bytes.toString("utf8"));
        await waitForCondition(() => accountCopy().items.some((item) => item.name === "R1" && item.available === 9), "the edited inventory in the account");
        assert.ok(accountCopy().savedAt > 5);
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: "signing in mirrors the user's vehicles: the one kept on this device goes to the account, the account's one comes into the vehicle list",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const vehicle = (id) => `<?xml version="1.0" encoding="UTF-8"?><Vehicle modified="1700000000000"><RepObject id="${id}" label="${id}"><Group/></RepObject></Vehicle>`;
        standIn.state.files.set("u1", new Map([["quarn_data/vehicles/Theirs.qzf", { bytes: Buffer.from(vehicle("Theirs")), modified: 1 }]]));
        standIn.state.folders.set("u1", new Set(["quarn_data", "quarn_data/vehicles"]));
        const files = { "/home/user/.local/share/quarn5/user-files/vehicles/Mine.qzf": vehicle("Mine") };
        const errors = await startWithService(page, baseUrl, standIn.url, files);
        await page.locator(".vehicle-list-entry", { hasText: "Mine" }).waitFor();
        await signIn(page, "ann@example.com", "correct-horse");
        await page.locator(".vehicle-list-entry", { hasText: "Theirs" }).waitFor();
        await waitForCondition(() => standIn.state.files.get("u1").has("quarn_data/vehicles/Mine.qzf"), "the device's vehicle in the account");
        assert.match(standIn.state.files.get("u1").get("quarn_data/vehicles/Mine.qzf").bytes.toString("utf8"), /id="Mine"/);
        assert.deepEqual(errors, []);
      });
    },
  },
  {
    name: "files dropped over the storage quota open the storage dialog; emptying the trash there lets the upload go on",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const space = standIn.state.files.get("u1");
        space.set(".trash/old.qzf", { bytes: Buffer.alloc(5000), modified: 1 });
        const used = [...space.values()].reduce((sum, file) => sum + file.bytes.length, 0);
        standIn.state.quota.bytes = used + 100;
        await browseServerFolder(page, baseUrl, standIn, "plans");
        await rowOf(page, "yard.qzf").waitFor();
        // Files dragged in from the desktop: the drop carries them in its data transfer.
        const transfer = await page.evaluateHandle(() => {
          const data = new DataTransfer();
          for (const name of ["one.qzf", "two.qzf"]) data.items.add(new File([new Uint8Array(400)], name));
          return data;
        });
        await page.dispatchEvent(".server-table-box", "dragover", { dataTransfer: transfer });
        await page.dispatchEvent(".server-table-box", "drop", { dataTransfer: transfer });
        await page.waitForSelector(".server-quota-dialog");
        assert.match(await page.textContent(".quota-explanation"), /You have reached your storage quota/);
        assert.equal(await page.locator(".server-quota-dialog .quota-hint", { hasText: "export the file" }).count(), 0);
        await page.click(".quota-empty-trash");
        await page.waitForFunction(() => [...document.querySelectorAll(".toast-text")].some((t) => t.textContent === "Uploaded. one.qzf, two.qzf"));
        assert.ok(space.has("plans/one.qzf") && space.has("plans/two.qzf") && !space.has(".trash/old.qzf"));
        await rowOf(page, "two.qzf").waitFor();
      });
    },
  },
  {
    name: "a folder of 1,000 plans builds only the rows in view; scrolling with the wheel brings the last one, which can be chosen",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const space = standIn.state.files.get("u1");
        for (let i = 0; i < 1000; i += 1) space.set(`many/plan-${String(i).padStart(4, "0")}.qzf`, { bytes: Buffer.alloc(10), modified: 1700000000000 - i * 60_000 });
        standIn.state.folders.get("u1").add("many");
        await browseServerFolder(page, baseUrl, standIn, "many");
        await rowOf(page, "plan-0000.qzf").waitFor();
        assert.ok((await page.locator(".server-file-row").count()) < 150);
        const box = await page.locator(".server-table-box").boundingBox();
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        const last = rowOf(page, "plan-0999.qzf");
        for (let turn = 0; turn < 400 && (await last.count()) === 0; turn += 1) await page.mouse.wheel(0, 2000);
        await last.click();
        assert.ok((await page.locator(".server-file-row").count()) < 150);
        await page.click('.vukla-dialog button[data-result="OK"]');
        await waitForCondition(() => standIn.state.log.includes("GET /quarn/fs/api/file/many/plan-0999.qzf"), "the chosen plan's download");
      });
    },
  },
  {
    name: "File > Online Plan Gallery… lists the newest and the best plans as text and opens the chosen one under its title",
    async run(page, baseUrl) {
      await withStandIn(async (standIn) => {
        const plan = (count) => `<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">${Array.from({ length: count }, (_, i) => `<Polygon id="${i + 1}" pos="${10 * i},0,0"/>`).join("")}</Plan>`;
        const gallery = standIn.state.gallery;
        gallery.set("lists/index.json", JSON.stringify({ newest: ["newest-1.json"], best: ["best-1.json", "missing.json"] }));
        gallery.set("lists/newest-1.json", JSON.stringify({ entries: [{ id: "1", title: "<b>Yard</b>", authorName: "Ann", license: "cc0", planPath: "/gallery/plans/1.qzf", up: 3, down: 0 }] }));
        gallery.set("lists/best-1.json", JSON.stringify({ entries: [{ id: "2", title: "Harbour", authorName: "Ben", license: "cc-by", planPath: "plans/2.qzf", up: 9, down: 1 }] }));
        gallery.set("plans/1.qzf", Buffer.from(plan(1)));
        gallery.set("plans/2.qzf", Buffer.from(plan(3)));
        const errors = await startWithService(page, baseUrl, standIn.url);
        await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "signIn")));
        await fileMenu(page, "openPlanGallery");
        await page.waitForSelector(".plan-gallery-entry");
        const texts = () => page.$$eval(".plan-gallery-entry", (rows) => rows.map((row) => [row.querySelector(".plan-gallery-entry-title").textContent, row.querySelector(".plan-gallery-entry-info").textContent]));
        assert.deepEqual(await texts(), [["<b>Yard</b>", "by Ann · CC0"]]);
        assert.equal(await page.locator(".plan-gallery-entry-title b").count(), 0);
        await page.selectOption(".plan-gallery-group", "best");
        await page.waitForSelector('.plan-gallery-entry[data-id="2"]');
        assert.deepEqual(await texts(), [["Harbour", "by Ben · CC BY 4.0"]]);
        await page.click('.plan-gallery-entry[data-id="2"]');
        await page.waitForFunction(() => window.__quarn_state().fileName === "Harbour.qzf");
        assert.equal((await probe(page)).elementCount, 3);
        assert.deepEqual(errors, []);
      });
    },
  },
];
