// The train scene drawn by WebGL against the software 3-D golden picture, for
// the browser test in chromium: the shipped track libraries come as the
// bytes of their asset files (path → base64), the answer as plain values.
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { CLEAR_COLOR } from "../../render/testing/golden_images";
import { smallSceneLights } from "../../render/testing/small_scene";
import { canvas, difference, dispose, pixelsOf, pngPixels, WEBGL_VS_SOFTWARE, type Difference } from "../../render/webgl/testing/browser_checks";
import { WebGlRenderer } from "../../render/webgl/webgl_renderer";
import { ModuleRegistry } from "../../track/library/module_registry";
import { registerTrackElementTypes } from "../../track/register";
import { trainPose, trainScene } from "./train_scene";

async function librariesFrom(files: Record<string, string>): Promise<ModuleRegistry> {
  const elements = new ElementRegistry();
  registerElementTypes(elements);
  registerTrackElementTypes(elements);
  const fetchAsset = async (path: string) => {
    const text = files[path.replace(/^\//, "")];
    if (text === undefined) throw new Error(`no asset ${path}`);
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  };
  const modules = new ModuleRegistry({ fetchAsset }, elements);
  await modules.start();
  await modules.whenLoaded("Quillmore H0");
  return modules;
}

export async function trainAgainstSoftware(goldenBase64: string, libraryFiles: Record<string, string>): Promise<Difference> {
  const scene = trainScene(await librariesFrom(libraryFiles));
  const c = canvas();
  const renderer = new WebGlRenderer({ log() {}, warn() {}, error() {} });
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  renderer.render(trainPose());
  const result = difference(pixelsOf(c), await pngPixels(goldenBase64), WEBGL_VS_SOFTWARE.tolerance);
  dispose(renderer, c);
  return result;
}
