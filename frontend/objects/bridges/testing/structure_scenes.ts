// The structure scenes of the golden pictures, at 1:1 on a grey ground slab:
// an arched viaduct on a curve, a through truss bridge and a lift bridge with
// its span half raised, each drawn from its parts (the draft, no boolean) and
// framed from the front right. Shared by the software 3-D golden test and the
// WebGL browser check.
import { Vec3 } from "../../../platform/core/vec3";
import { slabScene, type SlabScene } from "../../../render/testing/slab_scene";
import { createElementContext } from "../../../document/elements/element_context";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { ParametricObject } from "../../framework/parametric_object";
import { encodePaths } from "../../paths/paths_codec";
import { VIADUCT } from "../../paths/viaduct";
import { BRIDGE } from "../bridge";

/** The camera's distance from each structure's centre in half diagonals of its bounds. */
const DISTANCE = { viaduct: 1.9, truss: 2.1, lift: 2.4 };

export type StructureSceneName = "viaduct" | "truss" | "lift";

export const STRUCTURE_SCENES: readonly StructureSceneName[] = ["viaduct", "truss", "lift"];

export function structureGoldenPath(name: StructureSceneName): string {
  return `objects/bridges/testdata/${name}_software_3d.png`;
}

/** A viaduct of round arches along a 60 degree curve of radius 120 m, its deck 15 m over the ground. */
function curvedViaduct(): ParametricObject {
  const points = Array.from({ length: 41 }, (_, i) => {
    const angle = (Math.PI / 3) * (i / 40) - Math.PI / 6;
    return new Vec3(120000 * Math.cos(angle) - 120000, 120000 * Math.sin(angle), 15000);
  });
  const element = new ParametricObject(VIADUCT);
  element.id = "viaduct";
  element.context = createElementContext({ scale: 1 });
  element.parameters.set("paths", "s", encodePaths([Polyline3d.of(points)]));
  return element;
}

function bridge(kind: string, openPercent = 0): ParametricObject {
  const element = new ParametricObject(BRIDGE);
  element.id = kind;
  element.context = createElementContext({ scale: 1 });
  element.setKind(kind);
  if (openPercent > 0) element.parameters.set("openPercent", "f", openPercent);
  return element;
}

function structure(name: StructureSceneName): ParametricObject {
  if (name === "viaduct") return curvedViaduct();
  return name === "truss" ? bridge("truss") : bridge("lift", 0.5);
}

export type StructureScene = SlabScene;

/** The structure standing on a slab a little larger than it, and a camera that takes it in whole. */
export function structureScene(name: StructureSceneName): StructureScene {
  const element = structure(name);
  return slabScene(element.mesh().transformed(element.worldTransform(true)), DISTANCE[name]);
}
