// The railway building scenes drawn by WebGL against their software 3-D
// golden pictures, for the browser test in chromium (answers plain values).
import { sceneAgainstSoftware, type Difference } from "../../../render/webgl/testing/browser_checks";
import { railwayBuildingScene, type RailwayBuildingSceneName } from "./railway_building_scenes";

export function railwayBuildingAgainstSoftware(name: RailwayBuildingSceneName, goldenBase64: string): Promise<Difference> {
  const { scene, pose } = railwayBuildingScene(name);
  return sceneAgainstSoftware(scene, pose, goldenBase64);
}
