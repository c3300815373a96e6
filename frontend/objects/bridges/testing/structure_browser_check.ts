// The structure scenes drawn by WebGL against their software 3-D golden
// pictures, for the browser test in chromium (answers plain values).
import { CLEAR_COLOR } from "../../../render/testing/golden_images";
import { smallSceneLights } from "../../../render/testing/small_scene";
import { canvas, difference, dispose, pixelsOf, pngPixels, WEBGL_VS_SOFTWARE, type Difference } from "../../../render/webgl/testing/browser_checks";
import { WebGlRenderer } from "../../../render/webgl/webgl_renderer";
import { structureScene, type StructureSceneName } from "./structure_scenes";

export async function structureAgainstSoftware(name: StructureSceneName, goldenBase64: string): Promise<Difference> {
  const { scene, pose } = structureScene(name);
  const c = canvas();
  const renderer = new WebGlRenderer({ log() {}, warn() {}, error() {} });
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  renderer.render(pose);
  const result = difference(pixelsOf(c), await pngPixels(goldenBase64), WEBGL_VS_SOFTWARE.tolerance);
  dispose(renderer, c);
  return result;
}
