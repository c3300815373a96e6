// The scenes of the objects' golden pictures: a mesh standing on a grey
// ground slab a little larger than it, with a camera from the front right
// that takes it in whole, and its picture by the software 3-D renderer at
// the golden pictures' size under the small scene's lights.
import { Vec3 } from "../../platform/core/vec3";
import { Material } from "../materials/material";
import { boxMesh } from "../mesh/box_builder";
import { meshToRenderBuffers } from "../mesh/render_conversion";
import type { TriMesh } from "../mesh/tri_mesh";
import { SoftwareRenderer } from "../cpu/software_renderer";
import type { CameraPose } from "../scene/camera";
import { RenderGroup } from "../scene/render_object";
import { Scene } from "../scene/scene";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_WIDTH } from "./golden_images";
import { bareCanvas, smallSceneLights } from "./small_scene";

const GROUND = new Material({ r: 0.55, g: 0.55, b: 0.5, a: 1 }, undefined, 0, 0.9);

export interface SlabScene {
  scene: Scene;
  pose: CameraPose;
}

/** The mesh (world frame) on its slab, the camera `distance` half diagonals of its bounds from their centre. */
export function slabScene(mesh: TriMesh, distance: number): SlabScene {
  const bounds = mesh.bounds();
  const centre = bounds.lower.add(bounds.upper).scale(0.5);
  const size = bounds.size();
  const scene = new Scene();
  scene.createLayer("plan");
  const slab = boxMesh(new Vec3(centre.x, centre.y, Math.min(0, bounds.lower.z) - 500), size.x * 1.3 + 4000, size.y * 1.3 + 4000, 1000, GROUND);
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(slab)));
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(mesh)));
  const back = new Vec3(0.55, -0.7, 0.45).normalize();
  const eye = centre.add(back.scale((size.length() / 2) * distance));
  return { scene, pose: { position: eye, direction: back, up: new Vec3(0, 0, 1) } };
}

/** The scene drawn by the software 3-D renderer at the golden size, RGBA. */
export async function softwareGoldenPicture({ scene, pose }: SlabScene): Promise<{ width: number; height: number; data: Uint8ClampedArray }> {
  const renderer = new SoftwareRenderer();
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
  renderer.render(pose);
  return { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
}
