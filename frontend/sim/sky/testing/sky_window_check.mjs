// The night sky and a terrain cut-out in the real application window (the
// shell's test build under Xvfb with Mesa's software GL), one window for
// both: the plan at Zürich at night shows a sky with stars, planets and the
// moon, and the star catalogue and the location assets come from the
// shell's scheme; then, with the service stand-in on port 9090 and the shell
// started with "--local-server", a cut-out with aerial imagery is fetched
// there through "Import heightmap…" and imported into a terrain block.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node sim/sky/testing/sky_window_check.mjs
// Ends "N passed, N failed".
import { spawn } from "node:child_process";
import { join } from "node:path";
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "../../../render/webgl/testing/app_window.mjs";

const entry = `export * from "./sim/sky/testing/sky_window"; export * from "./sim/terrain/testing/cutout_window";`;
const call = `(async () => {
  try {
    return { run: await Checks.nightSkyRun(), cutout: await Checks.cutoutFetchRun() };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;

/** The service stand-in on the port "--local-server" points at, once it listens. */
function startStandIn() {
  const child = spawn(process.execPath, [join(frontend, "testing", "service_stand_in.mjs"), "--port", "9090"], { stdio: ["ignore", "pipe", "pipe"] });
  return new Promise((resolve, reject) => {
    let said = "";
    const collect = (data) => {
      said += data;
      if (said.includes("service stand-in at")) resolve(child);
    };
    child.stdout.on("data", collect);
    child.stderr.on("data", collect);
    child.on("exit", (code) => reject(new Error(`the service stand-in ended (${code}) before it listened on port 9090: ${said.trim()}`)));
  });
}

const { check, abort, finish } = checkReport();
const standIn = await startStandIn().catch((error) => abort("the service stand-in on port 9090", error));
const result = await runInWindow(entry, call, { size: "1280x800x24", args: ["--local-server"] })
  .finally(() => standIn.kill())
  .catch((error) => abort("the night sky and a terrain cut-out in the application window", error));
const { run, cutout } = result;
check("the sun is below the horizon at the plan's place and time", run.sunAltitude < -18, `${run.sunAltitude.toFixed(1)}°`);
check("the sky backdrop shows its stars", run.backdrops > 100, `${run.backdrops} backdrop meshes`);
check("the star catalogue comes from the shell", run.catalogueStars === 5044, `${run.catalogueStars} stars`);
check("the location assets come from the shell", run.countries > 240 && run.swissPlaces > 1000, `${run.countries} countries, ${run.swissPlaces} Swiss places`);
check("the cut-out arrives through the shell with its headers and imagery", cutout.fetchedLine === "3.0 × 1.5 km (100 × 50 px, 400…1300 m, 1024 × 512 px)", cutout.fetchedLine);
check("the block takes the cut-out's grid and heights", cutout.resX === 99 && cutout.resY === 49 && cutout.highest > 1000, `${cutout.resX} x ${cutout.resY}, highest ${cutout.highest}`);
check("the block's top shows the aerial picture and the sources", cutout.texture === "terrain-surface-47.37000-8.63000-3000x1500-0.0" && cutout.attribution.endsWith("Elevation: stand-in (CC BY 4.0)\nImagery: stand-in"), `${cutout.texture}; ${JSON.stringify(cutout.attribution)}`);
finish();
