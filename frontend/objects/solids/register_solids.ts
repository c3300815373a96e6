// Registers the solid element types over the kept types of the same names;
// one factory serves `TriangleMesh` and `SolidMesh`; a `Ref` answers solid
// requests through its target.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { CsgNode } from "./csg_node";
import { SolidPrimitive } from "./solid_primitive";
import { SolidRef } from "./solid_ref";
import { TriangleMesh } from "./triangle_mesh";

export function registerSolidTypes(registry: ElementRegistry): void {
  const mesh = () => new TriangleMesh();
  registry.register("TriangleMesh", mesh);
  registry.register("SolidMesh", mesh);
  registry.register("SolidPrimitive", () => new SolidPrimitive());
  registry.register("CsgNode", () => new CsgNode());
  registry.register("Ref", () => new SolidRef());
}
