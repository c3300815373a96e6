// The glTF export in headless chromium with real input: two boxes from "Add
// 3D shape…" united with "+" are exported through File > Export > glTF… as a
// ".glb" (the dialog waits under "Computing geometry…" while the worker's
// module is held back); gltf-validator reports no errors and three's
// GLTFLoader reads the union with the proportions the status bar shows. The
// binary choice is remembered; in 3-D the dialog offers the camera, and the
// ".gltf" text carries it with the lights. The context menu of selected
// solids offers "Export glTF…", which writes only them. File > Export > STL…
// writes the union's body, with the triangles the GLB carried.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import validator from "gltf-validator";
import { GLTFLoader } from "three/examples/jsm/loaders/GLTFLoader.js";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
import { Box3 } from "three";
import { insertSphere } from "./mesh_solids.browser.mjs";
import { probe } from "./page_helpers.mjs";

async function canvasCentre(page) {
  const boxes = await Promise.all((await page.locator("canvas").all()).map((c) => c.boundingBox()));
  const box = boxes.filter(Boolean).sort((a, b) => b.width * b.height - a.width * a.height)[0];
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

async function insertBox(page, at) {
  await page.getByTitle("Add 3D shape…").click();
  await page.locator(".vukla-dialog .new-element-kind").click();
  await page.locator(".popup-list [role=option]", { hasText: "Box" }).click();
  for (const [name, value] of Object.entries({ sizeX: 10000, sizeY: 10000, sizeZ: 3000 })) await page.locator(`.vukla-dialog input[name=${name}]`).fill(String(value));
  await page.locator('.vukla-dialog button[data-result="OK"]').click();
  await page.mouse.move(at.x, at.y, { steps: 3 });
  await page.mouse.click(at.x, at.y);
  await page.waitForTimeout(300);
}

async function openGltfDialog(page) {
  await page.click('.menu-bar-item[data-menu-id="file"]');
  await page.click('.popup-menu [data-id="file-export"]');
  await page.click('.popup-menu [data-id="exportGLTF"]');
  const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export glTF" }) });
  await dialog.waitFor();
  return dialog;
}

/** The loaded scene's triangles and world bounds. */
function threeSummary(scene) {
  scene.updateMatrixWorld(true);
  let triangles = 0;
  scene.traverse((object) => {
    if (!object.isMesh) return;
    const geometry = object.geometry;
    triangles += (geometry.index ? geometry.index.count : geometry.getAttribute("position").count) / 3;
  });
  return { triangles, box: new Box3().setFromObject(scene) };
}

// three's file loader reports progress with the browser's ProgressEvent, which Node lacks.
globalThis.ProgressEvent ??= class extends Event {};
const parse = (data) => new Promise((resolve, reject) => new GLTFLoader().parse(data, "", (gltf) => resolve(gltf), reject));

export const tests = [
  {
    name: "File > Export > glTF… waits for the union under \"Computing geometry…\", writes a GLB that gltf-validator and three's GLTFLoader accept, remembers the binary choice, in 3-D writes the camera into the .gltf, and File > Export > STL… writes the union's triangles",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const centre = await canvasCentre(page);
      // Spheres of 32 segments: more triangles than the main thread combines at once, so the union goes to the worker.
      await insertSphere(page, 5000, centre, { segments: 32 });
      await page.mouse.move(centre.x, centre.y);
      await page.mouse.down();
      await page.mouse.move(centre.x - 70, centre.y, { steps: 8 });
      await page.mouse.up();
      await page.waitForTimeout(300);
      await insertSphere(page, 5000, centre, { segments: 32 });
      await page.mouse.click(centre.x - 130, centre.y);
      await page.keyboard.down("Control");
      await page.mouse.click(centre.x + 80, centre.y);
      await page.keyboard.up("Control");
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 2);
      // The worker's module is held back, so the union is still being computed when the export starts.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await page.context().route("**/*.wasm", async (route) => {
        await held;
        await route.continue();
      });
      await page.keyboard.press("+");
      assert.equal((await probe(page)).types.CsgNode, 1);

      let dialog = await openGltfDialog(page);
      assert.equal(await dialog.locator(".export-gltf-camera").count(), 0, "no camera in the plan view");
      assert.match(await dialog.textContent(), /Export lights.*Sun intensity in lux \(for Blender\).*Export textures.*Y axis up \(glTF convention\).*Binary glTF \(\.glb\)/);
      assert.equal(await dialog.locator(".export-gltf-y-up input").isChecked(), true);
      await dialog.locator(".export-gltf-binary input").click();
      assert.equal(await dialog.locator(".export-gltf-textures input").isDisabled(), true, "a binary file always carries its textures");
      const download = page.waitForEvent("download");
      await dialog.locator('button[data-result="OK"]').click();
      const computing = page.locator(".export-computing", { hasText: "Computing geometry…" });
      await computing.waitFor();
      release();
      await computing.waitFor({ state: "detached", timeout: 20000 });
      const glb = await download;
      assert.match(glb.suggestedFilename(), /\.glb$/);
      const bytes = readFileSync(await glb.path());
      assert.equal(bytes.readUInt32LE(0), 0x46546c67);
      const report = await validator.validateBytes(new Uint8Array(bytes));
      assert.equal(report.issues.numErrors, 0, JSON.stringify(report.issues.messages));
      const loaded = await parse(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
      const { triangles, box } = threeSummary(loaded.scene);
      assert.ok(triangles >= 12, `${triangles} triangles`);
      // Y up: the plan's x stays x, its height is y. The union is as wide against its height as the status bar says
      // (the node selected afresh, so that the bar shows the final mesh).
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.mouse.click(centre.x - 130, centre.y);
      await page.waitForTimeout(300);
      const [width, , height] = (await page.locator(".status-selection-info").textContent()).match(/[\d.]+/g).map(Number);
      const size = { x: box.max.x - box.min.x, y: box.max.y - box.min.y };
      assert.ok(Math.abs(size.x / size.y - width / height) < 0.02 * (width / height), `glb ${size.x} x ${size.y}, status ${width} x ${height}`);
      await page.context().unroute("**/*.wasm");

      // The binary choice is kept; in 3-D the camera is offered and goes into the ".gltf" text with the lights.
      await page.keyboard.press("v");
      await page.waitForTimeout(500);
      dialog = await openGltfDialog(page);
      assert.equal(await dialog.locator(".export-gltf-binary input").isChecked(), true);
      assert.equal(await dialog.locator(".export-gltf-camera input").isChecked(), true);
      await dialog.locator(".export-gltf-binary input").click();
      const [text] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]').click()]);
      assert.match(text.suggestedFilename(), /\.gltf$/);
      const written = readFileSync(await text.path(), "utf8");
      const textReport = await validator.validateString(written);
      assert.equal(textReport.issues.numErrors, 0, JSON.stringify(textReport.issues.messages));
      const json = JSON.parse(written);
      assert.ok(json.nodes.some((node) => node.name === "ExportCamera" && node.camera === 0));
      assert.deepEqual(json.extensionsUsed, ["KHR_lights_punctual"]);
      assert.ok((await parse(written)).cameras.length === 1);

      // File > Export > STL… writes the union's body: the triangles the GLB carried, no operand on its own.
      await page.click('.menu-bar-item[data-menu-id="file"]');
      await page.click('.popup-menu [data-id="file-export"]');
      await page.click('.popup-menu [data-id="exportSTL"]');
      const stlDialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export STL" }) });
      await stlDialog.waitFor();
      assert.match(await stlDialog.locator(".export-dialog-info").textContent(), new RegExp(`^${triangles} triangles, `));
      const [stl] = await Promise.all([page.waitForEvent("download"), stlDialog.locator('button[data-result="OK"]').click()]);
      assert.equal(stl.suggestedFilename(), "object.stl");
      const stlBytes = readFileSync(await stl.path());
      const stlGeometry = new STLLoader().parse(stlBytes.buffer.slice(stlBytes.byteOffset, stlBytes.byteOffset + stlBytes.length));
      assert.equal(stlGeometry.getAttribute("position").count / 3, triangles);
      assert.deepEqual(errors, []);
    },
  },
  {
    name: "the context menu of a selected solid offers Export glTF…, which writes the selection alone; empty space offers no export",
    async run(page, baseUrl) {
      const errors = [];
      page.on("pageerror", (error) => errors.push(error));
      await page.goto(`${baseUrl}/index.html`);
      await page.waitForSelector("body.quarn-ready");
      const centre = await canvasCentre(page);
      await insertBox(page, centre);
      await insertBox(page, { x: centre.x - 150, y: centre.y });
      const entry = page.locator('.popup-menu [data-id="export-gltf-selection"]');
      await page.mouse.click(centre.x + 250, centre.y + 200);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 0);
      await page.mouse.click(centre.x + 250, centre.y + 200, { button: "right" });
      await page.locator(".popup-menu").first().waitFor();
      assert.equal(await entry.count(), 0, "nothing selected, no export entry");
      await page.keyboard.press("Escape");
      await page.mouse.click(centre.x, centre.y);
      await page.waitForTimeout(300);
      assert.equal((await probe(page)).selectionCount, 1);
      await page.mouse.click(centre.x, centre.y, { button: "right" });
      await entry.click();
      const dialog = page.locator(".vukla-dialog", { has: page.locator(".vukla-dialog-title", { hasText: "Export glTF" }) });
      await dialog.waitFor();
      if (await dialog.locator(".export-gltf-binary input").isChecked()) await dialog.locator(".export-gltf-binary input").click();
      const [download] = await Promise.all([page.waitForEvent("download"), dialog.locator('button[data-result="OK"]').click()]);
      const written = readFileSync(await download.path(), "utf8");
      const report = await validator.validateString(written);
      assert.equal(report.issues.numErrors, 0, JSON.stringify(report.issues.messages));
      const json = JSON.parse(written);
      assert.equal(json.meshes.length, 1, "one of the two boxes");
      const { triangles } = threeSummary((await parse(written)).scene);
      assert.equal(triangles, 12);
      assert.deepEqual(errors, []);
    },
  },
];
