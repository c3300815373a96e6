// The main road in the real application window (the shell's test build under
// Xvfb with Mesa's software GL): two curves from the quick-pick bar join, an
// oval of the shipped H0 library with two turnouts is laid, saved through the
// host's file system and opened again with the same state hash and only the
// turnouts' branches free; the plan view and the framed 3-D view of the oval
// are compared with their golden images within a tolerance, each read with
// the view's camera at its canvas's size.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node editor/frame/testing/main_road_window_check.mjs [--update-golden]
// Ends "N passed, N failed".
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { frontend, runInWindow } from "../../../render/webgl/testing/app_window.mjs";
import { checkReport } from "./window_report.mjs";

const testdata = join(frontend, "editor", "frame", "testdata");
const GOLDEN_2D = join(testdata, "main_road_plan_2d.png");
const GOLDEN_3D = join(testdata, "main_road_oval_3d.png");
const update = process.argv.includes("--update-golden");
const golden = (path) => (!update && existsSync(path) ? JSON.stringify(readFileSync(path).toString("base64")) : "undefined");

const entry = `export * from "./editor/frame/testing/main_road_window";`;
const call = `(async () => {
  try {
    return { limits: Checks.PICTURE_LIMITS, turnout: Checks.TURNOUT, road: await Checks.mainRoad(${golden(GOLDEN_2D)}, ${golden(GOLDEN_3D)}) };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;
const { check, abort, finish } = checkReport();
const { limits, turnout, road } = await runInWindow(entry, call, { size: "1280x800x24" }).catch((error) => abort("the main road in the application window", error));
const onlyBranches = (free) => free.length === 2 && free.every((rail) => rail === turnout);
check("two curves dragged from the quick-pick bar join", road.twoCurvesJoined);
check("the oval has 16 pieces and only the turnouts' branches are free", road.pieces === 16 && onlyBranches(road.free), `${road.pieces} pieces, free ${JSON.stringify(road.free)}`);
check("the plan opened again has the state hash it was saved with", road.savedHash === road.reopenedHash, `${road.savedHash} / ${road.reopenedHash}`);
check("the plan opened again has only the turnouts' branches free", onlyBranches(road.reopenedFree), JSON.stringify(road.reopenedFree));

for (const [name, picture] of [
  ["the plan view", road.plan],
  ["the 3-D view", road.view3d],
]) {
  const { camera } = picture;
  check(`${name}'s camera has the canvas's size`, camera.width === picture.width && camera.height === picture.height, `${camera.width} x ${camera.height} / ${picture.width} x ${picture.height}`);
}
for (const [name, picture, path] of [
  ["the plan view of the oval", road.plan, GOLDEN_2D],
  ["the 3-D view of the oval", road.view3d, GOLDEN_3D],
]) {
  if (update) {
    writeFileSync(path, Buffer.from(picture.dataUrl.split(",")[1], "base64"));
    console.log(`     wrote ${path} (${picture.width} x ${picture.height})`);
    continue;
  }
  const d = picture.difference;
  check(
    `${name} matches its golden image`,
    d !== undefined && d.differing <= d.pixels * limits.outliers && d.mean <= limits.mean,
    d === undefined ? "no golden image" : `${d.differing} of ${d.pixels} pixels beyond ${limits.tolerance}, mean ${d.mean.toFixed(2)}, largest ${d.largest}`,
  );
}
finish();
