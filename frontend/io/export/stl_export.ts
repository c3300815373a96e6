// "Export STL": the bodies of the selection (of the plan when nothing is
// selected) merged in world space, once those still being computed are in,
// with the format and position choices, saved as "object.stl".
import { Mat4 } from "../../platform/core/mat4";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import { openDialog } from "../../platform/ui/dialog";
import type { VectorEditor } from "../../editor/core/vector_editor";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { meshToStlTriangles, writeStlBinary, writeStlText, type StlColorMode } from "../formats/mesh/stl";
import { summarizeMesh } from "../import/mesh_summary";
import { awaitComputedBodies, choice, exportedSelection, mergedMesh, worldMeshes, type BodyWait } from "./export_meshes";
import { exportText } from "./export_texts";

export type StlFormat = "ascii" | StlColorMode;

/** The file: the mesh with its lowest box corner moved to the origin when asked, as text or binary with the colour mode. */
export function stlBytes(mesh: TriMesh, format: StlFormat, toOrigin: boolean): Uint8Array {
  const lower = mesh.bounds().lower;
  const placed = toOrigin ? mesh.transformed(Mat4.translation(-lower.x, -lower.y, -lower.z)) : mesh;
  const triangles = meshToStlTriangles(placed, format !== 0 && format !== "ascii");
  return format === "ascii" ? writeStlText(triangles) : writeStlBinary(triangles, format);
}

export async function exportStl(editor: VectorEditor, bridge: PlatformBridge, waitForBody: BodyWait): Promise<void> {
  const exported = exportedSelection(editor);
  if (!(await awaitComputedBodies(exported, waitForBody, exportText("stl-title", "Export STL")))) return;
  const mesh = mergedMesh(worldMeshes(exported));
  if (mesh.triangleCount === 0) {
    notify("warning", exportText("stl-no-meshes", "There are no mesh elements to export"));
    return;
  }
  const summary = summarizeMesh(mesh);
  const info = document.createElement("div");
  info.className = "export-dialog-info";
  info.textContent = `${summary.triangles} ${exportText("stl-triangles", "triangles")}, ${summary.volume.toFixed(1)} mm³, ${summary.surface.toFixed(1)} mm², ${summary.size.x.toFixed(1)} × ${summary.size.y.toFixed(1)} × ${summary.size.z.toFixed(1)} mm`;
  const format = choice<StlFormat>("export-stl-format", [
    ["ascii", exportText("stl-ascii", "Ascii")],
    [2, exportText("stl-rgb15", "Binary - RGB15 color")],
    [1, exportText("stl-bgr15", "Binary - BGR15 color")],
    [0, exportText("stl-no-color", "Binary - no color")],
  ], 2);
  const position = choice("export-stl-position", [
    ["origin", exportText("stl-move-to-origin", "Move to origin")],
    ["keep", exportText("stl-leave", "Leave as is")],
  ], "origin");
  const content = document.createElement("div");
  content.className = "export-stl-dialog";
  content.append(info, format.element, position.element);
  const answer = await openDialog(exportText("stl-title", "Export STL"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer !== "OK") return;
  try {
    await bridge.saveFileAs("stl", "object.stl", stlBytes(mesh, format.value(), position.value() === "origin"));
  } catch (error) {
    console.error("STL export failed:", error);
    notify("error", exportText("stl-mesh-problem", "Mesh problem found"));
  }
}
