// The exported elements as glTF nodes: each element a node named by its id
// (or type) with its matrix relative to its parent and its body in its own
// frame; nodes with neither mesh nor children are left out by the writer.
import type { Mat4 } from "../../platform/core/mat4";
import type { GltfExportNode } from "../formats/mesh/gltf_write";
import { exportedBody, type ExportedElement } from "./export_meshes";

export function gltfNodesOf(exported: readonly ExportedElement[]): GltfExportNode[] {
  const visit = ({ element, children }: ExportedElement, parentWorld: Mat4 | undefined): GltfExportNode => {
    const world = element.worldTransform(true);
    const local = parentWorld === undefined ? world : parentWorld.inverse()?.multiply(world);
    const mesh = exportedBody(element);
    return {
      name: element.id === "" ? element.type : element.id,
      ...(local === undefined ? {} : { matrix: local }),
      ...(mesh === undefined ? {} : { mesh }),
      children: children.map((child) => visit(child, world)),
    };
  };
  return exported.map((e) => visit(e, undefined));
}
