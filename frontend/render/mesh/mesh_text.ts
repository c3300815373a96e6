// The document text form of a `TriMesh`: the attributes `triangles`, `positions`,
// `materials`, `normals` and `uvs` of a mesh element and its "material" children.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { attributeText, nodeItems, type DocumentNode } from "../../document/syntax/document_node";
import { parseColor } from "../../document/syntax/attribute_texts";
import { colorMaterial } from "../materials/material";
import { materialElement, readMaterialAttributes } from "../materials/material_attributes";
import { MaterialList } from "../materials/material_list";
import { TriMesh } from "./tri_mesh";

const shortest = (value: number | undefined) => (value === undefined || Number.isNaN(value) ? "" : String(value));

/**
 * The shortest of the 6- to 9-digit texts that reads back to the same 32-bit
 * float, for a mesh holding 32-bit positions: "0.1", not the 17 digits of the
 * widened float (a read mesh writes its file's numbers, not their rounding).
 */
function shortestSingle(value: number): string {
  for (let digits = 6; digits <= 9; digits++) {
    const near = Number(value.toPrecision(digits));
    if (Math.fround(near) === value) return String(near);
  }
  return shortest(value);
}

/** Writes the mesh's attributes and material children into `node`. */
export function writeMeshAttributes(mesh: TriMesh, node: DocumentNode): void {
  // Read through the accessors: writing leaves a mesh in the form it has.
  node["triangles"] = Array.prototype.join.call(mesh.readTriangles(), ",");
  const count = mesh.vertexCount;
  const corners = Array.from({ length: count }, (_, i) => i);
  const positions: string[] = [];
  const text = mesh.hasCompactPositions() ? shortestSingle : shortest;
  for (let i = 0; i < count; i++) {
    const p = mesh.position(i);
    positions.push(text(p.x), text(p.y), text(p.z));
  }
  node["positions"] = positions.join(",");
  if (!mesh.isSingleMaterial()) {
    node["materials"] = corners.map((i) => String(mesh.vertexMaterial(i) ?? 0)).join(",");
    if (mesh.hasNormals()) {
      node["normals"] = corners
        .map((i) => {
          const n = mesh.normal(i)!;
          return `${n.x.toFixed(3)},${n.y.toFixed(3)},${n.z.toFixed(3)}`;
        })
        .join(",");
    }
    if (mesh.materials.hasTexture()) {
      node["uvs"] = corners
        .map((i) => {
          const uv = mesh.uv(i);
          return `${(uv?.x ?? 0).toFixed(5)},${(uv?.y ?? 0).toFixed(5)}`;
        })
        .join(",");
    }
  }
  const children = mesh.materials.entries.map(materialElement);
  if (children.length > 0) node._items = children;
}

function numbers(text: string | undefined): number[] {
  if (text === undefined || text === "") return [];
  return text.split(",").map((field) => (field.trim() === "" ? Number.NaN : Number(field)));
}

/** The mesh of a mesh element; never fails (unreadable numbers read as NaN, or 0 where an index or a uv is meant). */
export function readMeshAttributes(node: DocumentNode): TriMesh {
  const positionsText = attributeText(node, "positions");
  const materialsText = attributeText(node, "materials");
  const single = positionsText !== undefined && materialsText === undefined;
  const mesh = new TriMesh(single);
  const triangles = numbers(attributeText(node, "triangles")).map((i) => (Number.isInteger(i) ? i : 0));
  mesh.triangles = triangles.slice(0, triangles.length - (triangles.length % 3));
  const table = new MaterialList();
  const remap = nodeItems(node)
    .filter((child) => child._type === "material")
    .map((child) => table.add(readMaterialAttributes(child)));
  if (positionsText === undefined) return mesh;
  const p = numbers(positionsText);
  const count = Math.floor(p.length / 3);
  if (single) {
    for (let i = 0; i < count; i++) mesh.positions!.push(new Vec3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]));
    const color = attributeText(node, "color");
    if (table.length > 0) {
      mesh.materials = table;
      mesh.materialIndex = 0;
    } else if (color !== undefined) {
      const parsed = parseColor(color);
      if (parsed) mesh.setMaterial(colorMaterial(parsed));
    }
    return mesh;
  }
  mesh.materials = table;
  const materials = numbers(materialsText);
  const normalsText = attributeText(node, "normals");
  const uvsText = attributeText(node, "uvs");
  const normals = numbers(normalsText);
  const uvs = numbers(uvsText);
  const orZero = (value: number | undefined) => (value === undefined || Number.isNaN(value) ? 0 : value);
  for (let i = 0; i < count; i++) {
    const stored = materials[i];
    const material = stored !== undefined && Number.isInteger(stored) ? (remap[stored] ?? stored) : 0;
    const vertex = mesh.vertices![mesh.vertices!.push({ position: new Vec3(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]), material }) - 1]!;
    if (normalsText !== undefined) vertex.normal = new Vec3(orZero(normals[i * 3]), orZero(normals[i * 3 + 1]), orZero(normals[i * 3 + 2]));
    if (uvsText !== undefined) vertex.uv = new Vec2(orZero(uvs[i * 2]), orZero(uvs[i * 2 + 1]));
  }
  return mesh;
}
