// The export commands of a window: "Export DXF" with its options,
// "Export HPGL", "Export SVG", "Export STL", "Export 3MF", "Export glTF" and "Export Version 4"; the line formats draw the elements of the visible layers onto its
// writer and saving the file under the plan's name.
import { replaceExtension } from "../../platform/core/paths";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { openDialog } from "../../platform/ui/dialog";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { TextureStore } from "../../render/textures/texture_store";
import type { SceneViewer } from "../../render/viewer/scene_viewer";
import type { PlanElement } from "../../document/elements/plan_element";
import { DEFAULT_DXF_OPTIONS, DxfWriter, type DxfWriteOptions } from "../formats/vector/dxf_write";
import { drawElements, type ExportTarget } from "../formats/vector/export_target";
import { HpglWriter } from "../formats/vector/hpgl";
import { SvgWriter } from "../formats/vector/svg_write";
import { pictureSources } from "../print/plan_pdf";
import { exportText } from "./export_texts";
import type { BodyWait } from "./export_meshes";
import { exportGltf } from "./gltf_export";
import { namedPictureData, pictureDataAddress } from "./picture_data";
import { exportStl } from "./stl_export";
import { svgExportDialog } from "./svg_export";
import { exportThreeMf } from "./threemf_export";
import { exportVersion4 } from "./version4_export";
import type { PlanDocument } from "../../document/plan/plan_document";

export interface WindowExportParts {
  editor: VectorEditor;
  bridge: PlatformBridge;
  textures: TextureStore;
  settings: SettingsRegistry;
  saveSettings(): void;
  /** The plan's file name. */
  planName(): string;
  /** The open plan with its layers, for the version-4 export. */
  plan: PlanDocument;
  /** Brings the plan's view records up to date, as before saving. */
  beforeWrite(): void;
  /** The view whose camera and lights the glTF export offers. */
  viewer: SceneViewer;
  /** The wait for an element's body while it is still being computed (the STL, 3MF and glTF exports). */
  waitForBody: BodyWait;
}

const DXF_OPTIONS: readonly [keyof DxfWriteOptions, string, string][] = [
  ["headerAndTables", "dxf-header", "Header+Tables"],
  ["trueColor", "dxf-true-color", "TrueColor"],
  ["lineWeight", "dxf-line-weight", "LineWeight"],
  ["triangles", "dxf-triangles", "Triangles (3DFACE)"],
  ["preferLwPolyline", "dxf-lwpolyline", "Prefer LWPOLYLINE (2D)"],
];

async function save(parts: WindowExportParts, target: ExportTarget, extension: string): Promise<void> {
  const { editor } = parts;
  drawElements(editor.model.elements, editor.kinds, target, (element) => editor.isVisible(element));
  const name = replaceExtension(parts.planName() || "plan.qzf", extension);
  try {
    await parts.bridge.saveFileAs(extension, name, target.result());
  } catch (error) {
    notify("error", exportText("failed", "Export failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}

/** "Export DXF": the writer's options as check boxes, then the file. */
async function exportDxf(parts: WindowExportParts): Promise<void> {
  const content = document.createElement("div");
  content.className = "export-dxf-dialog";
  const boxes = DXF_OPTIONS.map(([option, key, english]) => {
    const label = document.createElement("label");
    label.className = "export-dialog-option";
    const box = document.createElement("input");
    box.type = "checkbox";
    box.checked = DEFAULT_DXF_OPTIONS[option];
    label.append(box, exportText(key, english));
    content.append(label);
    return [option, box] as const;
  });
  const answer = await openDialog(exportText("dxf-title", "Export DXF"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer !== "OK") return;
  const options = { ...DEFAULT_DXF_OPTIONS };
  for (const [option, box] of boxes) options[option] = box.checked;
  await save(parts, new DxfWriter(options), "dxf");
}

/** "Export HPGL": the plan as pen moves in a ".plt" file. */
async function exportHpgl(parts: WindowExportParts): Promise<void> {
  const content = document.createElement("div");
  content.className = "export-hpgl-dialog";
  content.textContent = exportText("hpgl-message", "The drawing of the visible layers is written as pen moves.");
  const answer = await openDialog(exportText("hpgl-title", "Export HPGL"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer === "OK") await save(parts, new HpglWriter(), "plt");
}

/** "Export SVG": the dialog's choices, then an SVG file, or an HTML page holding it. */
async function exportSvg(parts: WindowExportParts): Promise<void> {
  const title = parts.planName().replace(/\.[^.]*$/, "") || "plan";
  const options = await svgExportDialog(parts.settings, parts.saveSettings, title);
  if (!options) return;
  // Pictures drawn by a texture name go in as the texture's data address.
  const { editor, textures } = parts;
  const pictures = await namedPictureData(pictureSources(editor.model.elements, editor.kinds, (element) => editor.isVisible(element)), (texture) => textures.srcOf(texture));
  await save(parts, new SvgWriter(options, pictures), options.wrapInHtml ? "html" : "svg");
}

/** "Export glTF" with the view's camera (in 3-D) and lights, and the texture pictures of the store. */
function exportGltfOf(parts: WindowExportParts): Promise<void> {
  const { editor, viewer, textures } = parts;
  return exportGltf({
    editor,
    bridge: parts.bridge,
    settings: parts.settings,
    saveSettings: parts.saveSettings,
    planName: parts.planName,
    camera: () => (editor.is3d() ? viewer.camera : undefined),
    lights: () => viewer.renderer.lights.lights,
    texturePicture: (texture) => pictureDataAddress(textures.srcOf(texture)),
    waitForBody: parts.waitForBody,
  });
}

/** The command handlers "exportDXF", "exportHPGL", "exportSTL", "export3MF", "exportGLTF", "exportSVG" and "exportVersion4". */
export function windowExports(
  parts: WindowExportParts,
): Record<"exportDXF" | "exportHPGL" | "exportSTL" | "export3MF" | "exportGLTF" | "exportSVG" | "exportVersion4", () => Promise<void>> {
  return {
    exportSVG: () => exportSvg(parts),
    exportDXF: () => exportDxf(parts),
    exportHPGL: () => exportHpgl(parts),
    exportSTL: () => exportStl(parts.editor, parts.bridge, parts.waitForBody),
    export3MF: () => exportThreeMf(parts.editor, parts.bridge, parts.textures, parts.waitForBody),
    exportGLTF: () => exportGltfOf(parts),
    exportVersion4: () => exportVersion4(parts),
  };
}
