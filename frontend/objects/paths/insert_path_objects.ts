// The commands that add a path-following object: with placed track selected
// the object is generated along the track's routes (merged into as few
// paths as possible, in the plan's frame); without, a straight default hangs
// at the pointer until it is dropped.
import { Vec3 } from "../../platform/core/vec3";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { mergePolylines } from "../../track/geometry/polyline_merge";
import { RefExt } from "../../track/placed/ref_ext";
import { ParametricObject } from "../framework/parametric_object";
import { BOARD_TYPE } from "./board";
import { PATHS } from "./path_family";
import { encodePaths } from "./paths_codec";
import { TUNNEL_TYPE } from "./tunnel";
import { VCUT_TYPE } from "./vcut";
import { VIADUCT_TYPE } from "./viaduct";

/** Plan millimetres within which the ends of routes count as meeting. */
const WELD = 0.5;

/** The insert commands: command id, type and the default straight (length and height in prototype millimetres). */
export const PATH_OBJECT_COMMANDS: readonly { command: string; typeName: string; length: number; height: number }[] = [
  { command: "add-board", typeName: BOARD_TYPE, length: 20000, height: 0 },
  { command: "add-tunnel", typeName: TUNNEL_TYPE, length: 40000, height: 0 },
  { command: "add-viaduct", typeName: VIADUCT_TYPE, length: 63000, height: 12000 },
  { command: "add-vcut", typeName: VCUT_TYPE, length: 40000, height: 0 },
];

/** The centre lines of the selected placed track in the plan's frame, merged. */
export function selectedTrackPaths(editor: VectorEditor): Polyline3d[] {
  const pieces = editor.selection.elements().filter((element): element is RefExt => element instanceof RefExt);
  const lines = pieces.flatMap((piece) => piece.placedRoutes().map((route) => route.polyline.transform(piece.worldTransform(true))));
  return mergePolylines(lines, WELD, 0).filter((line) => line.points.length >= 2);
}

/** Adds the object along the selected track, or a default one at the pointer; none for an unknown type. */
export function addPathObject(editor: VectorEditor, typeName: string): PlanElement | undefined {
  const entry = PATH_OBJECT_COMMANDS.find((c) => c.typeName === typeName);
  const element = elementRegistry.create(typeName, editor.model.context);
  if (!(element instanceof ParametricObject) || entry === undefined) return undefined;
  element.id = editor.model.newId();
  const along = selectedTrackPaths(editor);
  if (along.length > 0) {
    element.parameters.set(PATHS, "s", encodePaths(along));
    editor.addElements(undefined, [element], true);
    editor.rebuildScene();
    return element;
  }
  const scale = editor.model.context.scale;
  const half = entry.length / 2 / scale;
  const z = entry.height / scale;
  element.parameters.set(PATHS, "s", encodePaths([Polyline3d.of([new Vec3(-half, 0, z), new Vec3(half, 0, z)])]));
  editor.insertElement(element);
  return element;
}
