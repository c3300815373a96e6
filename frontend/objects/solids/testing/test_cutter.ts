// A parametric carver for tests: its carve body is a 10 x 10 x 10 block at
// its origin, `size` wide.
import { boxMesh } from "../../../render/mesh/box_builder";
import { declare } from "../../framework/parameter_declaration";
import type { ParametricType } from "../../framework/parametric_type";

export const TEST_CUTTER: ParametricType = {
  typeName: "TestCutter",
  kinds: [{ id: "cutter", label: "Cutter", declarations: [declare.length("size", "Size", 10)] }],
  solid: true,
  carver: true,
  buildParts: () => [boxMesh({ x: 0, y: 0, z: 0 }, 10, 10, 10)],
  carveBodies: (v) => [boxMesh({ x: 0, y: 0, z: 0 }, v.float("size"), 10, 10)],
};
