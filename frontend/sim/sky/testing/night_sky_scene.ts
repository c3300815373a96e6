// The night sky over 47.37 N, 8.63 E on 2024-01-18 19:30 UTC (Jupiter beside
// the moon, 50° up in the south-west) set up on a renderer through the view
// environment with a given star catalogue text, looking towards azimuth
// 221°, 40° up. Shared by the software golden test and the WebGL picture.
import type { CameraPose } from "../../../render/scene/camera";
import type { Renderer } from "../../../render/scene/renderer";
import { Scene } from "../../../render/scene/scene";
import { editorDefaults, writeEnvironment } from "../../../editor/views/environment_properties";
import { registerViewSettings } from "../../../editor/views/graphics_quality";
import { ViewEnvironment } from "../../../editor/views/view_environment";
import { writeLocationSettings } from "../../../editor/views/view_properties";
import { Properties } from "../../../document/plan/properties";
import { Vec2 } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { registerApplicationSettings } from "../../../platform/settings/application_settings";
import { SettingsRegistry } from "../../../platform/settings/settings_registry";
import { SkyAstronomy } from "../sky_astronomy";
import { StarCatalogue } from "../star_catalogue";

export const NIGHT = Date.UTC(2024, 0, 18, 19, 30);

function nightPlan(): Properties {
  const properties = new Properties();
  const env = editorDefaults();
  env.sun.posMode = "simulation";
  env.sun.skyFollowsSun = true;
  env.sky.backdrop = "gradient";
  env.sky.ground = true;
  env.sky.starLimit = 6;
  writeEnvironment(properties, env);
  writeLocationSettings(properties, { latLon: new Vec2(47.37, 8.63), northAngle: 0, heightAsl: 0 });
  return properties;
}

/** Sets the renderer's sky, lights and background for the night; answers the camera pose and the environment. */
export async function applyNightSky(renderer: Renderer, starText: string): Promise<{ pose: CameraPose; environment: ViewEnvironment }> {
  const catalogue = new StarCatalogue(async () => starText, () => undefined);
  await catalogue.load();
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  registerViewSettings(settings);
  renderer.setScene(new Scene());
  const environment = new ViewEnvironment({ settings, target: renderer, shared: new Map(), astronomy: new SkyAstronomy(catalogue), paintTexture: () => undefined });
  environment.readPlan(nightPlan());
  environment.clock.setTime(NIGHT);
  const [azimuth, elevation] = [(221 * Math.PI) / 180, (40 * Math.PI) / 180];
  const forward = new Vec3(Math.sin(azimuth) * Math.cos(elevation), Math.cos(azimuth) * Math.cos(elevation), Math.sin(elevation));
  const eye = new Vec3(0, 0, 100);
  environment.apply({ kind: "3d_quarn", eye, forward });
  return { pose: { position: eye, direction: forward.negate(), up: new Vec3(0, 0, 1) }, environment };
}
