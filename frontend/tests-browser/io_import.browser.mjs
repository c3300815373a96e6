// Importing files named on the command line, in headless chromium under the
// fake desktop host: an OBJ with its MTL and picture (named in another order)
// an STL, a DXF, an SVG and a 3MF arrive as one batch; the STL passes
// "Import STL" and "Import mesh", the 3MF the "Import" placement dialog, by
// clicks on OK; the plan then holds the picture, its stored texture, two mesh
// elements (the OBJ's textured by the picture), the drawing's group of two
// polygons, the SVG's group of two paths and the 3MF's group; the native
// menu's File > Export > 3MF… then writes the three meshes, closed for
// printing first, and File > Export > glTF… a GLB that carries the picture. An open STL shows
// its hole in "Import mesh" (the fake host has no mesh service, so the page's
// script analysis answers), and "Fill holes" closes it. Chromium draws the
// SVG writer's golden drawing like its golden picture (QUARN_UPDATE_GOLDEN=1
// rewrites the picture; look at it before checking it in). A track library in
// the user's module folder is listed at start, and one imported through File >
// Import… and installed is stored there and listed too.
import assert from "node:assert/strict";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { crc32 } from "node:zlib";
import validator from "gltf-validator";
import { platformScript, pngBytes, probe, startWithHost } from "./page_helpers.mjs";

const FOLDER = "/home/user/parts";

/** A 4 x 2 RGBA PNG. */
function png() {
  const rows = Buffer.alloc(2 * (1 + 16), 200);
  rows[0] = 0;
  rows[17] = 0;
  return pngBytes(4, 2, 6, rows);
}

const STL = `solid part
facet normal 0 0 1
outer loop
vertex 0 0 0
vertex 20 0 0
vertex 0 20 0
endloop
endfacet
endsolid part
`;

/** A ZIP of stored entries. */
function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of Object.entries(entries)) {
    const data = Buffer.from(text);
    const fileName = Buffer.from(name);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt32LE(crc32(data), 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(fileName.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt32LE(crc32(data), 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(fileName.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, fileName, data);
    centrals.push(central, fileName);
    offset += 30 + fileName.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(centrals.length / 2, 8);
  end.writeUInt16LE(centrals.length / 2, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const MODEL =
  '<?xml version="1.0"?><model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources>' +
  '<object id="1" name="wedge" type="model"><mesh><vertices><vertex x="0" y="0" z="0"/><vertex x="30" y="0" z="0"/><vertex x="0" y="30" z="0"/></vertices>' +
  '<triangles><triangle v1="0" v2="1" v3="2"/></triangles></mesh></object></resources><build><item objectid="1"/></build></model>';

/** An open tetrahedron: three faces, one hole of three edges. */
const OPEN_STL = ["solid open", ...[
  [[0, 0, 0], [0, 10, 0], [10, 0, 0]],
  [[0, 0, 0], [10, 0, 0], [0, 0, 10]],
  [[10, 0, 0], [0, 10, 0], [0, 0, 10]],
].map((corners) => `facet normal 0 0 0\nouter loop\n${corners.map((c) => `vertex ${c.join(" ")}`).join("\n")}\nendloop\nendfacet`), "endsolid open", ""].join("\n");

const FILES = {
  "part.obj": "mtllib part.mtl\nv 0 0 0\nv 10 0 0\nv 0 10 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl skin\nf 1/1 2/2 3/3\n",
  "skin.png": png(),
  "part.mtl": "newmtl skin\nKd 1 1 1\nmap_Kd skin.png\n",
  "part.stl": STL,
  "sketch.svg": '<svg xmlns="http://www.w3.org/2000/svg"><rect x="0" y="0" width="40" height="20" fill="teal"/><circle cx="60" cy="10" r="8" stroke="navy"/></svg>',
  "wedge.3mf": zip({ "3D/3dmodel.model": MODEL }),
  "drawing.dxf": ["0", "SECTION", "2", "ENTITIES", "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "100", "21", "50", "0", "CIRCLE", "10", "50", "20", "50", "40", "20", "0", "ENDSEC", "0", "EOF", ""].join("\n"),
};

async function startWithPendingFiles(page, baseUrl, named = FILES) {
  const files = Object.entries(named).map(([name, data]) => [`${FOLDER}/${name}`, Buffer.from(data).toString("base64")]);
  await page.addInitScript({
    content: `${await platformScript("testing/fake_host.ts", "__fakeHostModule")}
      const shell = new __fakeHostModule.FakeShell();
      for (const [path, base64] of ${JSON.stringify(files)}) shell.files.addFile(path, Uint8Array.from(atob(base64), (c) => c.charCodeAt(0)));
      shell.pendingOpens = ${JSON.stringify(files.map(([path]) => path))};
      window.__fakeShell = shell;
      window.__QUARN_HOST__ = shell.page("main");`,
  });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${baseUrl}/index.html`);
  return errors;
}

async function clickOkOf(page, title) {
  const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: title }) });
  await dialog.waitFor();
  await dialog.locator('button[data-result="OK"]').click();
  await dialog.waitFor({ state: "detached" });
}

export const tests = [
  {
    name: "a library in the user's module folder is listed at start; one imported through File > Import… and installed is stored there and listed",
    async run(page, baseUrl) {
      const shipped = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "..", "assets", "modules", "quillmore_n.qzf"), "latin1");
      const named = (name) => shipped.replace('name="Quillmore N"', `name="${name}"`);
      const modules = "/home/user/.local/share/quarn5/user-files/modules";
      const errors = await startWithHost(page, baseUrl, { [`${modules}/yard_n.qzf`]: named("Yard N"), "/home/user/plans/depot_n.qzf": named("Depot N") });
      const listed = async () => {
        await page.click(".plan-area canvas", { position: { x: 300, y: 300 } });
        await page.keyboard.press("m");
        const dialog = page.locator(".vukla-modal:has(.select-modules-dialog)");
        await dialog.waitFor();
        const names = await dialog.locator("tr").allInnerTexts();
        await dialog.locator(".vukla-dialog-footer button", { hasText: "Cancel" }).click();
        return names.filter((row) => /Yard N|Depot N/.test(row)).map((row) => row.match(/Yard N|Depot N/)[0]);
      };
      assert.deepEqual(await listed(), ["Yard N"], "the stored library was scanned at start");
      await page.evaluate(() => window.__fakeShell.dialogAnswers.open.push(["/home/user/plans/depot_n.qzf"]));
      await page.evaluate(() => window.__fakeShell.clickMenu("import"));
      const question = page.locator(".vukla-modal", { hasText: "Install module" });
      await question.waitFor();
      await question.locator('[data-result="OK"]').click();
      await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), `${modules}/Depot N.qzf`);
      assert.match(await page.evaluate((path) => new TextDecoder("latin1").decode(window.__fakeShell.files.files.get(path)), `${modules}/Depot N.qzf`), /<Module name="Depot N"/);
      assert.deepEqual((await listed()).sort(), ["Depot N", "Yard N"]);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "files of the command line import as one batch through the STL and mesh dialogs",
    async run(page, baseUrl) {
      const errors = await startWithPendingFiles(page, baseUrl);
      await clickOkOf(page, "Import STL");
      await clickOkOf(page, "part.stl");
      await clickOkOf(page, "Import");
      await page.waitForFunction(() => (window.__quarn_state?.().types?.Group ?? 0) === 3);
      const state = await probe(page);
      assert.equal(state.types.Image2d, 1);
      assert.equal(state.types.Texture, 1);
      assert.equal(state.types.TriangleMesh, 2);
      assert.equal(state.selectionCount, 7);
      const nodes = await page.evaluate(() => window.quarn.plan.model.elements.map((element) => element.toNode()));
      const texture = nodes.find((node) => node._type === "Texture");
      assert.match(texture.name, /^skin\.png-[0-9a-f]{16}$/);
      assert.match(texture.dataUrl, /^data:image\/png;base64,/);
      assert.equal(texture.width, "4");
      assert.equal(nodes.find((node) => node._type === "Image2d")["texture-id"], texture.name);
      const meshes = nodes.filter((node) => node._type === "TriangleMesh");
      const textured = meshes.filter((node) => (node._items ?? []).some((material) => Object.values(material).includes(texture.name)));
      assert.equal(textured.length, 1, "the OBJ mesh uses the picture");
      const groups = Object.fromEntries(nodes.filter((node) => node._type === "Group").map((node) => [node.label, node]));
      assert.deepEqual(groups.drawing._items.map((item) => item._type), ["Polygon", "Polygon"]);
      assert.deepEqual(groups.sketch._items.map((item) => [item._type, item.fillcolor]), [["Path", "008080"], ["Path", "000000"]]);
      const wedge = groups.wedge._items[0];
      assert.equal(wedge.label, "wedge");
      assert.equal(wedge._items[0]._type, "TriangleMesh");

      // The native menu's File > Export > 3MF… writes the selected meshes.
      await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), `${FOLDER}/out.3mf`);
      await page.evaluate(() => window.__fakeShell.clickMenu("export3MF"));
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export 3MF" }) });
      await dialog.waitFor();
      assert.match(await dialog.textContent(), /Input objects: 3/);
      await dialog.locator('button[data-result="OK"]').click();
      // The three open single triangles are closed for printing before they are written.
      await page.locator(".toast-text", { hasText: "Repaired for printing" }).waitFor();
      assert.match(await page.locator(".toast-text", { hasText: "Repaired for printing" }).textContent(), /^Repaired for printing: 3 holes closed, 0 triangles removed\.$/);
      await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), `${FOLDER}/out.3mf`);
      const written = await page.evaluate((path) => Array.from(window.__fakeShell.files.files.get(path).subarray(0, 2)), `${FOLDER}/out.3mf`);
      assert.deepEqual(written, [0x50, 0x4b]);

      // File > Export > glTF… as a binary file carries the OBJ's picture as its image.
      await page.evaluate((path) => window.__fakeShell.dialogAnswers.save.push(path), `${FOLDER}/out.glb`);
      await page.evaluate(() => window.__fakeShell.clickMenu("exportGLTF"));
      const gltfDialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export glTF" }) });
      await gltfDialog.waitFor();
      await gltfDialog.locator(".export-gltf-binary input").check();
      await gltfDialog.locator('button[data-result="OK"]').click();
      await page.waitForFunction((path) => window.__fakeShell.files.files.has(path), `${FOLDER}/out.glb`);
      const glb = Buffer.from(await page.evaluate((path) => Array.from(window.__fakeShell.files.files.get(path)), `${FOLDER}/out.glb`));
      const report = await validator.validateBytes(new Uint8Array(glb));
      assert.equal(report.issues.numErrors, 0, JSON.stringify(report.issues.messages));
      const json = JSON.parse(glb.subarray(20, 20 + glb.readUInt32LE(12)).toString("utf8"));
      assert.equal(json.images.length, 1);
      assert.match(json.images[0].uri, /^data:image\/png;base64,/);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Import mesh lists the hole of an open STL and Fill holes closes it",
    async run(page, baseUrl) {
      const errors = await startWithPendingFiles(page, baseUrl, { "open.stl": OPEN_STL });
      await clickOkOf(page, "Import STL");
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "open.stl" }) });
      const holes = dialog.locator(".import-problem-holes");
      await holes.waitFor();
      assert.match(await holes.textContent(), /^1 holes \(largest perimeter 34\.1 mm\)/);
      assert.match(await dialog.textContent(), /Not watertight/);
      await dialog.locator("button.import-fix-holes").click();
      await dialog.locator(".import-dialog-message", { hasText: "Holes filled" }).waitFor();
      await holes.waitFor({ state: "detached" });
      assert.match(await dialog.textContent(), /Watertight \(manifold\)/);
      assert.match(await dialog.textContent(), /Triangles4 \(was 3\)/);
      await dialog.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => (window.__quarn_state?.().types?.TriangleMesh ?? 0) === 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "Import mesh turns the mesh by its angle inputs, read clockwise or stepped by the arrow keys",
    async run(page, baseUrl) {
      const flat = ["solid flat", "facet normal 0 0 1", "outer loop", "vertex 0 0 0", "vertex 20 0 0", "vertex 0 10 0", "endloop", "endfacet", "endsolid flat", ""].join("\n");
      const errors = await startWithPendingFiles(page, baseUrl, { "flat.stl": flat });
      await clickOkOf(page, "Import STL");
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "flat.stl" }) });
      await dialog.locator(".import-dialog-row", { hasText: "20.0 × 10.0 × 0.0 mm" }).waitFor();
      // 270 clockwise from x is a quarter turn counter-clockwise about Z.
      await dialog.locator('[data-field="import-rotation-z-reference"]').selectOption("from_x_neg");
      await dialog.locator('[data-field="import-rotation-z"]').fill("270");
      await page.keyboard.press("Tab");
      await dialog.locator('[data-field="import-rotation-x"]').click();
      await page.keyboard.press("ArrowUp");
      assert.equal(await dialog.locator('[data-field="import-rotation-x"]').inputValue(), "90.00", "the arrow steps a quarter turn");
      await dialog.locator('[data-field="import-rotation-x"]').fill("400");
      await page.keyboard.press("Tab");
      assert.equal(await dialog.locator('[data-field="import-rotation-x"]').inputValue(), "0.00", "400 is clamped to 360, a full turn");
      await dialog.locator('[data-field="import-rotation-x"]').click();
      await page.keyboard.press("ArrowUp");
      await dialog.locator("button.import-apply-rotation").click();
      // About X first (the 10 mm side stands up), then about Z (the sides swap).
      await dialog.locator(".import-dialog-row", { hasText: "0.0 × 20.0 × 10.0 mm" }).waitFor();
      assert.equal(await dialog.locator('[data-field="import-rotation-z"]').inputValue(), "0.00", "the fields go back to no turn");
      assert.equal(await dialog.locator('[data-field="import-rotation-z-reference"]').inputValue(), "from_x_neg", "and keep their reading");
      await dialog.locator('button[data-result="OK"]').click();
      await page.waitForFunction(() => (window.__quarn_state?.().types?.TriangleMesh ?? 0) === 1);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "chromium draws the SVG writer's golden drawing like its golden picture",
    async run(page, baseUrl) {
      const testdata = join(dirname(fileURLToPath(import.meta.url)), "..", "io", "formats", "vector", "testdata");
      const svg = readFileSync(join(testdata, "drawing.svg")).toString("base64");
      const picture = join(testdata, "drawing_svg.png");
      const update = process.env.QUARN_UPDATE_GOLDEN === "1";
      await page.goto(`${baseUrl}/index.html`);
      const golden = update || !existsSync(picture) ? "" : readFileSync(picture).toString("base64");
      const result = await page.evaluate(
        async ([svgBase64, goldenBase64]) => {
          const [width, height] = [250, 200];
          const load = (src) =>
            new Promise((resolve, reject) => {
              const image = new Image();
              image.onload = () => resolve(image);
              image.onerror = () => reject(new Error(`picture did not load: ${src.slice(0, 30)}`));
              image.src = src;
            });
          const pixels = (image) => {
            const canvas = document.createElement("canvas");
            canvas.width = width;
            canvas.height = height;
            const context = canvas.getContext("2d");
            context.fillStyle = "#ffffff";
            context.fillRect(0, 0, width, height);
            context.drawImage(image, 0, 0, width, height);
            return { data: context.getImageData(0, 0, width, height).data, url: canvas.toDataURL("image/png") };
          };
          const drawn = pixels(await load(`data:image/svg+xml;base64,${svgBase64}`));
          // Plan coordinates (y up, 10 x 8 drawing units) to the picture's pixels.
          const probe = (x, y) => {
            const i = (Math.round(((8 - y) / 8) * (height - 1)) * width + Math.round((x / 10) * (width - 1))) * 4;
            return [drawn.data[i], drawn.data[i + 1], drawn.data[i + 2]];
          };
          const probes = { green: probe(3.3, 1.4), yellow: probe(6, 3), white: probe(2, 6) };
          if (goldenBase64 === "") return { probes, differing: 0, url: drawn.url };
          const expected = pixels(await load(`data:image/png;base64,${goldenBase64}`));
          let differing = 0;
          for (let i = 0; i < drawn.data.length; i += 4) {
            let worst = 0;
            for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(drawn.data[i + k] - expected.data[i + k]));
            if (worst > 48) differing++;
          }
          return { probes, differing, url: drawn.url };
        },
        [svg, golden],
      );
      if (update || golden === "") writeFileSync(picture, Buffer.from(result.url.replace(/^data:image\/png;base64,/, ""), "base64"));
      assert.deepEqual(result.probes, { green: [0, 128, 0], yellow: [255, 255, 0], white: [255, 255, 255] });
      assert.ok(result.differing <= 250 * 200 * 0.01, `${result.differing} pixels differ from the golden picture`);
    },
  },
];
