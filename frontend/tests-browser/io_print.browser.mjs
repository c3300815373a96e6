// The plan print in headless chromium with real input: a plan of a 100 mm
// square and a label goes through File > Print… ("Fit on page", a typed scale,
// the page count, the info box corner) and "Save as PDF" to a download that
// qpdf checks and in whose text pdftotext finds the label and the info box;
// "Export (html)" then saves the printable document with the kept paper (the
// picture drawn by its texture's name carried as the texture's data, as in
// File > Export > SVG…); at 1:1 on A4 the rasterised page shows the square
// 283 px wide at 72 dpi and matches its golden picture, the plan's picture
// embedded as a JPEG with the pixels 300 dpi of its printed size need. In
// the desktop window on Linux "Print" hands the PDF to the shell; when that
// fails, the error is shown with the system-browser route, which writes the
// printable document under an unguessable name and opens it.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { decodePngBytes, flatPng, openThroughChooser, pictureDifference, startPage, startWithHost } from "./page_helpers.mjs";

/** A 600 x 400 px opaque picture, printed 30 x 20 mm: more pixels than 300 dpi need. */
const PICTURE = `data:image/png;base64,${flatPng(600, 400, [40, 90, 200]).toString("base64")}`;
const PLAN = [
  '<?xml version="1.0" encoding="UTF-8"?>',
  '<Plan version="5">',
  '\t<Polygon id="1" closed="true"><P pos="0,0,0"/><P pos="100,0,0"/><P pos="100,100,0"/><P pos="0,100,0"/></Polygon>',
  '\t<Text id="2" pos="10,40,0" text="Depot East" size="-12.00"/>',
  `\t<Lib id="Lib"><Texture id="4" name="yard photo" width="600" height="400" dataUrl="${PICTURE}"/></Lib>`,
  '\t<Image2d id="3" pos="60,75,0" texture-id="yard photo" width="30" height="20"/>',
  "</Plan>",
].join("\n");
const GOLDEN_PAGE = join(dirname(fileURLToPath(import.meta.url)), "..", "io", "print", "testdata", "plan_page.png");

export const tests = [
  {
    name: "File > Print… fits the plan on a page, takes a typed scale and an info box corner, and Save as PDF downloads a PDF qpdf accepts with the label and the info box as text",
    async run(page, baseUrl) {
      const errors = await startPage(page, baseUrl);
      await openThroughChooser(page, "depot.qzf", Buffer.from(PLAN));
      await page.waitForFunction(() => document.title === "Quarn - depot.qzf");
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="print"]');
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Print" }) });
      await dialog.waitFor();
      assert.match(await dialog.locator(".print-plan-width").textContent(), /^Width: 100/);
      assert.equal(await dialog.locator(".print-pages").textContent(), "Pages: 1 (1 x 1)");
      // At 1:1 on A6 landscape the square needs two rows of pages; "Fit on page" comes back to one.
      const scale = dialog.locator("input.print-scale");
      await scale.fill("1");
      await scale.press("Enter");
      await dialog.locator("select.page-format").selectOption("A6");
      await dialog.locator("select.page-orientation").selectOption("landscape");
      assert.equal(await dialog.locator(".print-pages").textContent(), "Pages: 2 (1 x 2)");
      await dialog.locator("button.print-fit").click();
      assert.equal(await scale.inputValue(), "2.00");
      assert.equal(await dialog.locator(".print-pages").textContent(), "Pages: 1 (1 x 1)");
      await dialog.locator("select.print-info-corner").selectOption("top-left");

      const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]', { hasText: "Save as PDF" }).click()]);
      assert.equal(download.suggestedFilename(), "depot.pdf");
      const file = await download.path();
      assert.match(execFileSync("qpdf", ["--check", file], { encoding: "utf8" }), /No syntax or stream encoding errors found/);
      const extracted = spawnSync("pdftotext", [file, "-"], { encoding: "utf8" });
      assert.equal(extracted.stderr, "", "pdftotext reads the pages without errors");
      const text = extracted.stdout;
      assert.match(text, /Depot East/);
      assert.match(text, /Plan\s+depot\.qzf/);
      assert.match(text, /Scale\s+1:2/);
      const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
      assert.match(info, /Title:\s+Quarn - depot\.qzf/);
      assert.match(info, /Pages:\s+1\n/);
      assert.match(info, /Page size:\s+419\.5\d* x 297\.6\d* pts/);

      // Ctrl+P opens it again with the paper kept; "Export (html)" saves the printable document, its texts escaped, under a policy without scripts.
      await page.keyboard.press("Control+p");
      await dialog.waitFor();
      assert.deepEqual([await dialog.locator("select.page-format").inputValue(), await dialog.locator("select.page-orientation").inputValue()], ["A6", "landscape"]);
      assert.equal(await dialog.locator('button[data-result="YES"]').count(), 0, "no system browser in a plain browser");
      await scale.fill("1");
      await scale.press("Enter");
      const [html] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="NO"]', { hasText: "Export (html)" }).click()]);
      assert.equal(html.suggestedFilename(), "depot.html");
      const document = readFileSync(await html.path(), "utf8");
      assert.match(document, /<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'; img-src data:">/);
      assert.match(document, /@page \{ size: 148\.000mm 105\.000mm;/);
      assert.match(document, />Depot East<\/text>/);
      assert.match(document, /<image [^>]*xlink:href="data:image\/png;base64,iVBOR/, "the picture drawn by its texture's name goes in as the texture's data");
      assert.equal(document.split('<div class="page">').length - 1, 2, "two sheets at 1:1");

      // At 1:1 on A4 portrait: the square measures 283 px at 72 dpi, the page looks like its golden picture, and the
      // picture went in as JPEG with the pixels 300 dpi of its 30 x 20 mm need (354 x 236 of its 600 x 400).
      await page.keyboard.press("Control+p");
      await dialog.waitFor();
      await dialog.locator("select.page-format").selectOption("A4");
      await dialog.locator("select.page-orientation").selectOption("portrait");
      await scale.fill("1");
      await scale.press("Enter");
      assert.equal(await dialog.locator(".print-pages").textContent(), "Pages: 1 (1 x 1)");
      const [a4] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]', { hasText: "Save as PDF" }).click()]);
      const a4File = await a4.path();
      assert.match(execFileSync("qpdf", ["--check", a4File], { encoding: "utf8" }), /No syntax or stream encoding errors found/);
      const images = execFileSync("pdfimages", ["-list", a4File], { encoding: "utf8" }).split("\n").slice(2).filter((line) => line.trim() !== "");
      assert.ok(
        images.some((line) => /^\s*1\s+\d+\s+image\s+354\s+236\s+rgb\s+3\s+8\s+jpeg\b/.test(line)),
        `the picture as a 354 x 236 JPEG among:\n${images.join("\n")}`,
      );
      const raster = join(mkdtempSync(join(tmpdir(), "print-page-")), "page");
      execFileSync("pdftoppm", ["-png", "-r", "72", "-singlefile", a4File, raster]);
      const drawn = decodePngBytes(readFileSync(`${raster}.png`));
      if (process.env.QUARN_UPDATE_GOLDEN === "1") writeFileSync(GOLDEN_PAGE, readFileSync(`${raster}.png`));
      assert.deepEqual([drawn.width, drawn.height], [596, 842]);
      // The square's hairline outline on the row through its middle (50 mm above the 15 mm margin): 283.46 points apart.
      const row = drawn.height - Math.round((15 + 50) * (72 / 25.4));
      const darkColumns = Array.from({ length: drawn.width }, (_, x) => x).filter((x) => drawn.data[(row * drawn.width + x) * 4] < 240);
      assert.ok(Math.abs(darkColumns.at(-1) - darkColumns[0] - 283) <= 1, `the square spans ${darkColumns.at(-1) - darkColumns[0]} px`);
      assert.ok(existsSync(GOLDEN_PAGE), `no golden picture ${GOLDEN_PAGE} (QUARN_UPDATE_GOLDEN=1 writes it)`);
      const difference = pictureDifference(drawn, decodePngBytes(readFileSync(GOLDEN_PAGE)));
      assert.ok(difference <= 0.002, `${(difference * 100).toFixed(2)} % of the page's pixels differ from its golden picture`);

      // File > Export > SVG… carries the picture drawn by its texture's name too.
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="file-export"]');
      await page.click('.popup-menu [data-id="exportSVG"]');
      const svgDialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export SVG" }) });
      const [svg] = await Promise.all([page.waitForEvent("download"), svgDialog.locator('button[data-result="OK"]', { hasText: "Export" }).click()]);
      assert.match(readFileSync(await svg.path(), "utf8"), /<image [^>]*xlink:href="data:image\/png;base64,iVBOR/, "the exported SVG carries the texture's picture");
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "in the desktop window on Linux Print sends the PDF to the shell; a failed print shows its error and prints through the system browser instead",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl, {}, ["menu"]);
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Print" }) });
      const print = async () => {
        await page.click('.menu-bar-item[data-menu-id="file"]');
        await page.click('.popup-menu [data-id="print"]');
        await dialog.locator('button[data-result="YES"]', { hasText: "Print" }).click();
      };
      await print();
      await page.waitForFunction(() => window.__fakeShell.printedPdfs.length === 1);
      const body = Buffer.from(await page.evaluate(() => Array.from(window.__fakeShell.printedPdfs[0])));
      const header = JSON.parse(body.subarray(4, 4 + body.readUInt32LE(0)).toString("utf8"));
      assert.match(header.title, /^Quarn - .*unnamed\.qzf$/);
      assert.deepEqual([header.widthMm, header.heightMm], [210, 297]);
      const file = join(mkdtempSync(join(tmpdir(), "print-")), "shell.pdf");
      writeFileSync(file, body.subarray(4 + body.readUInt32LE(0)));
      assert.match(execFileSync("qpdf", ["--check", file], { encoding: "utf8" }), /No syntax or stream encoding errors found/);

      await page.evaluate(() => window.__fakeShell.failCommand("print_pdf", "no printer"));
      await print();
      const failed = page.locator(".vukla-dialog", { has: page.locator(".print-failed-message", { hasText: /The plan could not be printed: .*no printer/ }) });
      await failed.locator('button[data-result="YES"]', { hasText: "Print via System Browser" }).click();
      await page.waitForFunction(() => window.__fakeShell.opened.paths.length === 1);
      const [opened, text] = await page.evaluate(() => {
        const path = window.__fakeShell.opened.paths[0];
        return [path, new TextDecoder().decode(window.__fakeShell.files.files.get(path))];
      });
      assert.match(opened, /\/quarn_\d{14}_[0-9a-f]{32}\.html$/);
      assert.match(text, /script-src 'sha256-[A-Za-z0-9+/]{43}='/);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the inventory's Print inventory opens the table Print dialog: A5 in Paper Options, Export (html) saves the printable table, Print hands it to the print window",
    async run(page, baseUrl) {
      const errors = await startWithHost(page, baseUrl);
      await page.evaluate(() => window.__fakeShell.clickMenu("showInventory"));
      await page.waitForSelector(".inventory-dialog");
      await page.click(".inventory-print");
      const dialog = page.locator(".table-print-dialog");
      await dialog.waitFor();
      await dialog.locator("select.page-format").selectOption("A5");
      await page.evaluate(() => window.__fakeShell.dialogAnswers.save.push("/home/user/inventory.html"));
      await page.locator(".vukla-dialog", { has: dialog }).locator('button[data-result="NO"]', { hasText: "Export (html)" }).click();
      await page.waitForFunction(() => window.__fakeShell.files.files.has("/home/user/inventory.html"));
      const html = await page.evaluate(() => new TextDecoder().decode(window.__fakeShell.files.files.get("/home/user/inventory.html")));
      assert.match(html, /<title>Quarn - Inventory<\/title>/);
      assert.match(html, /@page \{ size: 148\.000mm 210\.000mm;/);
      assert.match(html, /content="default-src 'none'; style-src 'unsafe-inline'; img-src data:"/);
      assert.match(html, /<h1>Inventory<\/h1>/);

      await page.click(".inventory-print");
      await dialog.waitFor();
      await page.locator(".vukla-dialog", { has: dialog }).locator('button[data-result="OK"]', { hasText: "Print" }).click();
      await page.waitForFunction(() => window.__fakeShell.windows.has("preview"));
      assert.deepEqual(errors, []);
    },
  },
];
