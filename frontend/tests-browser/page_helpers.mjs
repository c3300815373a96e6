// Page set-up shared by the browser tests that run the application under the
// fake desktop host: platform modules bundled into page scripts, the start of
// a page whose host's file system holds given files, the screen point of an
// element, and the state probe.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { crc32, deflateSync } from "node:zlib";
import { importEntry } from "../bench/bench_support.mjs";
import { bundleScript } from "../build/page_script.mjs";

const platform = join(dirname(fileURLToPath(import.meta.url)), "..", "platform");
const bundles = new Map();
const png = await importEntry('export { decodePng } from "./render/testing/png";', "browser-tests-png");

/** A module of the platform folder bundled into a script that sets `globalName` (built once per run). */
export async function platformScript(file, globalName) {
  const key = `${file} ${globalName}`;
  if (!bundles.has(key)) {
    bundles.set(key, await bundleScript(join(platform, file), { globalName }));
  }
  return bundles.get(key);
}

/**
 * Starts the page under a fake host whose file system holds `files` and waits until it is ready; returns the page errors seen from then on.
 * `without` names host pieces the page does not get ("menu": no native menu bar, so the page shows its own).
 */
export async function startWithHost(page, baseUrl, files = {}, without = []) {
  await page.addInitScript({
    content: `${await platformScript("testing/fake_host.ts", "__fakeHostModule")}
      const shell = new __fakeHostModule.FakeShell();
      const files = ${JSON.stringify(files)};
      // A returning user who turned the start-up module dialog and the tutorials off, unless the files hold settings.
      if (!Object.keys(files).some((path) => path.endsWith("/settings.json"))) files[shell.folders.config + "/settings.json"] = '{"openModuleDialogAtStart": false, "disableAllTrainings": true}';
      for (const [path, text] of Object.entries(files)) shell.files.addFile(path, text);
      window.__fakeShell = shell;
      window.__QUARN_HOST__ = shell.page("main", { without: ${JSON.stringify(without)} });`,
  });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  return errors;
}

/** The client point of an element's origin (raised by 10), or of another point in its frame, in the plan or 3-D view. */
export const screenPointOf = (page, id, local = { x: 0, y: 0, z: 10 }) =>
  page.evaluate(
    ([id, local]) => {
      const { editor, view } = window.quarn.frame;
      const rect = view.pointer.canvas.getBoundingClientRect();
      const scale = rect.width / view.pointer.canvas.width;
      const screen = editor.worldToScreen(editor.model.find(id).worldTransform(true).applyToPoint(local));
      return { x: rect.left + screen.x * scale, y: rect.top + (view.pointer.canvas.height - screen.y) * scale };
    },
    [id, local],
  );

/** Opens the application page and waits until it is ready; answers the page errors seen from then on. */
export async function startPage(page, baseUrl) {
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${baseUrl}/index.html`);
  await page.waitForSelector("body.quarn-ready");
  return errors;
}

/** `startPage` with the page's console lines collected from the start as well. */
export async function startPageWithConsole(page, baseUrl) {
  const lines = [];
  page.on("console", (message) => lines.push(message.text()));
  const errors = await startPage(page, baseUrl);
  return { lines, errors };
}

/** The application's state probe. */
export const probe = (page) => page.evaluate(() => window.__quarn_state());

/**
 * `startWithHost` whose fake host talks to the loopback service stand-in at
 * `serviceUrl` (its base address, ending in "/quarn/"): the shell's server
 * override names it and the host's `http` forwards there with the stand-in's
 * session cookie, as the shell's HTTP transport keeps cookies. The page shows
 * its own menu bar.
 */
export async function startWithService(page, baseUrl, serviceUrl, files = {}) {
  await page.addInitScript((url) => {
    let shell;
    Object.defineProperty(window, "__fakeShell", {
      configurable: true,
      get: () => shell,
      set: (value) => {
        shell = value;
        shell.serverOverride = url;
        shell.http = (address, init = {}) =>
          fetch(address, { method: init.method ?? "GET", headers: init.headers ?? {}, body: init.body, signal: init.signal, credentials: "include" });
      },
    });
  }, serviceUrl);
  return startWithHost(page, baseUrl, files, ["menu"]);
}

/** Chooses a file through the toolbar's Load button and the page's file chooser. */
export async function openThroughChooser(page, name, bytes) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click(".toolbar-load")]);
  await chooser.setFiles({ name, mimeType: "application/octet-stream", buffer: Buffer.from(bytes) });
}

/**
 * A golden picture of what a locator shows (a dialog): its screenshot against
 * the PNG at `path`; answers the share of pixels with a
 * channel more than 48 apart (1 when the sizes differ). QUARN_UPDATE_GOLDEN=1
 * writes the screenshot as the new golden picture instead (look at it before
 * checking it in) and answers 0.
 */
export async function goldenPictureDifference(_page, locator, path) {
  const shot = await locator.screenshot({ animations: "disabled", caret: "hide" });
  if (process.env.QUARN_UPDATE_GOLDEN === "1") {
    writeFileSync(path, shot);
    return 0;
  }
  if (!existsSync(path)) throw new Error(`no golden picture ${path} (QUARN_UPDATE_GOLDEN=1 writes it)`);
  return pictureDifference(decodePngBytes(shot), decodePngBytes(readFileSync(path)));
}

/** The share of pixels of two RGBA pictures ({width, height, data}) with a channel more than 48 apart; 1 when the sizes differ. */
export function pictureDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height) return 1;
  let differing = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(a.data[i + k] - b.data[i + k]));
    if (worst > 48) differing++;
  }
  return differing / (a.width * a.height);
}

/** Adds a chimney with the toolbar's "Add Chimney…" at the middle of the plan view; answers that point. */
export async function addChimneyAtCentre(page) {
  const canvas = await page.locator(".plan-area canvas").first().boundingBox();
  const at = { x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2 };
  await page.getByTitle("Add Chimney…").click();
  await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  return at;
}

/** A PNG of 8-bit samples: the size, the colour type (2 RGB, 6 RGBA) and the filtered rows (a filter byte before each). */
export function pngBytes(width, height, colourType, rows) {
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, colourType, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

/**
 * The picture of a page rectangle as RGBA bytes, read from the screenshot in node (the
 * picture never crosses the page's evaluation boundary as a list of numbers).
 */
export async function pictureOf(page, clip) {
  return png.decodePng(new Uint8Array(await page.screenshot({ clip }))).data;
}

/** The RGBA pixels of a PNG file's bytes: width, height and data. */
export function decodePngBytes(bytes) {
  return png.decodePng(new Uint8Array(bytes));
}

/** An 8-bit RGB PNG of the size, every pixel the colour. */
export function flatPng(width, height, rgb) {
  const rows = Buffer.alloc((1 + 3 * width) * height);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) rows.set(rgb, y * (1 + 3 * width) + 1 + 3 * x);
  return pngBytes(width, height, 2, rows);
}

/** Waits until `check()` (run in node, e.g. on a stand-in's state) is true, failing with `what` after `timeoutMs`. */
export async function waitForCondition(check, what, timeoutMs = 10_000) {
  const until = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

/** File > "Sign in…" once it is offered, then the address and the password typed into the sign-in dialog; the caller presses Enter. */
export async function typeSignIn(page, email, password) {
  await page.waitForFunction(() => window.__appMenuEntries?.some((m) => m.children?.some((e) => e.id === "signIn")));
  await page.click('.menu-bar-item[data-menu-id="file"]');
  await page.click('.popup-menu [data-id="signIn"]');
  await page.click(".server-login-dialog .account-email input");
  await page.keyboard.type(email);
  await page.keyboard.press("Enter");
  await page.keyboard.type(password);
}

/**
 * Answers the window's save-or-discard question ("Modified Item") with the
 * button's text once it shows; `check(question)`, when given, looks at the
 * question's locator first. Answers its title and its buttons' texts.
 */
export async function answerSaveOrDiscard(page, button, check) {
  const question = page.locator(".vukla-dialog:has(.save-or-discard)");
  await question.waitFor();
  const seen = [await question.locator(".vukla-dialog-title").textContent(), await question.locator(".vukla-dialog-footer button").allTextContents()];
  await check?.(question);
  await question.locator(".vukla-dialog-footer button", { hasText: button }).click();
  await question.waitFor({ state: "detached" });
  return seen;
}
