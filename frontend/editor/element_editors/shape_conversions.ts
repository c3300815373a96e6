// "Convert to path" for shapes of the shape library: each part of the
// symbol, as drawn in the shape's box with its flips, becomes a drawn path in
// the shape's place with the part's fill and line colours; the shapes are
// replaced in one undo step. Pictures and generated shapes have no outline
// and are left as they are.
import { Vec2 } from "../../platform/core/vec2";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PathElement } from "../../document/drawing/path_element";
import { ShapeElement } from "../../document/drawing/shape_element";
import { elementRegistry } from "../../document/elements/element_registry";
import { Path2d } from "../../track/geometry/path2d";
import { pathData } from "../../track/geometry/svg_path_data";
import type { VectorEditor } from "../core/vector_editor";
import { replaceElements } from "../../document/plan/model_helpers";

/** The paths of a library shape, one per part; none for a picture, a generated or an unknown symbol. */
export function pathsOfShape(editor: VectorEditor, shape: ShapeElement): PathElement[] {
  const parts = shape.ref.startsWith("img:") || shape.ref.startsWith("gen:") ? undefined : shape.outlineParts();
  return (parts ?? []).flatMap((part) => {
    const outline = new Path2d();
    for (const loop of part.loops) {
      const [first, ...rest] = loop.points;
      if (first === undefined) continue;
      outline.moveTo(new Vec2(first.x, first.y)).lineTos(rest);
      if (loop.closed) outline.close();
    }
    if (part.loops.length === 0) return [];
    const path = elementRegistry.create("Path", editor.model.context) as PathElement;
    path.id = editor.model.newId();
    path.setPoseParts(shape.pose);
    path.layer = shape.layer;
    path.lineColor = { ...part.line };
    path.fillColor = part.loops.some((loop) => loop.closed) ? { ...part.fill } : undefined;
    path.setPathData(pathData(outline));
    return [path];
  });
}

/** Replaces the selected library shapes by their paths; false when none has an outline. */
export function convertSelectedShapesToPaths(editor: VectorEditor): boolean {
  const shapes = editor.selectedElements().filter((e): e is ShapeElement => e instanceof ShapeElement);
  const converted = shapes.map((shape) => ({ shape, paths: pathsOfShape(editor, shape) })).filter(({ paths }) => paths.length > 0);
  if (converted.length === 0) return false;
  const made = converted.flatMap(({ paths }) => paths);
  replaceElements(editor.model, converted.map(({ shape }) => shape), made);
  editor.select(made.flatMap((element) => editor.model.find(element.id) ?? []), true);
  return true;
}

/** "Convert to path" while library shapes are selected. */
export function shapeConversionEntries(editor: VectorEditor): MenuTreeEntry[] {
  const offered = editor.selectedElements().some((e) => e instanceof ShapeElement && !e.ref.startsWith("img:") && !e.ref.startsWith("gen:"));
  if (!offered) return [];
  return [{ id: "convert-shape-to-path", key: "convert-to-path", namespace: "app", prefix: "path-editor", title: "Convert to path", action: () => void convertSelectedShapesToPaths(editor) }];
}
