// The scene of the environment picture: a paved yard with a brick tower, a wooden
// shed, a pool of water and a fire under an evening sky with clouds, the sun
// low in the west-south-west casting long shadows, at a fixed time. Shared by the browser test and
// the window check.
import { Vec3 } from "../../../platform/core/vec3";
import { Properties } from "../../../document/plan/properties";
import { SettingsRegistry } from "../../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../../platform/settings/application_settings";
import type { CameraPose } from "../../../render/scene/camera";
import { NormalsExtendedGroup, RenderGroup } from "../../../render/scene/render_object";
import type { Renderer } from "../../../render/scene/renderer";
import { Scene } from "../../../render/scene/scene";
import { TextureStore } from "../../../render/textures/texture_store";
import { billboard, materialBox, texturedBox, woodBox } from "../../../render/webgl/testing/scene_parts";
import { registerViewSettings } from "../graphics_quality";
import { newMap } from "../property_fields";
import type { SunAstronomy } from "../simulated_sun";
import { ViewEnvironment } from "../view_environment";

/** 2024-06-21 19:40 UTC: the clock of the picture. */
export const PICTURE_TIME = Date.UTC(2024, 5, 21, 19, 40);
/** The page clock (seconds) the water and fire are drawn at. */
export const PICTURE_SECONDS = 12.5;

/** The evening sun in the west-south-west, whatever the time. */
const FIXED_SKY: SunAstronomy = {
  sun: () => ({ azimuthDeg: 250, altitudeDeg: 20 }),
  solarEclipse: () => 0,
  moon: () => ({ azimuthDeg: 120, altitudeDeg: -10, illuminatedFraction: 0.9, distanceKm: 384_400 }),
};

export function environmentPlan(): Properties {
  const properties = new Properties();
  properties.set("scale", "f", 87);
  const sun = newMap();
  sun.silentSet("posMode", "s", "simulation");
  sun.silentSet("intensity", "f", 3.5);
  const sky = newMap();
  sky.silentSet("backdrop", "s", "gradient");
  sky.silentSet("ground", "b", true);
  sky.silentSet("cloudCoverage", "f", 0.45);
  sky.silentSet("cloudSeed", "f", 4);
  const ambient3d = newMap();
  ambient3d.silentSet("intensity", "f", 0.35);
  ambient3d.silentSet("color", "color", { r: 1, g: 1, b: 1, a: 1 });
  properties.set("envCfg", "map", { sun, sky, ambient3d });
  return properties;
}

export function environmentScene(): Scene {
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: true });
  const add = (...meshes: import("../../../render/scene/render_mesh").RenderMesh[]) => scene.addObject("plan", new RenderGroup(meshes));
  add(texturedBox(new Vec3(0, 0, -4), new Vec3(520, 380, 8), "gen:stone:kind=setts,stone=A8A296", 1150 / 87));
  add(texturedBox(new Vec3(-130, 70, 60), new Vec3(60, 60, 120), "gen:brick:bond=flemish,age=new,brick=924736,mortar=C4C0B6", 1134 / 87));
  add(texturedBox(new Vec3(-130, 70, 124), new Vec3(70, 70, 8), "gen:roof:kind=slate,colour=4A4E52", 1200 / 87));
  add(...woodBox(new Vec3(150, 110, 25), new Vec3(90, 50, 50)));
  add(...materialBox(new Vec3(60, -60, 2), new Vec3(220, 120, 4), "water_calm"));
  add(...materialBox(new Vec3(60, -60, -1), new Vec3(228, 128, 2), "concrete"));
  add(...materialBox(new Vec3(-40, 120, 20), new Vec3(40, 40, 40), "brass"));
  scene.addObject("plan", new NormalsExtendedGroup([billboard("fire", new Vec3(-150, -120, 18), 22, 36)]));
  return scene;
}

/** Looking at the yard from the south-east, a little above it. */
export function environmentPose(): CameraPose {
  const eye = new Vec3(330, -380, 190);
  const target = new Vec3(-10, 0, 30);
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}

/** Sets up the renderer like a 3-D view of the plan: sky, sun, shadows, textures, fog and tone. */
export function applyEnvironment(renderer: Renderer, store: TextureStore, makeCanvas: (w: number, h: number) => HTMLCanvasElement): ViewEnvironment {
  const settings = new SettingsRegistry();
  registerApplicationSettings(settings, { platform: "linux" });
  registerViewSettings(settings);
  const environment = new ViewEnvironment({
    settings,
    target: renderer,
    shared: new Map(),
    astronomy: FIXED_SKY,
    paintTexture: (id, width, height, rgba) => {
      const canvas = makeCanvas(width, height);
      const context = canvas.getContext("2d")!;
      const image = context.createImageData(width, height);
      image.data.set(rgba);
      context.putImageData(image, 0, 0);
      store.setCanvasTexture(id, canvas);
    },
  });
  environment.readPlan(environmentPlan());
  environment.clock.setTime(PICTURE_TIME);
  const pose = environmentPose();
  environment.apply({ kind: "3d_quarn", eye: pose.position, forward: Vec3.from(pose.direction).negate() });
  renderer.setTextureStore(store);
  renderer.setFeatures({ shadowFilter: 1, cubeMap: true });
  return environment;
}
