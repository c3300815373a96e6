// "Export glTF": the shown elements (the selection when there is one) with the
// view's camera and lights as a ".gltf" text or a ".glb" container. The
// computed bodies are awaited first under "Computing geometry…" with "Abort".
import { replaceExtension } from "../../platform/core/paths";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { openDialog } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { CameraPose } from "../../render/scene/camera";
import type { Light } from "../../render/scene/lights";
import { glbBytes, gltfText, writeGltf, type GltfExportNode } from "../formats/mesh/gltf_write";
import { awaitComputedBodies, exportedSelection, type BodyWait } from "./export_meshes";
import { exportText } from "./export_texts";
import { gltfNodesOf } from "./gltf_scene";

export const GLTF_BINARY_SETTING = "gltfExportBinary";

export interface GltfExportParts {
  editor: VectorEditor;
  bridge: PlatformBridge;
  settings: SettingsRegistry;
  saveSettings(): void;
  planName(): string;
  /** The view's camera, when there is one to export. */
  camera(): CameraPose | undefined;
  /** The view's lights, when there are any to export. */
  lights(): readonly Light[];
  /** The picture of a texture as a data URI, when it can be had. */
  texturePicture(texture: string): Promise<string | undefined>;
  /** The wait for an element's body while it is still being computed. */
  waitForBody: BodyWait;
}

export interface GltfExportChoices {
  camera: boolean;
  lights: boolean;
  sunInLux: boolean;
  textures: boolean;
  yUp: boolean;
  binary: boolean;
}

function checkBox(className: string, text: string, checked: boolean): { label: HTMLLabelElement; box: HTMLInputElement } {
  const label = element("label", `export-dialog-option ${className}`);
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = checked;
  label.append(box, text);
  return { label, box };
}

/** The dialog's choices; none when it is cancelled. The binary choice is stored as soon as it is toggled. */
export async function gltfExportDialog(parts: GltfExportParts, offers: { camera: boolean; lights: boolean; textures: boolean }): Promise<GltfExportChoices | undefined> {
  const content = element("div", "export-gltf-dialog");
  const camera = checkBox("export-gltf-camera", exportText("gltf-camera", "Export camera"), true);
  const lights = checkBox("export-gltf-lights", exportText("gltf-lights", "Export lights"), true);
  const lux = checkBox("export-gltf-lux", exportText("gltf-lux", "Sun intensity in lux (for Blender)"), false);
  const textures = checkBox("export-gltf-textures", exportText("gltf-textures", "Export textures"), true);
  const yUp = checkBox("export-gltf-y-up", exportText("gltf-y-up", "Y axis up (glTF convention)"), true);
  const binary = checkBox("export-gltf-binary", exportText("gltf-binary", "Binary glTF (.glb)"), parts.settings.getBoolean(GLTF_BINARY_SETTING));
  const follow = () => {
    lux.box.disabled = !lights.box.checked;
    // A binary file always carries its textures.
    if (binary.box.checked) textures.box.checked = true;
    textures.box.disabled = binary.box.checked;
  };
  lights.box.addEventListener("change", follow);
  binary.box.addEventListener("change", () => {
    parts.settings.setBoolean(GLTF_BINARY_SETTING, binary.box.checked);
    parts.saveSettings();
    follow();
  });
  follow();
  if (offers.camera) content.append(camera.label);
  if (offers.lights) content.append(lights.label, lux.label);
  if (offers.textures) content.append(textures.label);
  content.append(yUp.label, binary.label);
  const answer = await openDialog(exportText("gltf-title", "Export glTF"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer !== "OK") return undefined;
  return {
    camera: offers.camera && camera.box.checked,
    lights: offers.lights && lights.box.checked,
    sunInLux: offers.lights && lights.box.checked && lux.box.checked,
    textures: binary.box.checked || (offers.textures && textures.box.checked),
    yUp: yUp.box.checked,
    binary: binary.box.checked,
  };
}

/** The textures the nodes' meshes use. */
function texturesOf(nodes: readonly GltfExportNode[], into = new Set<string>()): Set<string> {
  for (const node of nodes) {
    for (const material of node.mesh?.materials.entries ?? []) if (material.texture !== undefined) into.add(material.texture);
    texturesOf(node.children ?? [], into);
  }
  return into;
}

/** The pictures of the nodes' textures, fetched before writing, so that the file carries them. */
async function texturePictures(nodes: readonly GltfExportNode[], picture: (texture: string) => Promise<string | undefined>): Promise<Map<string, string>> {
  const pictures = new Map<string, string>();
  await Promise.all(
    [...texturesOf(nodes)].map(async (texture) => {
      const uri = await picture(texture);
      if (uri !== undefined) pictures.set(texture, uri);
    }),
  );
  return pictures;
}

export async function exportGltf(parts: GltfExportParts): Promise<void> {
  const exported = exportedSelection(parts.editor);
  const camera = parts.camera();
  const lights = parts.lights();
  const choices = await gltfExportDialog(parts, { camera: camera !== undefined, lights: lights.length > 0, textures: true });
  if (!choices) return;
  if (!(await awaitComputedBodies(exported, parts.waitForBody, exportText("gltf-title", "Export glTF")))) return;
  const nodes = gltfNodesOf(exported);
  const pictures = choices.textures ? await texturePictures(nodes, parts.texturePicture) : new Map<string, string>();
  const output = writeGltf(nodes, {
    yUp: choices.yUp,
    ...(choices.camera && camera ? { camera } : {}),
    ...(choices.lights ? { lights, sunInLux: choices.sunInLux } : {}),
    ...(choices.textures ? { embedTexture: (texture: string) => pictures.get(texture) } : { withoutTextures: true }),
  });
  const extension = choices.binary ? "glb" : "gltf";
  const bytes = choices.binary ? glbBytes(output) : new TextEncoder().encode(gltfText(output));
  try {
    await parts.bridge.saveFileAs(extension, replaceExtension(parts.planName() || "plan.qzf", extension), bytes);
  } catch (error) {
    notify("error", exportText("failed", "Export failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}
