// The track-side scene drawn by WebGL against the software 3-D golden
// picture, for the browser test in chromium (answers plain values).
import { sceneAgainstSoftware, type Difference } from "../../../render/webgl/testing/browser_checks";
import { tracksidePose, tracksideScene } from "./trackside_scene";

export function tracksideAgainstSoftware(goldenBase64: string): Promise<Difference> {
  return sceneAgainstSoftware(tracksideScene(), tracksidePose(), goldenBase64);
}
