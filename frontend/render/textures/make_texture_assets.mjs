// Writes the texture folder's own files into frontend/assets/tex: the concrete
// paving picture (JPEG, encoded by chromium's canvas at quality 0.9), the solar
// panels' cells (PNG) and the catalogue "catalogue.json" of the folder. Usage: node render/textures/make_texture_assets.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../../build/page_script.mjs";
import { chromium } from "playwright-core";

const frontend = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
const folder = join(frontend, "assets", "tex");
const PAVING = "beton-pflastersteine80x80cm.jpg";
const CELLS = "cells.png";

const bundle = await bundleScript({ contents: `export { pavingSlab } from "./render/textures/paving_texture"; export { solarCells } from "./render/textures/solar_cells_texture";`, resolveDir: frontend }, { globalName: "Tex" });
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu", "--no-first-run"] });
const page = await browser.newPage();
await page.setContent("<!doctype html><html><body></body></html>");
await page.addScriptTag({ content: bundle });
// An RGB picture as a data URL of the type (JPEG at quality 0.9), drawn by the page's canvas.
await page.addScriptTag({
  content: `function encoded(picture, type) {
  const canvas = document.createElement("canvas");
  canvas.width = picture.width;
  canvas.height = picture.height;
  const context = canvas.getContext("2d");
  const image = context.createImageData(picture.width, picture.height);
  for (let i = 0; i < picture.width * picture.height; i++) {
    image.data.set(picture.bytes.subarray(i * 3, i * 3 + 3), i * 4);
    image.data[i * 4 + 3] = 255;
  }
  context.putImageData(image, 0, 0);
  return canvas.toDataURL(type, 0.9);
}`,
});
const [jpeg, png] = await page.evaluate(() => [encoded(Tex.pavingSlab(), "image/jpeg"), encoded(Tex.solarCells(), "image/png")].map(String));
await browser.close();
mkdirSync(folder, { recursive: true });
writeFileSync(join(folder, PAVING), Buffer.from(jpeg.split(",")[1], "base64"));
writeFileSync(join(folder, CELLS), Buffer.from(png.split(",")[1], "base64"));
writeFileSync(join(folder, "catalogue.json"), `${JSON.stringify({ prefix: "tex/", files: [PAVING, CELLS] }, null, 2)}\n`);
console.log(`wrote ${PAVING}, ${CELLS} and catalogue.json into ${folder}`);
