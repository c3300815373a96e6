// The document nodes of what an import makes: stored pictures (`Texture`),
// picture elements (`Image2d`), mesh elements (`TriangleMesh`) and groups of
// them. Elements are built from these nodes by the plan's element registry,
// so that each type reads them exactly as it reads a saved plan.
import type { Mat4 } from "../../platform/core/mat4";
import { poseFromMatrix } from "../../document/elements/pose_matrix";
import { formatNumber, formatVec3 } from "../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../document/syntax/document_node";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { writeMeshAttributes } from "../../render/mesh/mesh_text";

/** A group tree as the mesh readers give it: rigid poses, meshes in each group's frame. */
export interface MeshGroup {
  name: string;
  pose: Mat4;
  meshes: readonly TriMesh[];
  children: readonly MeshGroup[];
}

export function textureNode(id: string, width: number, height: number, dataUrl: string): DocumentNode {
  const node: DocumentNode = { _type: "Texture", name: id, dataUrl };
  if (width !== 0) node["width"] = formatNumber(width);
  if (height !== 0) node["height"] = formatNumber(height);
  return node;
}

export function imageNode(textureId: string, width: number, height: number): DocumentNode {
  return { _type: "Image2d", "texture-id": textureId, width: formatNumber(width), height: formatNumber(height) };
}

export function meshNode(mesh: TriMesh): DocumentNode {
  const node: DocumentNode = { _type: "TriangleMesh" };
  writeMeshAttributes(mesh, node);
  return node;
}

function poseAttributes(node: DocumentNode, pose: Mat4): void {
  const { position, direction, up } = poseFromMatrix(pose);
  node["pos"] = formatVec3(position);
  node["dir"] = formatVec3(direction);
  node["up"] = formatVec3(up);
}

/** One group holding the trees; each tree a nested group with its pose, its meshes and its children. */
export function groupNode(label: string, roots: readonly MeshGroup[]): DocumentNode {
  const nested = (group: MeshGroup): DocumentNode => {
    const node: DocumentNode = { _type: "Group", label: group.name, _items: [...group.meshes.map(meshNode), ...group.children.map(nested)] };
    poseAttributes(node, group.pose);
    return node;
  };
  return { _type: "Group", label, _items: roots.map(nested) };
}
