// The structure scenes drawn by WebGL against their software 3-D golden
// pictures, for the browser test in chromium (answers plain values).
import { sceneAgainstSoftware, type Difference } from "../../../render/webgl/testing/browser_checks";
import { structureScene, type StructureSceneName } from "./structure_scenes";

export function structureAgainstSoftware(name: StructureSceneName, goldenBase64: string): Promise<Difference> {
  const { scene, pose } = structureScene(name);
  return sceneAgainstSoftware(scene, pose, goldenBase64);
}
