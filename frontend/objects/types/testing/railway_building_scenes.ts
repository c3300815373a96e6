// The railway building scenes of the golden pictures, at 1:1 on a grey
// ground slab: the town station, the arched train hall, a roundhouse of
// eight stands with its gates open and the three water towers side by side,
// each drawn from its parts (the draft, no union) and framed from the front
// right. Shared by the software 3-D golden test and the WebGL browser check.
import { Vec3 } from "../../../platform/core/vec3";
import { Pose } from "../../../platform/core/pose";
import { createElementContext } from "../../../document/elements/element_context";
import { mergeMeshes } from "../../../render/mesh/mesh_combine";
import { slabScene, type SlabScene } from "../../../render/testing/slab_scene";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";
import { ENGINE_SHED } from "../engine_shed";
import { STATION } from "../station";
import { TRAIN_HALL } from "../train_hall";
import { WATER_TOWER } from "../water_tower";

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

/** The buildings on their slab, framed whole. */
export function railwayBuildingScene(name: RailwayBuildingSceneName): SlabScene {
  const mesh = mergeMeshes(buildings(name).map((element) => element.mesh().transformed(element.worldTransform(true))));
  return slabScene(mesh, DISTANCE[name]);
}
