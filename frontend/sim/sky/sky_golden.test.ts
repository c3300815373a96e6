// The night sky over 47.37 N, 8.63 E at a fixed time, drawn by the software
// 3-D renderer through the view environment with the shipped star catalogue,
// against its golden picture. QUARN_UPDATE_GOLDEN=1 rewrites it (look at it
// before checking it in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "vitest";
import { Properties } from "../../document/plan/properties";
import { newMap } from "../../editor/views/property_fields";
import { registerViewSettings } from "../../editor/views/graphics_quality";
import { ViewEnvironment } from "../../editor/views/view_environment";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { SoftwareRenderer } from "../../render/cpu/software_renderer";
import { Scene } from "../../render/scene/scene";
import { GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH, GOLDEN_HEIGHT } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { bareCanvas } from "../../render/testing/small_scene";
import { SkyAstronomy } from "./sky_astronomy";
import { StarCatalogue } from "./star_catalogue";

const GOLDEN = "sim/sky/testdata/night_sky_software_3d.png";
const frontend = join(dirname(fileURLToPath(import.meta.url)), "../..");
/** 2024-01-18 19:30 UTC: Jupiter beside the moon, a day past first quarter, 50° up in the south-west over Zürich. */
const NIGHT = Date.UTC(2024, 0, 18, 19, 30);

function nightPlan(): Properties {
  const properties = new Properties();
  const sun = newMap();
  sun.silentSet("posMode", "s", "simulation");
  sun.silentSet("skyFollowsSun", "b", true);
  const sky = newMap();
  sky.silentSet("backdrop", "s", "gradient");
  sky.silentSet("ground", "b", true);
  sky.silentSet("starLimit", "f", 6);
  properties.set("envCfg", "map", { sun, sky });
  const location = newMap();
  location.silentSet("latLon", "v2", new Vec2(47.37, 8.63));
  properties.set("locationCfg", "map", location);
  return properties;
}

test("the night sky over Zürich: stars, and Jupiter beside the moon in the south-west", async () => {
  const catalogue = new StarCatalogue(async () => readFileSync(join(frontend, "assets", "stars.txt"), "utf8"), () => undefined);
  await catalogue.load();
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  registerViewSettings(settings);
  const renderer = new SoftwareRenderer();
  renderer.setScene(new Scene());
  const environment = new ViewEnvironment({ settings, target: renderer, shared: new Map(), astronomy: new SkyAstronomy(catalogue), paintTexture: () => undefined });
  environment.readPlan(nightPlan());
  environment.clock.setTime(NIGHT);
  // Looking towards azimuth 221°, 40° up.
  const [azimuth, elevation] = [(221 * Math.PI) / 180, (40 * Math.PI) / 180];
  const forward = new Vec3(Math.sin(azimuth) * Math.cos(elevation), Math.cos(azimuth) * Math.cos(elevation), Math.sin(elevation));
  const eye = new Vec3(0, 0, 100);
  environment.apply({ kind: "3d_quarn", eye, forward });
  expect(environment.sun().elevationDeg).toBeLessThan(-18);
  await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
  renderer.render({ position: eye, direction: forward.negate(), up: new Vec3(0, 0, 1) });
  const image = { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
  const path = join(frontend, GOLDEN);
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
  expect(existsSync(path), `${GOLDEN} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
  const golden = decodePng(new Uint8Array(readFileSync(path)));
  expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
});
