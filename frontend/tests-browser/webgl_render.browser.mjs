// The WebGL renderer in headless chromium (SwiftShader): the small scene against
// the software 3-D golden image, the environment picture (shadows, water, sky
// at a fixed time) against its own golden image, context loss, a context without
// depth textures, the track-side, props, viaduct and bridge scenes and the railway buildings against their software golden pictures, the shading cases, a 200,000-vertex buffer, levels of detail, and generated
// textures drawn by the built textures worker. QUARN_UPDATE_GOLDEN=1 rewrites
// render/testdata/webgl_environment.png (look at it before checking it in).
import assert from "node:assert/strict";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { bundleScript } from "../build/page_script.mjs";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const ENVIRONMENT_GOLDEN = join(root, "render", "testdata", "webgl_environment.png");

const entry = `
export * from "./render/webgl/testing/browser_checks";
export { environmentPicture, PICTURE_TOLERANCE } from "./editor/views/testing/environment_picture";
export { tracksideAgainstSoftware } from "./objects/trackside/testing/trackside_browser_check";
export { propsAgainstSoftware } from "./objects/props/testing/props_browser_check";
export { trainAgainstSoftware } from "./sim/testing/train_browser_check";
export { structureAgainstSoftware } from "./objects/bridges/testing/structure_browser_check";
export { railwayBuildingAgainstSoftware } from "./objects/types/testing/railway_building_browser_check";
`;

let bundled;
async function loadChecks(page, url) {
  bundled ??= await bundleScript({ contents: entry, resolveDir: root }, { globalName: "WebGlChecks" });
  if (url) await page.goto(url);
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: bundled });
}

const base64 = (path) => readFileSync(path).toString("base64");

export const tests = [
  {
    name: "WebGL draws the small scene like the software 3-D golden image within the tolerance",
    async run(page) {
      await loadChecks(page);
      const golden = base64(join(root, "render", "testdata", "small_scene_software_3d.png"));
      const result = await page.evaluate(([png]) => WebGlChecks.smallSceneAgainstSoftware(png), [golden]);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      console.log(
        `     WebGL (${result.renderer}) vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}, largest ${result.largest}`,
      );
      assert.ok(result.differing <= result.pixels * limits.outliers, `${result.differing} pixels differ by more than ${limits.tolerance}`);
      assert.ok(result.mean <= limits.mean, `mean difference ${result.mean}`);
    },
  },
  {
    name: "WebGL draws red and green signals, a lowered barrier and zigzag catenary like their software 3-D golden picture",
    async run(page) {
      await loadChecks(page);
      const golden = base64(join(root, "objects", "trackside", "testdata", "trackside_software_3d.png"));
      const result = await page.evaluate(([png]) => WebGlChecks.tracksideAgainstSoftware(png), [golden]);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      console.log(`     track-side scene, WebGL vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}`);
      assert.ok(result.differing <= result.pixels * limits.outliers, `${result.differing} pixels differ by more than ${limits.tolerance}`);
      assert.ok(result.mean <= limits.mean, `mean difference ${result.mean}`);
    },
  },
  {
    name: "WebGL draws a clock at 10:08:30, a lamp lit at night and the five walking figures like their software 3-D golden picture",
    async run(page) {
      await loadChecks(page);
      const golden = base64(join(root, "objects", "props", "testdata", "props_software_3d.png"));
      const result = await page.evaluate(([png]) => WebGlChecks.propsAgainstSoftware(png), [golden]);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      console.log(`     props scene, WebGL vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}`);
      assert.ok(result.differing <= result.pixels * limits.outliers, `${result.differing} pixels differ by more than ${limits.tolerance}`);
      assert.ok(result.mean <= limits.mean, `mean difference ${result.mean}`);
    },
  },
  {
    name: "WebGL draws an arched viaduct on a curve, a truss bridge and a lift bridge half raised like their software 3-D golden pictures",
    async run(page) {
      await loadChecks(page);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      for (const name of ["viaduct", "truss", "lift"]) {
        const golden = base64(join(root, "objects", "bridges", "testdata", `${name}_software_3d.png`));
        const result = await page.evaluate(([scene, png]) => WebGlChecks.structureAgainstSoftware(scene, png), [name, golden]);
        console.log(`     ${name} scene, WebGL vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}`);
        assert.ok(result.differing <= result.pixels * limits.outliers, `${name}: ${result.differing} pixels differ by more than ${limits.tolerance}`);
        assert.ok(result.mean <= limits.mean, `${name}: mean difference ${result.mean}`);
      }
    },
  },
  {
    name: "WebGL draws the town station, an arched hall, an open roundhouse and the three water towers like their software 3-D golden pictures",
    async run(page) {
      await loadChecks(page);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      for (const name of ["station", "hall", "roundhouse", "water_towers"]) {
        const golden = base64(join(root, "objects", "types", "testdata", `${name}_software_3d.png`));
        const result = await page.evaluate(([scene, png]) => WebGlChecks.railwayBuildingAgainstSoftware(scene, png), [name, golden]);
        console.log(`     ${name} scene, WebGL vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}`);
        assert.ok(result.differing <= result.pixels * limits.outliers, `${name}: ${result.differing} pixels differ by more than ${limits.tolerance}`);
        assert.ok(result.mean <= limits.mean, `${name}: mean difference ${result.mean}`);
      }
    },
  },
  {
    name: "WebGL draws a running train with lit lamps and steam like its software 3-D golden picture",
    async run(page) {
      await loadChecks(page);
      const golden = base64(join(root, "sim", "testdata", "train_software_3d.png"));
      const modules = join(root, "assets", "modules");
      const files = Object.fromEntries(readdirSync(modules).map((name) => [`modules/${name}`, base64(join(modules, name))]));
      const result = await page.evaluate(([png, libraries]) => WebGlChecks.trainAgainstSoftware(png, libraries), [golden, files]);
      const limits = await page.evaluate(() => WebGlChecks.WEBGL_VS_SOFTWARE);
      console.log(`     train scene, WebGL vs software 3-D: ${result.differing} of ${result.pixels} pixels beyond ${limits.tolerance}, mean ${result.mean.toFixed(2)}`);
      assert.ok(result.differing <= result.pixels * limits.outliers, `${result.differing} pixels differ by more than ${limits.tolerance}`);
      assert.ok(result.mean <= limits.mean, `mean difference ${result.mean}`);
    },
  },
  {
    name: "the environment picture (shadows, water, sky at a fixed time) matches its golden image",
    async run(page) {
      await loadChecks(page);
      if (process.env.QUARN_UPDATE_GOLDEN === "1") {
        const { dataUrl } = await page.evaluate(() => WebGlChecks.environmentPicture());
        writeFileSync(ENVIRONMENT_GOLDEN, Buffer.from(dataUrl.split(",")[1], "base64"));
      }
      const result = await page.evaluate(([png]) => WebGlChecks.environmentPicture(png), [base64(ENVIRONMENT_GOLDEN)]);
      const limits = await page.evaluate(() => WebGlChecks.PICTURE_TOLERANCE);
      const d = result.difference;
      console.log(`     environment picture: ${d.differing} of ${d.pixels} pixels beyond ${limits.tolerance}, mean ${d.mean.toFixed(2)}`);
      assert.ok(d.differing <= d.pixels * limits.outliers, `${d.differing} pixels differ`);
    },
  },
  {
    name: "after a lost and restored context the view draws the same picture, with the two notices in order",
    async run(page) {
      await loadChecks(page);
      const result = await page.evaluate(() => WebGlChecks.contextLossAndRestore());
      assert.deepEqual(result.notices, [
        "error: The 3D view lost its graphics context [renderer/context-lost]",
        "info: The 3D view is restored [renderer/context-restored]",
      ]);
      assert.equal(result.after.differing, 0);
      assert.equal(result.restoredCalls, 1);
    },
  },
  {
    name: "a context without depth textures draws without shadows and warns once per shadow feature",
    async run(page) {
      await loadChecks(page);
      const result = await page.evaluate(() => WebGlChecks.withoutDepthTextures());
      assert.deepEqual(result.features, { directionalShadow: false, spotShadow: false });
      assert.deepEqual(result.warnings, [
        "[WebGlRenderer] capability 'directionalShadow' requested but not supported by this backend; disabled.",
        "[WebGlRenderer] capability 'spotShadow' requested but not supported by this backend; disabled.",
      ]);
      assert.equal(result.sameAsShadowless.differing, 0);
    },
  },
  {
    name: "the shading model: white under ambient 1, spot light reach, metal without an environment",
    async run(page) {
      await loadChecks(page);
      const p = await page.evaluate(() => WebGlChecks.shadingPixels());
      const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      assert.deepEqual(p.whiteAmbient, [255, 255, 255]);
      assert.deepEqual(p.spotAtRange, [0, 0, 0]);
      const quarter = linear(p.spotAtHalfRange[0]) / linear(p.spotUnattenuated[0]);
      assert.ok(Math.abs(quarter - 0.25) < 0.01, `half range gives ${quarter} of the on-axis value`);
      assert.deepEqual(p.metalWithoutEnvironment, p.dielectricWithoutEnvironment);
      assert.notDeepEqual(p.metalWithEnvironment, p.metalWithoutEnvironment);
    },
  },
  {
    name: "frames while the camera moves: edges without multisampling, no new shadow map; the frame after them the full picture again",
    async run(page) {
      await loadChecks(page);
      const result = await page.evaluate(() => WebGlChecks.movingFrames());
      console.log(`     moving frame against the full one: ${result.moving.differing} of ${result.moving.pixels} pixels differ, ${result.movingCoarse.differing} beyond the tolerance`);
      assert.ok(result.webgl2, "the renderer runs on a WebGL 2 context");
      assert.ok(result.moving.differing > 0, "the moving frame is drawn without multisampling");
      assert.ok(result.movingCoarse.differing <= result.moving.pixels * 0.01, "only edges differ");
      assert.equal(result.settled.differing, 0);
      assert.deepEqual([result.shadedWhileMoving, result.shadedSettled], [false, true]);
    },
  },
  {
    name: "sun shadows: full before 0.7 d, fading to none at the shadow distance d, everywhere without one",
    async run(page) {
      await loadChecks(page);
      const limited = await page.evaluate(() => WebGlChecks.shadowFade(1000));
      const unlimited = await page.evaluate(() => WebGlChecks.shadowFade(0));
      const at = (list, f) => list.find((p) => p.distance === f).brightness;
      assert.ok(at(limited, 0.3) < 0.6 && Math.abs(at(limited, 0.3) - at(limited, 0.5)) < 0.02, JSON.stringify(limited));
      assert.ok(at(limited, 0.5) < at(limited, 0.75) && at(limited, 0.75) < at(limited, 0.85) && at(limited, 0.85) < 1, JSON.stringify(limited));
      assert.ok(at(limited, 1.2) > 0.99 && at(limited, 2) > 0.99, JSON.stringify(limited));
      assert.ok(unlimited.every((p) => Math.abs(p.brightness - at(limited, 0.3)) < 0.02), JSON.stringify(unlimited));
    },
  },
  {
    name: "water: the top of a water box moves with the waves, its sides do not",
    async run(page) {
      await loadChecks(page);
      assert.deepEqual(await page.evaluate(() => WebGlChecks.waterSides()), { topMoves: true, sidesStay: true });
    },
  },
  {
    name: "a billboard seen straight along its lock axis faces the camera fully",
    async run(page) {
      await loadChecks(page);
      const result = await page.evaluate(() => WebGlChecks.billboardAlongLockAxis());
      assert.ok(result.fromAbove > 0.3 && Math.abs(result.fromAbove - result.fromSide) < 0.05, JSON.stringify(result));
    },
  },
  {
    name: "a buffer of 200,000 vertices draws completely in 16-bit chunks",
    async run(page) {
      await loadChecks(page);
      assert.deepEqual(await page.evaluate(() => WebGlChecks.largeBuffer()), { vertices: 200_001, uncovered: 0 });
    },
  },
  {
    name: "a scene viewer given the page's factories draws with WebGL when asked for webgl",
    async run(page) {
      await loadChecks(page);
      const result = await page.evaluate(() => WebGlChecks.viewerWithWebGl());
      assert.equal(result.name, "WebGlRenderer");
      assert.ok(result.coloured > 10000, `${result.coloured} coloured pixels`);
    },
  },
  {
    name: "2-D painter order draws a layer's objects in insertion order, batched runs in their place, and the overlay layers last",
    async run(page) {
      await loadChecks(page);
      assert.deepEqual(await page.evaluate(() => WebGlChecks.painterOrder()), {
        first: [255, 0, 0],
        later: [0, 0, 255],
        run: [255, 255, 0],
        runLast: [0, 255, 255],
        overlay: [0, 255, 0],
        changedLast: [255, 0, 255],
        changedRun: [255, 255, 0],
      });
    },
  },
  {
    name: "levels of detail: a coarser drawing where a pixel is larger than its detail, in the plan view and by distance in 3-D, coarser while the camera moves (prepared ahead when there is time), packed anew after a change",
    async run(page) {
      await loadChecks(page);
      assert.deepEqual(await page.evaluate(() => WebGlChecks.detailLevels()), {
        plan: [255, 0, 0],
        prepared: [0, 0, 1, 1],
        planSmall: [0, 255, 0],
        near: [255, 0, 0],
        far: [0, 255, 0],
        planMoving: [0, 255, 0],
        planSettled: [255, 0, 0],
        changedSmall: [0, 0, 255],
      });
    },
  },
  {
    name: "generated textures from the built textures worker match the page's drawing",
    async run(page, baseUrl) {
      const manifest = JSON.parse(readFileSync(join(root, "dist", "quarn-host.vkb-output.json"), "utf8"));
      const worker = manifest.workers.find((w) => w.name === "textures_worker");
      await loadChecks(page, `${baseUrl}/quarn-host.vkb-output.json`);
      const ids = ["gen:brick:bond=flemish,age=old", "gen:roof:kind=pantile", "gen:wood:board=250,knots=0.9", "gen:surface:kind=earth,wear=0.5"];
      const result = await page.evaluate(([url, list]) => WebGlChecks.texturesOnWorker(url, list), [`/${worker.file}`, ids]);
      assert.equal(result.place, "worker");
      assert.deepEqual(result.identical, ids.map(() => true));
      assert.match(result.statistics[0], /^Textures \[worker\]: 4 drawn, \d+ ms \(max \d+\)$/);
    },
  },
];
