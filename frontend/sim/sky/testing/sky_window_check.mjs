// The night sky in the real application window (the shell's test build under
// Xvfb with Mesa's software GL): the plan at Zürich at night shows a sky with
// stars, planets and the moon, and the star catalogue and the location
// assets come from the shell's scheme.
// Usage: QUARN_TEST_BINARY=<build>/src/Quarn5_test node sim/sky/testing/sky_window_check.mjs
// Ends "N passed, N failed".
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { runInWindow } from "../../../render/webgl/testing/app_window.mjs";

const entry = `export * from "./sim/sky/testing/sky_window";`;
const call = `(async () => {
  try {
    return { run: await Checks.nightSkyRun() };
  } catch (error) {
    return { error: String(error?.message ?? error) + " " + String(error?.stack ?? "") };
  }
})()`;
const { check, abort, finish } = checkReport();
const { run } = await runInWindow(entry, call, { size: "1280x800x24" }).catch((error) => abort("the night sky in the application window", error));
check("the sun is below the horizon at the plan's place and time", run.sunAltitude < -18, `${run.sunAltitude.toFixed(1)}°`);
check("the sky backdrop shows its stars", run.backdrops > 100, `${run.backdrops} backdrop meshes`);
check("the star catalogue comes from the shell", run.catalogueStars === 5044, `${run.catalogueStars} stars`);
check("the location assets come from the shell", run.countries > 240 && run.swissPlaces > 1000, `${run.countries} countries, ${run.swissPlaces} Swiss places`);
finish();
