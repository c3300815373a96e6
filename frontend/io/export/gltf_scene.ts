// The plan elements as glTF nodes: each element a node named by its id (or
// type) with its matrix relative to its parent; mesh elements give their own
// mesh, other elements the triangles of their drawing (the computed body of a
// solid), brought back into the element's frame; a drawing that includes its
// children (a boolean node) stands for them.
import type { Mat4 } from "../../platform/core/mat4";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { ElementKinds } from "../../editor/core/element_kinds";
import { renderBuffersToMesh } from "../../render/mesh/render_conversion";
import { readMeshAttributes } from "../../render/mesh/mesh_text";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { RenderInstance, type RenderObject } from "../../render/scene/render_object";
import type { RenderMesh } from "../../render/scene/render_mesh";
import type { GltfExportNode } from "../formats/mesh/gltf_write";

/** The world-space buffers of a drawing, an instance's buffers placed by its transform. */
function worldBuffers(drawing: RenderObject): readonly RenderMesh[] {
  if (drawing instanceof RenderInstance) return drawing.object.meshes().map((buffer) => buffer.transformed(drawing.transform));
  return drawing.meshes();
}

/** The element's mesh in its own frame, when it has triangles. */
function elementMesh(element: PositionedElement, kinds: ElementKinds, world: Mat4): TriMesh | undefined {
  if (element.type === "TriangleMesh") return readMeshAttributes(element.toNode());
  const drawing = kinds.of(element).drawing(element, "normal");
  const toLocal = world.inverse();
  if (drawing === undefined || toLocal === null) return undefined;
  const mesh = renderBuffersToMesh(worldBuffers(drawing));
  return mesh.triangleCount === 0 ? undefined : mesh.transformed(toLocal);
}

/** The nodes of the shown elements and their shown descendants. */
export function gltfNodesOf(elements: readonly PlanElement[], kinds: ElementKinds, shown: (element: PlanElement) => boolean): GltfExportNode[] {
  const visit = (element: PlanElement, parentWorld: Mat4 | undefined): GltfExportNode | undefined => {
    if (!(element instanceof PositionedElement) || !shown(element)) return undefined;
    const world = element.worldTransform(true);
    const local = parentWorld === undefined ? world : parentWorld.inverse()?.multiply(world);
    const mesh = elementMesh(element, kinds, world);
    const children = kinds.of(element).drawsOwnChildren(element) ? [] : (element.children ?? []).map((child) => visit(child, world));
    return {
      name: element.id === "" ? element.type : element.id,
      ...(local === undefined ? {} : { matrix: local }),
      ...(mesh === undefined ? {} : { mesh }),
      children: children.filter((child): child is GltfExportNode => child !== undefined),
    };
  };
  return elements.map((element) => visit(element, undefined)).filter((node): node is GltfExportNode => node !== undefined);
}
