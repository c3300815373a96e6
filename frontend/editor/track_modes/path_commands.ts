// The region commands on drawn paths: the booleans between the first
// selected path and the others (with "keep B" variants that keep the second
// operands), "Split" into every fragment, "Stroke to path" and "Combine
// Paths". Each is one undo step; a boolean that cannot be computed changes
// nothing and says so.
import { Mat3 } from "../../platform/core/mat3";
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { ConnectorLine, PathElement } from "../../document/drawing/path_element";
import type { Mat4 } from "../../platform/core/mat4";
import { pathBoolean, type PathBooleanOperation } from "../../track/geometry/path_boolean";
import type { Path2d } from "../../track/geometry/path2d";
import { strokeToPath } from "../../track/geometry/stroke_outline";
import { StrokeStyle } from "../../track/geometry/styles";
import { parsePathData, pathData } from "../../track/geometry/svg_path_data";
import type { VectorEditor } from "../core/vector_editor";
import { replaceElements } from "../../document/plan/model_helpers";

export type PathBooleanCommand = "subtract" | "union" | "intersect";

const OPERATIONS: Readonly<Record<PathBooleanCommand, PathBooleanOperation>> = { subtract: "difference", union: "union", intersect: "intersection" };

const PREFIX = "path-editor";

/** The selected free paths in selection order (connector lines and other elements do not take part). */
export function selectedPaths(editor: VectorEditor): PathElement[] {
  return editor.selectedElements().filter((e): e is PathElement => e instanceof PathElement && !(e instanceof ConnectorLine));
}

/** Whether the selection is made of paths only, at least `count` of them. */
export function selectionIsPaths(editor: VectorEditor, count: number): boolean {
  const selected = editor.selectedElements();
  return selected.length >= count && selectedPaths(editor).length === selected.length;
}

function planeMatrix(world: Mat4): Mat3 {
  const m = world.m;
  return new Mat3(m[0]!, m[1]!, m[4]!, m[5]!, m[12]!, m[13]!);
}

/** The path's outline in the plan's coordinates. */
function planPath(element: PathElement): Path2d {
  return parsePathData(element.pathData).transform(planeMatrix(element.worldTransform(true)));
}

function withOutline(element: PathElement, outline: Path2d): PathElement {
  const copy = element.clone() as PathElement;
  copy.setPathData(pathData(outline));
  return copy;
}

function notifyFailure(editor: VectorEditor, key: string, fallback: string): void {
  editor.ui.notify("warning", tr(`${PREFIX}/${key}`, fallback));
}

/**
 * The boolean of the first selected path with each of the others in turn;
 * the first path takes the result, the others are removed unless kept. Answers
 * whether the plan changed.
 */
export function runPathBoolean(editor: VectorEditor, command: PathBooleanCommand, keepOperands: boolean): boolean {
  const [first, ...others] = selectedPaths(editor);
  if (first === undefined || others.length === 0 || !selectionIsPaths(editor, 2)) {
    notifyFailure(editor, "select-two-paths", "Select two or more paths");
    return false;
  }
  let result = planPath(first);
  for (const other of others) {
    const step = pathBoolean(result, planPath(other), OPERATIONS[command]);
    if (!step.ok) {
      editor.log.warn(step.error);
      notifyFailure(editor, "boolean-failed", "The paths could not be combined; nothing was changed");
      return false;
    }
    result = step.path;
  }
  const toLocal = planeMatrix(first.worldTransform(true)).inverse();
  if (toLocal === null) {
    notifyFailure(editor, "boolean-failed", "The paths could not be combined; nothing was changed");
    return false;
  }
  const replacement = withOutline(first, result.transform(toLocal));
  editor.model.inChangeGroup(() => {
    editor.model.replace(first.id, replacement);
    if (!keepOperands) editor.model.delete(others);
  });
  editor.select(editor.model.find(first.id) === undefined ? [] : [editor.model.find(first.id)!], true);
  return true;
}

/** "Split": the fragments of the first path against the others, each as its own path of the first's style. */
export function splitIntoFragments(editor: VectorEditor): boolean {
  const [first, ...others] = selectedPaths(editor);
  if (first === undefined || others.length === 0 || !selectionIsPaths(editor, 2)) {
    notifyFailure(editor, "select-two-paths", "Select two or more paths");
    return false;
  }
  const toLocal = planeMatrix(first.worldTransform(true)).inverse();
  let pieces = planPath(first);
  for (const other of others) {
    const step = pathBoolean(pieces, planPath(other), "none");
    if (!step.ok || toLocal === null) {
      notifyFailure(editor, "boolean-failed", "The paths could not be combined; nothing was changed");
      return false;
    }
    pieces = step.path;
  }
  const copies = pieces.split().map((piece) => {
    const copy = withOutline(first, piece.transform(toLocal!));
    copy.id = editor.model.newId();
    return copy;
  });
  replaceElements(editor.model, [first, ...others], copies);
  editor.select(copies.flatMap((c) => editor.model.find(c.id) ?? []), true);
  return true;
}

function strokeStyleOf(element: PathElement): StrokeStyle {
  const style = element.effectiveLineStyle();
  return new StrokeStyle({ lineWidth: style.width, cap: style.cap, join: style.join, miterLimit: style.miterLimit, dashes: style.dash, dashOffset: style.dashOffset });
}

/** "Stroke to path": a new filled path of each selected path's stroke outline, in the line colour. */
export function strokeSelectedToPaths(editor: VectorEditor): boolean {
  const sources = selectedPaths(editor);
  const outlines = sources.flatMap((source) => {
    const outline = strokeToPath(parsePathData(source.pathData), strokeStyleOf(source));
    if (outline.subPaths.length === 0) return [];
    const copy = withOutline(source, outline);
    copy.id = editor.model.newId();
    copy.fillColor = source.lineColorOrDefault();
    copy.lineStyle.width = 0;
    copy.lineStyle.dash = undefined;
    copy.lineStyle.styleFillColor = undefined;
    return [copy];
  });
  if (outlines.length === 0) {
    notifyFailure(editor, "no-stroke", "The selected paths have no line width to outline");
    return false;
  }
  editor.model.inChangeGroup(() => editor.model.add(outlines));
  editor.select(outlines.flatMap((c) => editor.model.find(c.id) ?? []), true);
  return true;
}

/** "Combine Paths": the sub-paths of all selected paths in the first one. */
export function combineSelectedPaths(editor: VectorEditor): boolean {
  const [first, ...others] = selectedPaths(editor);
  if (first === undefined || others.length === 0 || !selectionIsPaths(editor, 2)) {
    notifyFailure(editor, "select-two-paths", "Select two or more paths");
    return false;
  }
  const toLocal = planeMatrix(first.worldTransform(true)).inverse();
  if (toLocal === null) return false;
  const combined = parsePathData(first.pathData);
  for (const other of others) combined.join(planPath(other).transform(toLocal));
  editor.model.inChangeGroup(() => {
    editor.model.replace(first.id, withOutline(first, combined));
    editor.model.delete(others);
  });
  editor.select(editor.model.find(first.id) === undefined ? [] : [editor.model.find(first.id)!], true);
  return true;
}

function entry(id: string, title: string, action: () => unknown): MenuTreeEntry {
  return { id, key: id, namespace: "app", prefix: PREFIX, title, action: () => void action() };
}

/** The "path-editor" entries of the selection's context menu. */
export function pathMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  const entries: MenuTreeEntry[] = [];
  if (selectionIsPaths(editor, 2)) {
    entries.push(
      entry("combine-paths", "Combine Paths", () => combineSelectedPaths(editor)),
      entry("subtract", "Subtract", () => runPathBoolean(editor, "subtract", false)),
      entry("subtract-keep", "Subtract (keep B)", () => runPathBoolean(editor, "subtract", true)),
      entry("union", "Union", () => runPathBoolean(editor, "union", false)),
      entry("union-keep", "Union (keep B)", () => runPathBoolean(editor, "union", true)),
      entry("intersect", "Intersect", () => runPathBoolean(editor, "intersect", false)),
      entry("intersect-keep", "Intersect (keep B)", () => runPathBoolean(editor, "intersect", true)),
      entry("split", "Split", () => splitIntoFragments(editor)),
    );
  }
  if (selectionIsPaths(editor, 1)) entries.push(entry("stroke-to-path", "Stroke to path", () => strokeSelectedToPaths(editor)));
  return entries;
}

/** The keyboard booleans ("csg_…") on a selection of paths; answers false when the selection is not paths. */
export function pathBooleanCommand(editor: VectorEditor, id: string): boolean {
  const match = /^csg_(subtract|union|intersect)(_keep)?$/.exec(id);
  if (match === null || !selectionIsPaths(editor, 2)) return false;
  runPathBoolean(editor, match[1] as PathBooleanCommand, match[2] !== undefined);
  return true;
}

