// Registers the solid element types over the kept types of the same names;
// one factory serves `TriangleMesh` and `SolidMesh`.
import type { ElementRegistry } from "../../document/elements/element_registry";
import { CsgNode } from "./csg_node";
import { SolidPrimitive } from "./solid_primitive";
import { TriangleMesh } from "./triangle_mesh";

export function registerSolidTypes(registry: ElementRegistry): void {
  const mesh = () => new TriangleMesh();
  registry.register("TriangleMesh", mesh);
  registry.register("SolidMesh", mesh);
  registry.register("SolidPrimitive", () => new SolidPrimitive());
  registry.register("CsgNode", () => new CsgNode());
}
