// The lights and light features of a view from the settings: the 3-D set (the
// simulated sun and ambient, up to "render3dDynamicLights" lamps, the nearest
// winning, one of them shadowed) and the 2-D set (its ambient and the sun, no
// lamps); and the headlights of driven trains.
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { AMBIENT, DIRECTIONAL, LightSet, makeSpotLight, type SpotLightRequest, type SpotLightSelector } from "../../render/scene/lights";
import type { RenderFeatures } from "../../render/scene/render_features";
import type { AmbientSetting } from "./environment_properties";
import type { SunLighting } from "./simulated_sun";
import type { ModeKind } from "./view_kinds";

export interface ViewLights {
  lights: LightSet;
  features: Partial<RenderFeatures>;
}

export interface ViewLightInputs {
  kind: ModeKind;
  sun: SunLighting;
  /** The 2-D view's ambient light. */
  ambient2d: AmbientSetting;
  lamps: readonly SpotLightRequest[];
  eye: Point3Like;
  forward: Point3Like;
}

export function viewLights(settings: SettingsRegistry, selector: SpotLightSelector, inputs: ViewLightInputs): ViewLights {
  const sun = { type: DIRECTIONAL, intensity: inputs.sun.intensity, color: { ...inputs.sun.color }, direction: inputs.sun.direction } as const;
  if (inputs.kind === "2d") {
    selector.select([], 0, inputs.eye, inputs.forward, false);
    return {
      lights: new LightSet([{ type: AMBIENT, intensity: inputs.ambient2d.intensity, color: { ...inputs.ambient2d.color } }, sun]),
      features: {
        directionalLight: settings.getBoolean("render2dDirectionalLight"),
        directionalShadow: settings.getBoolean("render2dDirectionalShadow"),
        dynamicLights: 0,
        spotShadow: false,
      },
    };
  }
  const slots = Number(settings.getSingleSelect("render3dDynamicLights")) || 0;
  const lampShadow = settings.getBoolean("render3dDynamicLightShadow");
  const lamps = selector.select(inputs.lamps, slots, inputs.eye, inputs.forward, lampShadow);
  return {
    lights: new LightSet([{ type: AMBIENT, intensity: inputs.sun.ambient.intensity, color: { ...inputs.sun.ambient.color } }, sun, ...lamps]),
    features: {
      directionalLight: settings.getBoolean("render3dDirectionalLight"),
      directionalShadow: settings.getBoolean("render3dDirectionalShadow"),
      dynamicLights: slots,
      spotShadow: lampShadow,
    },
  };
}

/** A driven train's headlight: a spot light with range 60,000 / plan scale and intensity 4; the ridden train's come first. */
export function headlight(position: Point3Like, direction: Point3Like, planScale: number, ridden: boolean): SpotLightRequest {
  const light = makeSpotLight(Vec3.from(position), Vec3.from(direction), 60_000 / (planScale > 0 ? planScale : 1), 4);
  return { light, priority: ridden ? "high" : "normal", mayCastShadow: true };
}
