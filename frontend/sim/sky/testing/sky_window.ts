// The night sky in the application window: the plan placed at Zürich with
// the sun following a fixed clock at night and the sky backdrop on, shown in
// the 3-D view; the window's star catalogue and location assets loaded from
// the shell's scheme. Answers plain values.
import type { Properties } from "../../../document/plan/properties";
import { readEnvironment, writeEnvironment } from "../../../editor/views/environment_properties";
import { writeLocationSettings } from "../../../editor/views/view_properties";
import { Vec2 } from "../../../platform/core/vec2";
import type { WindowApplication } from "../../../window_application";
import { LocationAssets } from "../locations/location_assets";
import { pageStarSource, decodeStarCatalogue } from "../star_catalogue";

export interface SkyWindowRun {
  /** Backdrop meshes the view was given last (dome, stars, planets, moon). */
  backdrops: number;
  sunAltitude: number;
  catalogueStars: number;
  countries: number;
  swissPlaces: number;
}

const app = () => (window as unknown as { quarn: WindowApplication }).quarn;
const frameDone = () => new Promise<void>((done) => requestAnimationFrame(() => done()));
/** 2024-01-18 19:30 UTC: night over Zürich, Jupiter beside the moon. */
const NIGHT = Date.UTC(2024, 0, 18, 19, 30);

export async function nightSkyRun(): Promise<SkyWindowRun> {
  const { frame } = app();
  let backdrops = 0;
  const setBackdrops = frame.viewer.setBackdrops.bind(frame.viewer);
  frame.viewer.setBackdrops = (list) => {
    backdrops = list?.length ?? 0;
    setBackdrops(list);
  };
  const model = frame.editor.model;
  const copy = model.properties().clone() as Properties;
  const env = readEnvironment(copy, frame.environment.env);
  env.sun.posMode = "simulation";
  env.sun.skyFollowsSun = true;
  env.sky.backdrop = "gradient";
  env.sky.starLimit = 6;
  const location = { latLon: new Vec2(47.37, 8.63), northAngle: 0, heightAsl: 0 };
  writeEnvironment(copy, env);
  writeLocationSettings(copy, location);
  model.inChangeGroup(() => model.replace(copy.id, copy));
  frame.environment.adoptEdited(copy, env, location);
  frame.environment.clock.setMode("fixed");
  frame.environment.clock.setTime(NIGHT);
  frame.setView("3d_quarn", true);
  const started = performance.now();
  while (backdrops < 100 && performance.now() - started < 20_000) {
    frame.editor.requestRedraw();
    await frameDone();
  }
  const stars = decodeStarCatalogue(await pageStarSource());
  const assets = new LocationAssets();
  return {
    backdrops,
    sunAltitude: frame.environment.sun().elevationDeg,
    catalogueStars: typeof stars === "string" ? 0 : stars.length,
    countries: (await assets.countries()).length,
    swissPlaces: (await assets.placesOf("CH")).length,
  };
}
