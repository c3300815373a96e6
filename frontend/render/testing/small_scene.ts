// The small scene of the golden images and the browser tests: a slab, a brass box,
// a blue glass box over both, and black edge lines, with three built-in materials.
import { Vec3 } from "../../platform/core/vec3";
import { BuiltinMaterials } from "../materials/builtin_materials";
import { boxEdges, boxMesh } from "../mesh/box_builder";
import { meshToRenderBuffers } from "../mesh/render_conversion";
import type { CameraPose } from "../scene/camera";
import { AMBIENT, DIRECTIONAL, LightSet } from "../scene/lights";
import { RenderGroup } from "../scene/render_object";
import { Scene } from "../scene/scene";

const BLACK = { r: 0, g: 0, b: 0, a: 1 };

export function smallScene(): Scene {
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: true });
  const material = (id: string) => BuiltinMaterials.material(id)!;
  const slab = boxMesh(new Vec3(0, 0, -5), 240, 160, 10, material("ballast_granite"));
  const tower = boxMesh(new Vec3(-40, 10, 30), 50, 50, 60, material("brass"));
  const glass = boxMesh(new Vec3(40, -10, 25), 70, 60, 50, material("glass_blue"));
  for (const mesh of [slab, tower, glass]) scene.addObject("plan", new RenderGroup(meshToRenderBuffers(mesh)));
  scene.addObject("plan", new RenderGroup([boxEdges(new Vec3(-40, 10, 30), 50, 50, 60, BLACK), boxEdges(new Vec3(0, 0, -5), 240, 160, 10, BLACK)]));
  return scene;
}

export function smallSceneLights(): LightSet {
  return new LightSet([
    { type: AMBIENT, intensity: 0.45, color: { r: 1, g: 1, b: 1, a: 1 } },
    { type: DIRECTIONAL, intensity: 0.7, color: { r: 1, g: 1, b: 1, a: 1 }, direction: new Vec3(-1, -2, -3).normalize() },
  ]);
}

/** Looking down at the scene from the front right. */
export function perspectivePose(): CameraPose {
  const eye = new Vec3(190, -240, 170);
  return { position: eye, direction: eye.normalize(), up: new Vec3(0, 0, 1) };
}

/** Straight down from above. */
export function topDownPose(): CameraPose {
  return { position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) };
}

/** A canvas stand-in for tests that need no 2-D context. */
export function bareCanvas(width: number, height: number): HTMLCanvasElement {
  return { width, height, getContext: () => null, toDataURL: () => "" } as unknown as HTMLCanvasElement;
}
