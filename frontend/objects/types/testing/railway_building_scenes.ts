// The railway building scenes of the golden pictures, at 1:1 on a grey
// ground slab: the town station, the arched train hall, a roundhouse of
// eight stands with its gates open and the three water towers side by side,
// each drawn from its parts (the draft, no union) and framed from the front
// right. Shared by the software 3-D golden test and the WebGL browser check.
import { Vec3 } from "../../../platform/core/vec3";
import { Pose } from "../../../platform/core/pose";
import { createElementContext } from "../../../document/elements/element_context";
import { Material } from "../../../render/materials/material";
import { boxMesh } from "../../../render/mesh/box_builder";
import { mergeMeshes } from "../../../render/mesh/mesh_combine";
import { meshToRenderBuffers } from "../../../render/mesh/render_conversion";
import type { CameraPose } from "../../../render/scene/camera";
import { RenderGroup } from "../../../render/scene/render_object";
import { Scene } from "../../../render/scene/scene";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";
import { ENGINE_SHED } from "../engine_shed";
import { STATION } from "../station";
import { TRAIN_HALL } from "../train_hall";
import { WATER_TOWER } from "../water_tower";

const GROUND = new Material({ r: 0.55, g: 0.55, b: 0.5, a: 1 }, undefined, 0, 0.9);

export type RailwayBuildingSceneName = "station" | "hall" | "roundhouse" | "water_towers";

export const RAILWAY_BUILDING_SCENES: readonly RailwayBuildingSceneName[] = ["station", "hall", "roundhouse", "water_towers"];

/** The camera's distance from each scene's centre in half diagonals of its bounds. */
const DISTANCE: Record<RailwayBuildingSceneName, number> = { station: 2.3, hall: 2, roundhouse: 2, water_towers: 2.2 };

export function railwayBuildingGoldenPath(name: RailwayBuildingSceneName): string {
  return `objects/types/testdata/${name}_software_3d.png`;
}

function building(type: ParametricType, kind: string, at = new Vec3(0, 0, 0), values: Record<string, number> = {}): ParametricObject {
  const element = new ParametricObject(type);
  element.id = `${type.typeName}-${kind}`;
  element.context = createElementContext({ scale: 1 });
  element.setKind(kind);
  element.setPoseParts(new Pose(at));
  for (const [name, value] of Object.entries(values)) element.parameters.set(name, Number.isInteger(value) ? "i" : "f", value);
  return element;
}

function buildings(name: RailwayBuildingSceneName): ParametricObject[] {
  switch (name) {
    case "station":
      return [building(STATION, "town")];
    case "hall":
      return [building(TRAIN_HALL, "arch")];
    case "roundhouse":
      return [building(ENGINE_SHED, "ring", undefined, { bayCount: 8 })];
    case "water_towers":
      return [building(WATER_TOWER, "masonry_tower", new Vec3(-12000, 0, 0)), building(WATER_TOWER, "steel_legs"), building(WATER_TOWER, "timber_trestle", new Vec3(12000, 0, 0))];
  }
}

export interface RailwayBuildingScene {
  scene: Scene;
  pose: CameraPose;
}

/** The buildings standing on a slab a little larger than they, and a camera that takes them in whole. */
export function railwayBuildingScene(name: RailwayBuildingSceneName): RailwayBuildingScene {
  const mesh = mergeMeshes(buildings(name).map((element) => element.mesh().transformed(element.worldTransform(true))));
  const bounds = mesh.bounds();
  const centre = bounds.lower.add(bounds.upper).scale(0.5);
  const size = bounds.size();
  const scene = new Scene();
  scene.createLayer("plan");
  const slab = boxMesh(new Vec3(centre.x, centre.y, Math.min(0, bounds.lower.z) - 500), size.x * 1.3 + 4000, size.y * 1.3 + 4000, 1000, GROUND);
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(slab)));
  scene.addObject("plan", new RenderGroup(meshToRenderBuffers(mesh)));
  const radius = size.length() / 2;
  const back = new Vec3(0.55, -0.7, 0.45).normalize();
  const eye = centre.add(back.scale(radius * DISTANCE[name]));
  return { scene, pose: { position: eye, direction: back, up: new Vec3(0, 0, 1) } };
}
