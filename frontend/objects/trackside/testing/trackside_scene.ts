// The track-side scene of the golden pictures: a signal at stop (red) and one
// clear (green), a lowered barrier and three catenary poles with the zigzag
// contact wire, messenger and droppers between them, on a grey slab at 1:87.
// Shared by the software 3-D golden test and the WebGL browser check.
import { Pose } from "../../../platform/core/pose";
import { Vec3 } from "../../../platform/core/vec3";
import { createElementContext } from "../../../document/elements/element_context";
import { ConditionState } from "../../../document/links/conditions";
import { Material } from "../../../render/materials/material";
import { boxMesh } from "../../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../../render/mesh/render_conversion";
import type { CameraPose } from "../../../render/scene/camera";
import { RenderGroup } from "../../../render/scene/render_object";
import { Scene } from "../../../render/scene/scene";
import { BARRIER, BARRIER_BEHAVIOUR } from "../barrier";
import { POLE, POLE_BEHAVIOUR } from "../pole";
import { SIGNAL, SIGNAL_BEHAVIOUR } from "../signal";
import { TracksideObject, type TracksideBehaviour } from "../trackside_object";
import type { ParametricType } from "../../framework/parametric_type";
import { drawWires } from "../wire_drawing";
import type { WireNetwork } from "../wire_network";

export const SCENE_SCALE = 87;
const SLAB = new Material({ r: 0.55, g: 0.55, b: 0.5, a: 1 }, undefined, 0, 0.9);

function placed(type: ParametricType, behaviour: TracksideBehaviour, id: string, at: Vec3, facing: Vec3): TracksideObject {
  const element = new TracksideObject(type, behaviour);
  element.id = id;
  element.context = createElementContext({ scale: SCENE_SCALE });
  element.setPoseParts(new Pose(at, facing));
  return element;
}

export function tracksideScene(): Scene {
  const scene = new Scene();
  scene.createLayer("plan");
  const red = placed(SIGNAL, SIGNAL_BEHAVIOUR, "red", new Vec3(-70, -10, 0), new Vec3(1, 0, 0));
  red.parameters.set("clearWhen", "s", "b1");
  const green = placed(SIGNAL, SIGNAL_BEHAVIOUR, "green", new Vec3(-25, -10, 0), new Vec3(1, 0, 0));
  const barrier = placed(BARRIER, BARRIER_BEHAVIOUR, "barrier", new Vec3(35, -35, 0), new Vec3(0, -1, 0));
  barrier.parameters.set("openWhen", "s", "b1");
  // Nothing is switched on: the empty condition holds, "b1" does not.
  const conditions = new ConditionState();
  const holds = (condition: string) => conditions.evaluate(condition);
  for (const element of [red, green, barrier]) element.tick(200, holds);
  for (let i = 0; i < 30; i++) barrier.tick(200, holds);
  const poles = [-80, 0, 80].map((x, i) => placed(POLE, POLE_BEHAVIOUR, `pole${i}`, new Vec3(x, 40, 0), new Vec3(0, -1, 0)));
  const network: WireNetwork = {
    spans: [
      [poles[0]!, poles[1]!],
      [poles[1]!, poles[2]!],
    ],
    parity: new Map([
      ["pole0", 0],
      ["pole1", 1],
      ["pole2", 0],
    ]),
  };
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(boxMesh(new Vec3(0, 0, -2), 220, 140, 4, SLAB))));
  for (const element of [red, green, barrier, ...poles]) scene.addObject("plan", new RenderGroup(meshToRenderBuffers(element.mesh(), element.worldTransform(true))));
  scene.addObject("plan", new RenderGroup([drawWires(network, SCENE_SCALE)]));
  return scene;
}

/** From the front right, a little above the wires. */
export function tracksidePose(): CameraPose {
  const eye = new Vec3(80, -200, 200);
  const target = new Vec3(0, 10, 50);
  return { position: eye, direction: eye.sub(target).normalize(), up: new Vec3(0, 0, 1) };
}
