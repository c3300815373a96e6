// Material tables for boolean operations: the pass-through material `none` takes the
// representative material of the other operand, and the two tables are merged with
// index maps; and the ghost colouring of operand previews.
import { defaultMaterial, materialsEqual, type Material } from "../materials/material";
import { MaterialList } from "../materials/material_list";
import type { TriMesh } from "./tri_mesh";

export interface MergedMaterialTables {
  materials: MaterialList;
  /** Old index in the first operand's table -> index in `materials`. */
  mapA: number[];
  mapB: number[];
}

/** The one distinct material the mesh's vertices use, ignoring "none"; `paper_white` when none or several. */
export function representativeMaterial(mesh: TriMesh): Material {
  const used: Material[] = [];
  const note = (index: number) => {
    const material = mesh.materials.get(index);
    if (!material || material.id === "none") return;
    if (!used.some((m) => materialsEqual(m, material))) used.push(material);
  };
  if (mesh.isSingleMaterial()) note(mesh.materialIndex ?? 0);
  else for (let i = 0; i < mesh.vertexCount; i++) note(mesh.vertexMaterial(i));
  return used.length === 1 ? used[0]!.clone() : defaultMaterial();
}

function withNoneReplaced(mesh: TriMesh, replacement: Material): Material[] {
  return mesh.materials.entries.map((m) => (m.id === "none" ? replacement.clone() : m.clone()));
}

export function mergeMaterialTables(a: TriMesh, b: TriMesh): MergedMaterialTables {
  const tableA = withNoneReplaced(a, representativeMaterial(b));
  const tableB = withNoneReplaced(b, representativeMaterial(a));
  const materials = new MaterialList();
  materials.entries.push(...tableA);
  const mapA = tableA.map((_, i) => i);
  const mapB = tableB.map((m) => materials.add(m));
  return { materials, mapA, mapB };
}

export const GHOST_COLOR = { r: 0.55, g: 0.68, b: 0.85, a: 1 } as const;

/** A copy in which every material has the ghost colour, no texture and no emission. */
export function ghostColored(mesh: TriMesh): TriMesh {
  const copy = mesh.clone();
  const table = new MaterialList();
  const map = copy.materials.entries.map((m) => {
    const ghost = m.withColor(GHOST_COLOR).withTexture(undefined);
    ghost.emission = 0;
    return table.add(ghost);
  });
  copy.materials = table;
  if (copy.materialIndex !== undefined) copy.materialIndex = map[copy.materialIndex] ?? 0;
  for (const vertex of copy.vertices ?? []) vertex.material = map[vertex.material] ?? 0;
  return copy;
}

/** A copy drawn in one material throughout. */
export function inOneMaterial(mesh: TriMesh, material: Material): TriMesh {
  const copy = mesh.clone();
  copy.materials = new MaterialList();
  copy.materials.add(material.clone());
  if (copy.materialIndex !== undefined) copy.materialIndex = 0;
  for (const vertex of copy.vertices ?? []) vertex.material = 0;
  return copy;
}
