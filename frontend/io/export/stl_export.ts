// "Export STL": the mesh elements of the selection (of the plan when nothing
// is selected) in world space, with the format and position choices, saved
// as "object.stl".
import { Mat4 } from "../../platform/core/mat4";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import { openDialog } from "../../platform/ui/dialog";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { appendMesh } from "../../render/mesh/mesh_combine";
import { meshToStlTriangles, writeStlBinary, writeStlText, type StlColorMode } from "../formats/mesh/stl";
import { summarizeMesh } from "../import/mesh_summary";
import { choice, worldMeshes } from "./export_meshes";
import { exportText } from "./export_texts";

type StlFormat = "ascii" | StlColorMode;

/** The mesh elements among the elements and their descendants, merged in world space. */
export function worldMesh(elements: readonly PlanElement[]): TriMesh {
  const merged = new TriMesh(false);
  for (const { mesh } of worldMeshes(elements)) appendMesh(merged, mesh);
  return merged;
}

export async function exportStl(editor: VectorEditor, bridge: PlatformBridge): Promise<void> {
  const selected = editor.selectedElements();
  const mesh = worldMesh(selected.length > 0 ? selected : editor.model.elements);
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
  const lower = mesh.bounds().lower;
  const placed = position.value() === "origin" ? mesh.transformed(Mat4.translation(-lower.x, -lower.y, -lower.z)) : mesh;
  const chosen = format.value();
  const triangles = meshToStlTriangles(placed, chosen !== 0 && chosen !== "ascii");
  try {
    await bridge.saveFileAs("stl", "object.stl", chosen === "ascii" ? writeStlText(triangles) : writeStlBinary(triangles, chosen));
  } catch (error) {
    console.error("STL export failed:", error);
    notify("error", exportText("stl-mesh-problem", "Mesh problem found"));
  }
}
