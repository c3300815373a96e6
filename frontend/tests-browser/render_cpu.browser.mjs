// The CPU renderers in chromium: the small scene drawn on real canvases by the
// software 2-D and 3-D renderers matches the golden images, the scene viewer falls
// back to the software renderer, and the wireframe renderer strokes real paths.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");

const entry = `
import { Software2DRenderer } from "./render/cpu/software_2d_renderer";
import { SoftwareRenderer } from "./render/cpu/software_renderer";
import { CanvasWireframeRenderer } from "./render/cpu/canvas_wireframe_renderer";
import { SceneViewer } from "./render/viewer/scene_viewer";
import { smallScene, smallSceneLights, perspectivePose, topDownPose } from "./render/testing/small_scene";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH, ZOOM_2D } from "./render/testing/golden_images";

function canvas() {
  const c = document.createElement("canvas");
  c.width = GOLDEN_WIDTH;
  c.height = GOLDEN_HEIGHT;
  c.style.width = GOLDEN_WIDTH + "px";
  c.style.height = GOLDEN_HEIGHT + "px";
  document.body.append(c);
  return c;
}

function configure(renderer) {
  renderer.setScene(smallScene());
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  renderer.setZoom(ZOOM_2D);
}

async function goldenPixels(pngBase64) {
  const bytes = Uint8Array.from(atob(pngBase64), (c) => c.charCodeAt(0));
  const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }), { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const c = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = c.getContext("2d");
  context.drawImage(bitmap, 0, 0);
  return context.getImageData(0, 0, bitmap.width, bitmap.height).data;
}

export async function compareWithGolden(kind, pngBase64) {
  const c = canvas();
  const renderer = kind === "2d" ? new Software2DRenderer() : new SoftwareRenderer();
  configure(renderer);
  await renderer.initialize(c);
  renderer.render(kind === "2d" ? topDownPose() : perspectivePose());
  const drawn = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  const golden = await goldenPixels(pngBase64);
  if (golden.length !== drawn.length) return { differing: Infinity, allowed: 0, url: "" };
  let differing = 0;
  for (let i = 0; i < drawn.length; i += 4) {
    let worst = 0;
    for (let k = 0; k < 4; k++) worst = Math.max(worst, Math.abs(drawn[i + k] - golden[i + k]));
    if (worst > GOLDEN_TOLERANCE) differing++;
  }
  return { differing, allowed: GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS, url: (await renderer.toDataUrl()).slice(0, 22) };
}

export async function viewerFallback() {
  const c = canvas();
  const quiet = { log() {}, warn() {}, error() {} };
  const viewer = new SceneViewer(c, smallScene(), "webgl", { log: quiet });
  viewer.setLights(smallSceneLights());
  viewer.camera = perspectivePose();
  await viewer.ready;
  viewer.draw();
  const pixels = viewer.canvas.getContext("2d").getImageData(0, 0, viewer.canvas.width, viewer.canvas.height).data;
  let coloured = 0;
  for (let i = 0; i < pixels.length; i += 4) if (pixels[i] !== 255 || pixels[i + 1] !== 255 || pixels[i + 2] !== 255) coloured++;
  return { name: viewer.renderer.rendererName, coloured };
}

export function wireframe() {
  const c = canvas();
  const renderer = new CanvasWireframeRenderer();
  configure(renderer);
  return renderer.initialize(c).then(() => {
    renderer.render(perspectivePose());
    const pixels = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let dark = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 100 && pixels[i + 1] < 100) dark++;
    return dark;
  });
}
`;

async function loadRenderers(page) {
  const bundle = await bundleScript({ contents: entry, resolveDir: root }, { globalName: "RenderTest" });
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: bundle });
}

const golden = (name) => readFileSync(join(root, "render", "testdata", name)).toString("base64");

export const tests = [
  {
    name: "the software 3-D renderer draws the small scene like its golden image",
    async run(page) {
      await loadRenderers(page);
      const result = await page.evaluate(([png]) => RenderTest.compareWithGolden("3d", png), [golden("small_scene_software_3d.png")]);
      assert.ok(result.differing <= result.allowed, `${result.differing} pixels differ`);
      assert.equal(result.url, "data:image/png;base64,");
    },
  },
  {
    name: "the software 2-D renderer draws the small scene like its golden image",
    async run(page) {
      await loadRenderers(page);
      const result = await page.evaluate(([png]) => RenderTest.compareWithGolden("2d", png), [golden("small_scene_software_2d.png")]);
      assert.ok(result.differing <= result.allowed, `${result.differing} pixels differ`);
    },
  },
  {
    name: "a viewer asked for webgl without a WebGL back end draws with the software 3-D renderer",
    async run(page) {
      await loadRenderers(page);
      const result = await page.evaluate(() => RenderTest.viewerFallback());
      assert.equal(result.name, "SoftwareRenderer");
      assert.ok(result.coloured > 10000, `${result.coloured} coloured pixels`);
    },
  },
  {
    name: "the canvas wireframe renderer strokes the scene's edges",
    async run(page) {
      await loadRenderers(page);
      assert.ok((await page.evaluate(() => RenderTest.wireframe())) > 500);
    },
  },
];
