// Test support for what walks, drives and flies over the scene: a solid
// block element for a scene ray index.
import { createElementContext } from "../../../document/elements/element_context";
import { boxFromRanges } from "../../builders/box_forms";
import { ParametricObject } from "../../framework/parametric_object";
import type { ParametricType } from "../../framework/parametric_type";

/** A solid block of prototype millimetres x0..x1 across y0..y1, `top` high, in a plan at the scale; its id "block" and x0. */
export function solidBlock(scale: number, [x0, x1]: readonly [number, number], [y0, y1]: readonly [number, number], top: number): ParametricObject {
  const type: ParametricType = {
    typeName: "TestBlock",
    kinds: [{ id: "block", label: "Block", declarations: [] }],
    solid: true,
    buildParts: () => [boxFromRanges(x0, x1, y0, y1, 0, top)],
  };
  const element = new ParametricObject(type);
  element.id = `block${x0}`;
  element.context = createElementContext({ scale });
  return element;
}
