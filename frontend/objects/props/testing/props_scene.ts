// The props scene of the golden pictures: a station clock showing 10:08:30,
// a post lamp lit at night and the five walking figures (dog, cat, human,
// horse, giraffe) a third of a second into their walk, on a grey slab at
// 1:1. Shared by the software 3-D golden test and the WebGL browser check.
import { Pose } from "../../../platform/core/pose";
import { Vec3 } from "../../../platform/core/vec3";
import { createElementContext } from "../../../document/elements/element_context";
import { ConditionState } from "../../../document/links/conditions";
import { LightStateTracker } from "../../../editor/views/light_state";
import { Material } from "../../../render/materials/material";
import { boxMesh } from "../../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../../render/mesh/render_conversion";
import type { CameraPose } from "../../../render/scene/camera";
import { RenderGroup } from "../../../render/scene/render_object";
import { Scene } from "../../../render/scene/scene";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";
import { CLOCK } from "../clock";
import { LAMP } from "../lamp";
import { lightSignals } from "../light_signals";
import { QUADRUPED } from "../quadruped";

const SLAB = new Material({ r: 0.55, g: 0.55, b: 0.5, a: 1 }, undefined, 0, 0.9);
/** 10:08:30 on the clock's dial (universal time: the clock does not read the machine's zone). */
export const CLOCK_TIME = Date.UTC(2025, 11, 24, 10, 8, 30);

function placed(type: ParametricType, id: string, at: Vec3, kind?: string): ParametricObject {
  const element = new ParametricObject(type);
  element.id = id;
  element.context = createElementContext({ scale: 1 });
  if (kind !== undefined) element.setKind(kind);
  element.setPoseParts(new Pose(at));
  return element;
}

/** The page's conditions in the night: the sun well below the horizon. */
function night(): (text: string) => boolean {
  const state = new ConditionState();
  state.set("light", lightSignals(new LightStateTracker().update(-20)));
  return (text) => state.evaluate(text);
}

export function propsScene(): Scene {
  const scene = new Scene();
  scene.createLayer("plan");
  const clock = placed(CLOCK, "clock", new Vec3(-4300, 1500, 3200));
  clock.parameters.set("diameter", "f", 1600);
  clock.parameters.set("localTime", "b", false);
  const lamp = placed(LAMP, "lamp", new Vec3(-2400, 1500, 0));
  lamp.parameters.set("postHeight", "f", 4500);
  // A head large enough that an unlit one would not pass for the lit one.
  lamp.parameters.set("headRadius", "f", 700);
  const figures = (
    [
      ["dog", -800],
      ["cat", 400],
      ["human", 1500],
      ["horse", 2600],
      ["giraffe", 5200],
    ] as const
  ).map(([kind, x]) => placed(QUADRUPED, kind, new Vec3(x, 0, 0), kind));
  const inputs = { condition: night(), timeMs: () => CLOCK_TIME };
  for (const element of [clock, lamp, ...figures]) element.advance(330, inputs);
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(boxMesh(new Vec3(1000, 500, -100), 16000, 6000, 200, SLAB))));
  for (const element of [clock, lamp, ...figures]) scene.addObject("plan", new RenderGroup(meshToRenderBuffers(element.mesh(), element.worldTransform(true))));
  return scene;
}

/** From the front, a little above the figures' backs. */
export function propsPose(): CameraPose {
  const eye = new Vec3(900, -12500, 4000);
  const target = new Vec3(900, 0, 2300);
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}
