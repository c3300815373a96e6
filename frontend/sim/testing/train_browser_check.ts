// The train scene drawn by WebGL against the software 3-D golden picture, for
// the browser test in chromium: the shipped track libraries come as the
// bytes of their asset files (path → base64), the answer as plain values.
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { sceneAgainstSoftware, type Difference } from "../../render/webgl/testing/browser_checks";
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
  return sceneAgainstSoftware(trainScene(await librariesFrom(libraryFiles)), trainPose(), goldenBase64);
}
