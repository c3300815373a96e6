// The WebGL renderer in the application window (WebKitGTK with Mesa's software
// GL under Xvfb): the small scene against the software 3-D golden image within
// the same tolerance as in chromium, the town station against its software
// 3-D golden picture, and the environment picture against its
// golden image (reported), and generated textures drawn by the textures worker
// that the application's asset scheme serves. Usage: node render/webgl/testing/window_check.mjs
// (QUARN_TEST_BINARY names the shell's test build). Ends "N passed, N failed".
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "./app_window.mjs";

const png = (name) => readFileSync(join(frontend, "render", "testdata", name)).toString("base64");

const entry = `
export * from "./render/webgl/testing/browser_checks";
export { environmentPicture, PICTURE_TOLERANCE } from "./editor/views/testing/environment_picture";
export { railwayBuildingAgainstSoftware } from "./objects/types/testing/railway_building_browser_check";
`;
const call = `(async () => ({
  limits: Checks.WEBGL_VS_SOFTWARE,
  small: await Checks.smallSceneAgainstSoftware(${JSON.stringify(png("small_scene_software_3d.png"))}),
  station: await Checks.railwayBuildingAgainstSoftware("station", ${JSON.stringify(readFileSync(join(frontend, "objects", "types", "testdata", "station_software_3d.png")).toString("base64"))}),
  environment: (await Checks.environmentPicture(${JSON.stringify(png("webgl_environment.png"))})).difference,
  pictureLimits: Checks.PICTURE_TOLERANCE,
  shading: await Checks.shadingPixels(),
  worker: await (async () => {
    const manifest = await (await fetch("/quarn-host.vkb-output.json")).json();
    const file = manifest.workers.find((w) => w.name === "textures_worker").file;
    return Checks.texturesOnWorker("/" + file, ["gen:brick:bond=cross", "gen:stone:kind=marble"]);
  })(),
}))()`;

const { check, abort, finish } = checkReport();
const result = await runInWindow(entry, call).catch((error) => abort("WebGL in the application window", error));
const { small, station, environment, limits, pictureLimits, shading, worker } = result;
check(
  `WebGL (${small.renderer}) draws the small scene like the software 3-D golden image`,
  small.differing <= small.pixels * limits.outliers && small.mean <= limits.mean,
  `${small.differing} of ${small.pixels} pixels beyond ${limits.tolerance}, mean ${small.mean.toFixed(2)}, largest ${small.largest}`,
);
check(
  "WebGL draws the town station like its software 3-D golden picture",
  station.differing <= station.pixels * limits.outliers && station.mean <= limits.mean,
  `${station.differing} of ${station.pixels} pixels beyond ${limits.tolerance}, mean ${station.mean.toFixed(2)}, largest ${station.largest}`,
);
check("white under ambient 1 displays white", JSON.stringify(shading.whiteAmbient) === "[255,255,255]", JSON.stringify(shading.whiteAmbient));
check(
  "the application's asset scheme serves the textures worker, whose textures match the page's",
  worker.place === "worker" && worker.identical.every(Boolean),
  `${worker.statistics.join("; ")}, identical ${JSON.stringify(worker.identical)}`,
);
console.log(
  `     environment picture against the chromium golden image: ${environment.differing} of ${environment.pixels} pixels beyond ${pictureLimits.tolerance}, mean ${environment.mean.toFixed(2)}`,
);
finish();
