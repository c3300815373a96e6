// "Export 3MF": the bodies of the selection (of the plan when nothing is
// selected) as 3MF objects, once those still being computed are in, with the
// facts a printer's user checks first (materials, mixed-material triangles,
// filaments), position, colour mode, colour groups and splitting by
// material; before writing, every object is repaired for printing under a
// progress that Cancel stops; saved as "object.3mf". Nothing to write gives
// "Export failed or empty result".
import { Mat4 } from "../../platform/core/mat4";
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import { openDialog } from "../../platform/ui/dialog";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { processingWithDelay } from "../../editor/dialogs/processing_with_delay";
import { colorHex } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { TextureStore } from "../../render/textures/texture_store";
import { DEFAULT_3MF_OPTIONS, pictureOfDataUrl, writeThreeMf, type ThreeMfColorMode, type ThreeMfObject } from "../formats/mesh/threemf_write";
import { splitTriangles } from "../import/mesh_parts";
import { summarizeMesh } from "../import/mesh_summary";
import { fillIn } from "../import/import_texts";
import { awaitComputedBodies, choice, exportedSelection, mergedMesh, worldMeshes, type BodyWait, type NamedMesh } from "./export_meshes";
import { exportText } from "./export_texts";
import { repairAllForPrinting, type PrintRepairTotals } from "./print_repair";

export interface ThreeMfFacts {
  triangles: number;
  objects: number;
  /** The most materials one object uses. */
  materialsPerObject: number;
  /** Triangles whose corners carry different materials. */
  mixedTriangles: number;
  /** Distinct triangle colours: the filaments a print needs. */
  colors: number;
}

export function threeMfFacts(objects: readonly NamedMesh[]): ThreeMfFacts {
  const colors = new Set<string>();
  let triangles = 0;
  let mixed = 0;
  let most = 0;
  for (const { mesh } of objects) {
    const used = new Set<number>();
    const t = mesh.triangles;
    for (let i = 0; i < mesh.triangleCount; i++) {
      const materials = [mesh.vertexMaterial(t[i * 3]!), mesh.vertexMaterial(t[i * 3 + 1]!), mesh.vertexMaterial(t[i * 3 + 2]!)];
      if (materials[0] !== materials[1] || materials[1] !== materials[2]) mixed++;
      const material = mesh.triangleMaterial(i);
      used.add(material);
      colors.add(colorHex(mesh.materials.get(material)?.color ?? { r: 1, g: 1, b: 1, a: 1 }));
    }
    triangles += mesh.triangleCount;
    most = Math.max(most, used.size);
  }
  return { triangles, objects: objects.length, materialsPerObject: most, mixedTriangles: mixed, colors: colors.size };
}

/** One object per material of each object (by the triangles' materials). */
export function splitByMaterial(objects: readonly NamedMesh[]): NamedMesh[] {
  return objects.flatMap(({ name, mesh }) => {
    const parts = splitTriangles(mesh, (t) => mesh.triangleMaterial(t));
    return parts.length <= 1 ? [{ name, mesh }] : parts.map((part, k) => ({ name: `${name} ${k + 1}`, mesh: part }));
  });
}

function infoText(facts: ThreeMfFacts, mesh: TriMesh): string {
  const summary = summarizeMesh(mesh);
  const rows = [
    [exportText("3mf-triangles", "Triangles"), String(facts.triangles)],
    [exportText("3mf-objects", "Input objects"), String(facts.objects)],
    [exportText("3mf-materials-per-object", "Materials per object (max)"), String(facts.materialsPerObject)],
    [exportText("3mf-mixed", "Mixed-material triangles"), String(facts.mixedTriangles)],
    [exportText("3mf-colors", "Distinct colors (filaments)"), String(facts.colors)],
    [exportText("3mf-volume", "Volume"), `${summary.volume.toFixed(1)} mm³`],
    [exportText("3mf-surface", "Surface"), `${summary.surface.toFixed(1)} mm²`],
    [exportText("3mf-size", "Length × width × height"), `${summary.size.x.toFixed(1)} × ${summary.size.y.toFixed(1)} × ${summary.size.z.toFixed(1)} mm`],
  ];
  return rows.map(([label, value]) => `${label}: ${value}`).join("\n");
}

/** The objects repaired for printing, with "Optimizing geometry…" shown when it takes long; none after Cancel. */
async function optimizedObjects(objects: readonly NamedMesh[]): Promise<PrintRepairTotals | undefined> {
  const { result } = await processingWithDelay((cancelled) => repairAllForPrinting(objects, cancelled), {
    title: exportText("3mf-title", "Export 3MF"),
    waitingText: exportText("3mf-optimizing", "Optimizing geometry…"),
    abortText: exportText("cancel", "Cancel"),
  });
  return result;
}

export async function exportThreeMf(editor: VectorEditor, bridge: PlatformBridge, textures: TextureStore, waitForBody: BodyWait): Promise<void> {
  const exported = exportedSelection(editor);
  if (!(await awaitComputedBodies(exported, waitForBody, exportText("3mf-title", "Export 3MF")))) return;
  const objects = worldMeshes(exported);
  if (objects.length === 0) {
    notify("error", exportText("3mf-failed", "Export failed or empty result"));
    return;
  }
  const merged = mergedMesh(objects);
  const facts = threeMfFacts(objects);
  const info = document.createElement("div");
  info.className = "export-dialog-info";
  info.style.whiteSpace = "pre-line";
  info.textContent = infoText(facts, merged);
  const position = choice("export-3mf-position", [
    ["origin", exportText("stl-move-to-origin", "Move to origin")],
    ["keep", exportText("stl-leave", "Leave as is")],
  ], "origin");
  const mode = choice<ThreeMfColorMode>("export-3mf-mode", [
    ["materials", exportText("3mf-mode-materials", "Standard 3MF materials")],
    ["parts", exportText("3mf-mode-parts", "One filament per part (Bambu, Orca)")],
    ["paint", exportText("3mf-mode-paint", "Painted per triangle (Bambu, Orca)")],
  ], facts.colors > 1 ? "paint" : "materials");
  const groups = choice("export-3mf-groups", [
    ["on", exportText("3mf-groups-on", "Enable color groups")],
    ["off", exportText("3mf-groups-off", "Disable color groups")],
  ], "on");
  const split = choice("export-3mf-split", [
    ["no", exportText("3mf-split-no", "Do not split by material")],
    ["yes", exportText("3mf-split-yes", "Split into one object per material")],
  ], "no");
  // One filament per part needs the parts split by material; painting keeps them whole.
  mode.element.addEventListener("change", () => split.set(mode.value() === "parts" ? "yes" : mode.value() === "paint" ? "no" : split.value()));
  const warning = document.createElement("div");
  warning.className = "export-dialog-warning";
  const updateWarning = () => {
    warning.textContent = "";
    if (split.value() !== "yes" || mode.value() === "materials") return;
    const parts = splitByMaterial(objects);
    const open = parts.filter((part) => summarizeMesh(part.mesh).boundaryEdges > 0).length;
    if (open > 0) {
      const text = exportText("3mf-open-parts", "{0} of {1} parts are not closed solids: the split cut through a solid whose faces carry different materials. They will not print as separate colors — use “Painted per triangle”.");
      warning.textContent = fillIn(text, String(open), String(parts.length));
    }
  };
  mode.element.addEventListener("change", updateWarning);
  split.element.addEventListener("change", updateWarning);
  const content = document.createElement("div");
  content.className = "export-3mf-dialog";
  content.append(info, position.element, mode.element, groups.element, split.element, warning);
  const answer = await openDialog(exportText("3mf-title", "Export 3MF"), content, ["CLOSE", "OK"], {
    texts: { OK: exportText("export", "Export"), CLOSE: exportText("cancel", "Cancel") },
  });
  if (answer !== "OK") return;
  const lower = merged.bounds().lower;
  const shift = position.value() === "origin" ? Mat4.translation(-lower.x, -lower.y, -lower.z) : Mat4.identity();
  const placed = objects.map((o) => ({ name: o.name, mesh: o.mesh.transformed(shift) }));
  const repaired = await optimizedObjects(placed);
  if (repaired === undefined) return;
  if (repaired.objects.length === 0) {
    notify("error", exportText("3mf-failed", "Export failed or empty result"));
    return;
  }
  if (repaired.holesClosed > 0 || repaired.trianglesRemoved > 0) {
    const text = exportText("3mf-repaired", "Repaired for printing: {0} holes closed, {1} triangles removed.");
    notify("info", fillIn(text, String(repaired.holesClosed), String(repaired.trianglesRemoved)));
  }
  const written: ThreeMfObject[] = split.value() === "yes" ? splitByMaterial(repaired.objects) : repaired.objects;
  try {
    const bytes = await writeThreeMf(written, {
      ...DEFAULT_3MF_OPTIONS,
      title: "object",
      colorMode: mode.value(),
      colorGroups: groups.value() === "on",
      picture: (id) => pictureOfDataUrl(textures.srcOf(id)),
    });
    await bridge.saveFileAs("3mf", "object.3mf", bytes);
  } catch (error) {
    console.error("3MF export failed:", error);
    notify("error", exportText("3mf-failed", "Export failed or empty result"));
  }
}
