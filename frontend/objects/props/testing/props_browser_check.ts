// The props scene drawn by WebGL against the software 3-D golden picture,
// for the browser test in chromium (answers plain values).
import { sceneAgainstSoftware, type Difference } from "../../../render/webgl/testing/browser_checks";
import { propsPose, propsScene } from "./props_scene";

export function propsAgainstSoftware(goldenBase64: string): Promise<Difference> {
  return sceneAgainstSoftware(propsScene(), propsPose(), goldenBase64);
}
