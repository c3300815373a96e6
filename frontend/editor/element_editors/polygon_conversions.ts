// Conversions between drawn paths and polygons, and the polygon simplifier:
// "Convert to Polygons" turns each sub-path of the selected paths into a
// polygon (closed sub-paths closed, filled paths filled), "Convert to Path"
// turns the selected polygons into paths of straight segments. Each keeps the
// element's place, parent and colours and is one undo step.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { ConnectorLine, PathElement } from "../../document/drawing/path_element";
import { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { Path2d } from "../../track/geometry/path2d";
import { simplifyPolyline } from "../../track/geometry/polyline_simplify";
import { parsePathData, pathData } from "../../track/geometry/svg_path_data";
import type { VectorEditor } from "../core/vector_editor";
import { replaceElements } from "../../document/plan/model_helpers";

const PREFIX = "polygon-editor";
/** The tolerance of "Simplify Polygon" and of the sampled outlines of converted paths. */
export const SIMPLIFY_TOLERANCE = 0.001;

/** The points simplified with the tolerance 0.001 (the height of each point kept). */
export function simplifiedPoints(points: readonly Vec3[]): Vec3[] {
  return simplifyPolyline([...points], SIMPLIFY_TOLERANCE);
}

function placedLike<T extends PositionedElement>(made: T, source: PositionedElement, editor: VectorEditor): T {
  made.context = editor.model.context;
  made.id = editor.model.newId();
  made.setPoseParts(source.pose);
  made.lineColor = source.lineColor;
  made.fillColor = source.fillColor;
  made.layer = source.layer;
  return made;
}

/** The polygons of a path: one per sub-path, sampled and simplified. */
export function polygonsOfPath(editor: VectorEditor, path: PathElement): PolygonElement[] {
  return parsePathData(path.pathData).subPaths.flatMap((sub) => {
    const points = simplifyPolyline(sub.samplePoints(false), SIMPLIFY_TOLERANCE);
    if (sub.closed && points.length > 1 && points[0]!.distance(points[points.length - 1]!) < SIMPLIFY_TOLERANCE) points.pop();
    if (points.length < 2) return [];
    const polygon = placedLike(elementRegistry.create("Polygon", editor.model.context) as PolygonElement, path, editor);
    polygon.points = points.map((p) => new Vec3(p.x, p.y, 0));
    polygon.closed = sub.closed;
    polygon.filled = sub.closed && path.fillColor !== undefined;
    return [polygon];
  });
}

/** The path of a polygon: straight segments through its points, closed when it is. */
export function pathOfPolygon(editor: VectorEditor, polygon: PolygonElement): PathElement {
  const outline = new Path2d();
  const [first, ...rest] = polygon.points.map((p) => new Vec2(p.x, p.y));
  if (first !== undefined) outline.moveTo(first).lineTos(rest);
  if (polygon.closed) outline.close();
  const path = placedLike(elementRegistry.create("Path", editor.model.context) as PathElement, polygon, editor);
  if (!polygon.filled) path.fillColor = undefined;
  path.setPathData(pathData(outline));
  return path;
}

function replaceAll(editor: VectorEditor, sources: readonly PositionedElement[], made: readonly PositionedElement[]): void {
  replaceElements(editor.model, sources, made);
  editor.select(made.flatMap((element) => editor.model.find(element.id) ?? []), true);
}

export function convertSelectedPathsToPolygons(editor: VectorEditor): boolean {
  const paths = editor.selectedElements().filter((e): e is PathElement => e instanceof PathElement && !(e instanceof ConnectorLine));
  const polygons = paths.flatMap((path) => polygonsOfPath(editor, path));
  if (polygons.length === 0) return false;
  replaceAll(editor, paths, polygons);
  return true;
}

export function convertSelectedPolygonsToPaths(editor: VectorEditor): boolean {
  const polygons = editor.selectedElements().filter((e): e is PolygonElement => e instanceof PolygonElement && e.points.length >= 2);
  if (polygons.length === 0) return false;
  replaceAll(editor, polygons, polygons.map((polygon) => pathOfPolygon(editor, polygon)));
  return true;
}

function entry(id: string, title: string, action: () => unknown): MenuTreeEntry {
  return { id, key: id, namespace: "app", prefix: PREFIX, title, action: () => void action() };
}

/** "Convert to Polygons" for selected paths, "Convert to Path" for selected polygons. */
export function polygonConversionEntries(editor: VectorEditor): MenuTreeEntry[] {
  const selected = editor.selectedElements();
  const entries: MenuTreeEntry[] = [];
  if (selected.some((e) => e instanceof PathElement && !(e instanceof ConnectorLine))) entries.push(entry("convert-to-polygons", "Convert to Polygons", () => convertSelectedPathsToPolygons(editor)));
  if (selected.some((e) => e instanceof PolygonElement)) entries.push(entry("convert-to-path", "Convert to Path", () => convertSelectedPolygonsToPaths(editor)));
  return entries;
}
