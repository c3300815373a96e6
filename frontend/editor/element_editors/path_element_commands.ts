// Commands on whole drawn paths that the path editor's menu adds to the
// region commands: "Split path" (one path per sub-path) and "Replace Arcs
// with Bezier". Each is one undo step.
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PathElement } from "../../document/drawing/path_element";
import { Path2d } from "../../track/geometry/path2d";
import { parsePathData, pathData } from "../../track/geometry/svg_path_data";
import type { VectorEditor } from "../core/vector_editor";
import { pathMenuEntries, selectedPaths } from "../track_modes/path_commands";

const PREFIX = "path-editor";

function withOutline(element: PathElement, outline: Path2d, newId: string | undefined): PathElement {
  const copy = element.clone() as PathElement;
  copy.setPathData(pathData(outline));
  if (newId !== undefined) copy.id = newId;
  return copy;
}

/** "Split path": each selected path of several sub-paths becomes one path per sub-path, the first keeping its id. */
export function splitSelectedPaths(editor: VectorEditor): boolean {
  const model = editor.model;
  const sources = selectedPaths(editor).filter((path) => parsePathData(path.pathData).subPaths.length > 1);
  if (sources.length === 0) return false;
  const made: string[] = [];
  model.inChangeGroup(() => {
    for (const source of sources) {
      const [first, ...rest] = parsePathData(source.pathData).split();
      model.replace(source.id, withOutline(source, first!, undefined));
      const copies = rest.map((piece) => withOutline(source, piece, model.newId()));
      model.add(copies);
      made.push(source.id, ...copies.map((copy) => copy.id));
    }
  });
  editor.select(made.flatMap((id) => model.find(id) ?? []), true);
  return true;
}

/** "Replace Arcs with Bezier": every arc of the selected paths as cubics, a quarter turn or less each. */
export function replaceArcsWithBezier(editor: VectorEditor): boolean {
  const model = editor.model;
  const changed = selectedPaths(editor).flatMap((source) => {
    const path = parsePathData(source.pathData);
    if (!path.subPaths.some((sub) => sub.segments.some((segment) => segment.kind === "arc"))) return [];
    return [withOutline(source, Path2d.of(path.subPaths.map((sub) => sub.arcsToCubics())), undefined)];
  });
  if (changed.length === 0) return false;
  model.inChangeGroup(() => {
    for (const element of changed) model.replace(element.id, element);
  });
  editor.select(changed.flatMap((element) => model.find(element.id) ?? []), true);
  return true;
}

function entry(id: string, title: string, action: () => unknown): MenuTreeEntry {
  return { id, key: id, namespace: "app", prefix: PREFIX, title, action: () => void action() };
}

/** "Split path" and "Replace Arcs with Bezier" where they would change a selected path. */
export function wholePathEntries(editor: VectorEditor): MenuTreeEntry[] {
  const paths = selectedPaths(editor).map((path) => parsePathData(path.pathData));
  const entries: MenuTreeEntry[] = [];
  if (paths.some((path) => path.subPaths.length > 1)) entries.push(entry("split-path", "Split path", () => splitSelectedPaths(editor)));
  if (paths.some((path) => path.subPaths.some((sub) => sub.segments.some((segment) => segment.kind === "arc")))) {
    entries.push(entry("replace-arcs", "Replace Arcs with Bezier", () => replaceArcsWithBezier(editor)));
  }
  return entries;
}

/** The region commands and the whole-path commands, for the path editor's menu. */
export function pathElementMenuEntries(editor: VectorEditor): MenuTreeEntry[] {
  return [...pathMenuEntries(editor), ...wholePathEntries(editor)];
}
