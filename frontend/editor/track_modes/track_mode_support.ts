// What the track editing modes share: the context their factories receive
// (the editor and, from the frame, the quick-pick bar's pieces and the stroke
// colour), the plan's track libraries, open connectors, connector snapping in
// screen pixels, usable layers, and committing replaced pieces in one step.
import type { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkPair } from "../../document/links/link_types";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { Rail } from "../../track/model/rail";
import { joinFreeEnds } from "../../track/placed/joining";
import { RefExt } from "../../track/placed/ref_ext";
import { isTrackLibraries, type TrackLibraries } from "../../track/placed/track_libraries";
import type { VectorEditor } from "../core/vector_editor";
import type { HintSurface } from "../modes/editor_mode";

/** A piece of a loaded track library, as the quick-pick bar offers it. */
export interface TrackTemplate {
  moduleName: string;
  railName: string;
}

/** What a track mode factory receives; the frame's mode context fits it. */
export interface TrackModeContext {
  editor: VectorEditor;
  insertTemplate?(): TrackTemplate | undefined;
  quickPickList?(): readonly TrackTemplate[];
  /** Calls the listener whenever the quick-pick bar's piece changes; answers the remover. */
  onTemplateChange?(listener: (template: TrackTemplate | undefined) => void): () => void;
  strokeColor?(): Rgba;
}

export function librariesOf(editor: VectorEditor): TrackLibraries | undefined {
  const modules = editor.model.context.data.get("modules");
  return isTrackLibraries(modules) ? modules : undefined;
}

export function railOf(editor: VectorEditor, template: TrackTemplate): Rail | undefined {
  return librariesOf(editor)?.findRail(template.moduleName, template.railName);
}

/** The snapping radius in screen pixels (setting `snapDistance`). */
export function snapPixels(editor: VectorEditor): number {
  return editor.settings.isRegisteredAs("snapDistance", "INTEGER") ? Math.max(1, editor.settings.getInteger("snapDistance")) : 100;
}

export interface OpenConnector {
  piece: RefExt;
  name: string;
  pose: Pose;
}

/** The open connectors of the pieces among the elements. */
export function openConnectors(elements: readonly PlanElement[]): OpenConnector[] {
  const out: OpenConnector[] = [];
  for (const element of elements) {
    if (!(element instanceof RefExt)) continue;
    for (const name of element.connectorNames()) {
      if (element.connections.get(name) !== undefined) continue;
      const pose = element.connectorPose(name);
      if (pose !== undefined) out.push({ piece: element, name, pose });
    }
  }
  return out;
}

/** With three or more, sorted by their angle around the centroid. */
export function sortedByAngle(connectors: OpenConnector[]): OpenConnector[] {
  if (connectors.length < 3) return connectors;
  const centre = connectors.reduce((sum, c) => sum.add(c.pose.position), new Vec3()).scale(1 / connectors.length);
  const angle = (c: OpenConnector) => Math.atan2(c.pose.position.y - centre.y, c.pose.position.x - centre.x);
  return [...connectors].sort((a, b) => angle(a) - angle(b));
}

/** The connector of another piece nearest to a world point within the snapping radius (screen pixels). */
export function nearestConnector(editor: VectorEditor, point: Vec3, excludedIds: ReadonlySet<string>): OpenConnector | undefined {
  const pixels = snapPixels(editor);
  const screen = editor.worldToScreen(point);
  let best: { connector: OpenConnector; distance: number } | undefined;
  for (const element of editor.model.allElements()) {
    if (!(element instanceof RefExt) || excludedIds.has(element.id)) continue;
    for (const [name, pose] of element.connectorPoses()) {
      const distance = editor.worldToScreen(pose.position).distance(screen);
      if (distance <= pixels && (best === undefined || distance < best.distance)) best = { connector: { piece: element, name, pose }, distance };
    }
  }
  return best?.connector;
}

/** Elements on layers that are visible and not locked. */
export function usableLayer(editor: VectorEditor): (element: PositionedElement) => boolean {
  return (element) => {
    const layer = element.layer === undefined ? undefined : editor.layers?.get(element.layer);
    return layer === undefined || (layer.visible && !layer.locked);
  };
}

/** Joins the free ends of the pieces to the plan (and, when allowed, to each other), recorded in the open change group. */
export function joinNewPieces(editor: VectorEditor, pieces: readonly PositionedElement[], amongThemselves: boolean) {
  const model = editor.model;
  return joinFreeEnds(model.elements, pieces, {
    amongThemselves,
    layerFilter: usableLayer(editor),
    apply: (pairs) => {
      if (pairs.length > 0) model.link(pairs);
    },
  });
}

/** Puts the changed copies in place of their pieces as one undo step, then joins their free ends. */
export function commitPieces(editor: VectorEditor, copies: readonly RefExt[], join = true): void {
  const model = editor.model;
  model.inChangeGroup(() => {
    for (const copy of copies) model.replace(copy.id, copy);
    if (join) joinNewPieces(editor, copies.map((copy) => model.find(copy.id) as RefExt), true);
  });
}

/** A working copy of a piece that knows the plan's libraries. */
export function workingCopy(editor: VectorEditor, piece: RefExt): RefExt {
  const copy = piece.clone() as RefExt;
  copy.context = editor.model.context;
  copy.parent = piece.parent;
  return copy;
}

/** Unlinks the joins of the named connectors of a piece (both ends), in the open change group. */
export function unlinkConnectors(editor: VectorEditor, piece: RefExt, names: Iterable<string>): void {
  const pairs: LinkPair[] = [];
  for (const name of names) {
    const to = piece.connections.get(name);
    if (to === undefined) continue;
    const other = editor.model.find(to);
    const back = other instanceof RefExt ? [...other.connections].find(([, id]) => id === piece.id)?.[0] : undefined;
    pairs.push({ a: { eid: piece.id, lid: name }, b: { eid: to, lid: back ?? "" } });
  }
  if (pairs.length > 0) editor.model.unlink(pairs);
}

/**
 * Commits a reshaped working copy of a piece in the change group the mode
 * host holds while leaving: joins of moved connectors are cut, the copy
 * replaces the piece, and its free ends join the plan.
 */
export function commitReshaped(editor: VectorEditor, working: RefExt, moved: ReadonlySet<string>): void {
  const original = editor.model.find(working.id);
  if (!(original instanceof RefExt)) return;
  unlinkConnectors(editor, original, moved);
  for (const name of moved) working.connections.delete(name);
  for (const [name, to] of (editor.model.find(working.id) as RefExt).connections) if (!moved.has(name)) working.connections.set(name, to);
  editor.model.replace(working.id, working);
  joinNewPieces(editor, [editor.model.find(working.id) as RefExt], false);
}

/** Draws pieces into the mode's hints (the working copies while they are edited). */
export function drawPieces(editor: VectorEditor, hints: HintSurface, pieces: readonly RefExt[]): void {
  hints.clear();
  for (const piece of pieces) {
    piece.markModified(true);
    const drawing = editor.kinds.of(piece).drawing(piece, "normal");
    if (drawing !== undefined) hints.addDrawing(drawing);
  }
  hints.update();
}
