// The lights of the plan's lit lamps as spot-light requests of the view: one
// per head, placed in the world (plan units, the reach divided by the plan
// scale), beside whatever else asks for the view's lamp slots (the trains'
// headlights).
import type { PlanElement } from "../../document/elements/plan_element";
import type { ApplicationFrame } from "../../editor/frame/application_frame";
import { SPOT, type SpotLightRequest } from "../../render/scene/lights";
import { ParametricObject } from "../framework/parametric_object";
import { LAMP, lampLights } from "./lamp";

/** The spot-light requests of the lit lamps among the elements. */
export function lampLightRequests(elements: readonly PlanElement[]): SpotLightRequest[] {
  const requests: SpotLightRequest[] = [];
  for (const element of elements) {
    if (!(element instanceof ParametricObject) || element.descriptor !== LAMP) continue;
    const lights = lampLights(element.view());
    if (lights.length === 0) continue;
    const toWorld = element.worldTransform(true).multiply(element.toPlan());
    const scale = element.planScale();
    for (const light of lights) {
      requests.push({
        light: {
          type: SPOT,
          intensity: light.intensity,
          color: { ...light.color },
          position: toWorld.applyToPoint(light.position),
          direction: toWorld.applyToDirection(light.direction).normalize(),
          range: light.reach / scale,
          innerAngle: light.innerAngle,
          outerAngle: light.outerAngle,
        },
        priority: light.priority,
        mayCastShadow: light.castsShadow,
      });
    }
  }
  return requests;
}

/** Adds the lamps' lights to the view's lamp requests the frame already has. */
export function installLampLights(frame: ApplicationFrame): void {
  const others = frame.lampRequests;
  frame.lampRequests = () => [...(others?.() ?? []), ...lampLightRequests(frame.editor.model.allElements())];
}
