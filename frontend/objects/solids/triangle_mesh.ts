// `TriangleMesh`: a triangle mesh in the element frame, in the document text
// form of meshes, and the `solid` flag (a closed solid others may stand on
// and cut into). The tag `SolidMesh` reads as a solid `TriangleMesh` and is
// written back as `TriangleMesh`.
import type { Mat4 } from "../../platform/core/mat4";
import type { PlanElement, WriteOptions } from "../../document/elements/plan_element";
import { PositionedElement, type ScalingMode } from "../../document/elements/positioned_element";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { DocumentNode } from "../../document/syntax/document_node";
import { readMeshAttributes, writeMeshAttributes } from "../../render/mesh/mesh_text";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { madeAtOnce, type EvaluatedSolid, type MadeAtOnce, type SolidResult } from "./solid_source";

const MESH_ATTRIBUTES = new Set(["triangles", "positions", "materials", "normals", "uvs"]);

// Declared here, supplied by `madeAtOnce` below.
export interface TriangleMesh extends MadeAtOnce {}

export class TriangleMesh extends PositionedElement implements EvaluatedSolid {
  override type = "TriangleMesh";
  declare mesh: TriMesh;
  declare solid: boolean;

  protected override resetState(): void {
    super.resetState();
    this.mesh = new TriMesh(true);
    this.solid = false;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (MESH_ATTRIBUTES.has(name)) return true;
    if (name === "solid") {
      this.solid = text === "true";
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "solid") return this.solid ? "true" : undefined;
    return super.ownAttribute(name);
  }

  protected override consumeChild(node: DocumentNode, _legacy: boolean, _registry: ElementRegistry): boolean {
    return node._type === "material";
  }

  override read(node: DocumentNode, legacy = false, registry?: ElementRegistry): void {
    super.read(node, legacy, registry);
    if (node._type === "SolidMesh") this.solid = true;
    this.type = "TriangleMesh";
    this.mesh = readMeshAttributes(node);
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const meshNode: DocumentNode = { _type: "mesh" };
    writeMeshAttributes(this.mesh, meshNode);
    const { _type: _ignored, _items: materials, ...attributes } = meshNode;
    Object.assign(node, attributes);
    if (this.solid) node["solid"] = "true";
    if (Array.isArray(materials)) node._items = [...(materials as DocumentNode[]), ...((node._items as DocumentNode[] | undefined) ?? [])];
    return node;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof TriangleMesh)) throw new Error("assignFrom must be instance of TriangleMesh");
    super.assignFrom(source);
    this.mesh = source.mesh.clone();
    this.solid = source.solid;
  }

  override scalingMode(): ScalingMode {
    return "non-uniform";
  }

  /** The mesh itself takes the rest of a transformed copy; the new pose stays. */
  protected override applyLocalTransform(local: Mat4): boolean {
    this.mesh = this.mesh.transformed(local);
    return true;
  }

  result(): SolidResult {
    return { mesh: this.mesh, final: true, version: this.geometryRevision };
  }
}

madeAtOnce(TriangleMesh);
