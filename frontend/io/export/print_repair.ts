// The 3MF export's repair for printing: each mesh gets the full hole filler
// of the page's mesh engine and its corners snapped onto their welded
// positions, so that parts written side by side share exact coordinates. The
// meshes are repaired one at a time with a pause between them, so that a
// progress dialog stays responsive and can stop the pass.
import { MeshRepair } from "../../mesh/engine/mesh_repair";
import { WeldedMesh } from "../../mesh/engine/welded_mesh";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { NamedMesh } from "./export_meshes";

export interface PrintRepair {
  mesh: TriMesh;
  holesClosed: number;
  /** Triangles of the input that the repair removed (or replaced by a split). */
  trianglesRemoved: number;
}

export function repairForPrinting(mesh: TriMesh): PrintRepair {
  const welded = WeldedMesh.fromMesh(mesh);
  const inputSlots = welded.triangleSlots;
  const counters = new MeshRepair(welded).fillHoles();
  let kept = 0;
  for (let t = 0; t < inputSlots; t++) if (welded.isLive(t)) kept++;
  const corners = welded.cornerPositions;
  const positions = welded.weldedPositions;
  const weldOf = welded.cornerWeld;
  for (let c = 0; c < welded.cornerCount; c++) {
    const w = weldOf[c]!;
    corners[3 * c] = positions[3 * w]!;
    corners[3 * c + 1] = positions[3 * w + 1]!;
    corners[3 * c + 2] = positions[3 * w + 2]!;
  }
  // Input triangles that the weld itself collapsed count as removed too.
  return { mesh: welded.toMesh(), holesClosed: counters.loopsFilled, trianglesRemoved: mesh.triangleCount - kept };
}

export interface PrintRepairTotals {
  objects: NamedMesh[];
  holesClosed: number;
  trianglesRemoved: number;
}

const pause = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Repairs every object; none when `stopped` turns true between two objects. */
export async function repairAllForPrinting(objects: readonly NamedMesh[], stopped: () => boolean): Promise<PrintRepairTotals | undefined> {
  const totals: PrintRepairTotals = { objects: [], holesClosed: 0, trianglesRemoved: 0 };
  for (const { name, mesh } of objects) {
    await pause();
    if (stopped()) return undefined;
    const repaired = repairForPrinting(mesh);
    totals.holesClosed += repaired.holesClosed;
    totals.trianglesRemoved += repaired.trianglesRemoved;
    if (repaired.mesh.triangleCount > 0) totals.objects.push({ name, mesh: repaired.mesh });
  }
  return totals;
}
