// `ParamBoard`: a board or baseboard strip under track — a rectangle of the
// board's width and thickness, its top `verticalOffset` above the path,
// swept along each path. Built in plan units.
import { Vec2 } from "../../platform/core/vec2";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { sweep } from "../builders/sweep/sweep";
import { declare } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType } from "../framework/parametric_type";
import { familySweep, isPathFamilyParameterShown, pathMirrorFix, planLength, planStrips, readPaths, withPathFamily } from "./path_family";

export const BOARD_TYPE = "ParamBoard";

export const BOARD_DECLARATIONS = withPathFamily([
  declare.length("width", "Width", 4000, { min: 1, max: 1e7 }),
  declare.length("thickness", "Thickness", 800, { min: 1, max: 1e7 }),
  declare.length("verticalOffset", "Vertical offset", 0, { min: -1e7, max: 1e7 }),
  declare.int("samples", "Subdivisions", 100, { min: 2, max: 5000 }),
  declare.material("material", "Material", "pine"),
]);

function buildParts(view: ParameterView, scale = 1): TriMesh[] {
  const half = planLength(view, "width", scale) / 2;
  const thickness = planLength(view, "thickness", scale);
  const top = planLength(view, "verticalOffset", scale);
  const section = [new Vec2(-half, top - thickness), new Vec2(half, top - thickness), new Vec2(half, top), new Vec2(-half, top)];
  const options = familySweep(view.material("material"), scale, view.boundedInt("samples"));
  return readPaths(view).flatMap((path) => {
    const result = sweep(path, [{ outer: section }], options);
    return result.ok ? [result.mesh] : [];
  });
}

export const BOARD: ParametricType = {
  typeName: BOARD_TYPE,
  kinds: [{ id: "board", label: "Board", declarations: BOARD_DECLARATIONS }],
  solid: true,
  planUnits: true,
  buildsByUnion: true,
  buildParts,
  isParameterShown: (name) => isPathFamilyParameterShown(name),
  planShapes: (view, scale = 1) => {
    const half = planLength(view, "width", scale) / 2;
    return planStrips(view, readPaths(view), half, half);
  },
  mirrorFix: (view) => pathMirrorFix(view),
};
