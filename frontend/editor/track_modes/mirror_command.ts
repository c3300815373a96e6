// The plan command that mirrors track, horizontally or vertically: the
// selection (or every element) is reflected about the line through its
// centre; pieces become their mirror twins where the library has them, and
// the whole change is one undo step with a summary message.
import { Vec3 } from "../../platform/core/vec3";
import type { LinkPair } from "../../document/links/link_types";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { Pose } from "../../platform/core/pose";
import { mirrorPiece, reflection, type MirroredPiece, type MirrorOutcome } from "../../track/placed/mirror_track";
import { RefExt } from "../../track/placed/ref_ext";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import { formatTrackAddress, parseTrackAddress } from "../../track/placed/track_address";
import type { VectorEditor } from "../core/vector_editor";
import { joinNewPieces } from "./track_mode_support";

export interface MirrorReport {
  message: string;
  outcomes: Map<string, MirrorOutcome>;
}

/** The centre of the pieces' connector points (their drawings' centres for pieces without routes). */
function mirrorCentre(editor: VectorEditor, elements: readonly PlanElement[]): Vec3 {
  const points: Vec3[] = [];
  for (const element of elements) {
    if (!(element instanceof RefExt)) continue;
    if (element.placedRoutes().length > 0) points.push(...[...element.connectorPoses().values()].map((pose) => pose.position));
    else points.push(editor.kinds.of(element).bounds(element).center());
  }
  if (points.length === 0) {
    for (const element of elements) if (element instanceof PositionedElement) points.push(editor.kinds.of(element).bounds(element).center());
  }
  return points.length === 0 ? new Vec3() : points.reduce((a, b) => a.add(b), new Vec3()).scale(1 / points.length);
}

function summary(results: readonly MirroredPiece[], others: number): string {
  const names = (outcome: MirrorOutcome) => results.filter((r) => r.outcome === outcome).map((r) => r.piece.displayName());
  const parts = [`Mirrored ${results.length} rails`];
  const copied = names("copied");
  if (copied.length > 0) parts.push(`${copied.length} without a mirror image in their module, now custom: ${copied.join(", ")}`);
  const kept = names("kept");
  if (kept.length > 0) parts.push(`${kept.length} without a mirror image in the catalogue, kept as the same article and selected: ${kept.join(", ")}`);
  const unresolved = names("unresolved");
  if (unresolved.length > 0) parts.push(`${unresolved.length} with a module that is not loaded, only moved`);
  if (others > 0) parts.push(`${others} other elements moved to the mirrored spot but not reshaped`);
  return parts.join("; ");
}

/** Copies of the annotations anchored on mirrored pieces, their addresses mapped to the new connector names. */
function remappedAnnotations(elements: readonly PlanElement[], results: readonly MirroredPiece[]): TrackAnnotation[] {
  const byId = new Map(results.map((r) => [r.piece.id, r]));
  const out: TrackAnnotation[] = [];
  for (const element of elements) {
    if (!(element instanceof TrackAnnotation)) continue;
    const anchor = element.anchor();
    const result = anchor === undefined ? undefined : byId.get(anchor.elementId);
    const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
    if (anchor === undefined || result === undefined || address === undefined) continue;
    const from = result.mapping.get(address.from) ?? address.from;
    const to = result.mapping.get(address.to) ?? address.to;
    if (from === address.from && to === address.to) continue;
    const copy = element.clone() as TrackAnnotation;
    copy.setAnchor(anchor.elementId, `${address.centre ? "C " : ""}${formatTrackAddress(from, to, address.distance)}`);
    out.push(copy);
  }
  return out;
}

/** Mirrors the selection (or every element) about the vertical line (horizontally) or the horizontal one. */
export function mirrorTrack(editor: VectorEditor, horizontally: boolean): MirrorReport {
  const model = editor.model;
  const selected = editor.selectedElements();
  const elements = (selected.length > 0 ? selected : model.elements).filter((e): e is PositionedElement => e instanceof PositionedElement);
  const mirror = reflection(mirrorCentre(editor, elements), horizontally);
  const ids = new Set(elements.map((e) => e.id));
  const results: MirroredPiece[] = [];
  const replacements: PositionedElement[] = [];
  let others = 0;
  for (const element of elements) {
    if (element instanceof RefExt) {
      const result = mirrorPiece(element, mirror);
      results.push(result);
      replacements.push(result.piece);
      continue;
    }
    const copy = element.transformedCopy(mirror);
    if (copy !== undefined) {
      replacements.push(copy);
      continue;
    }
    const moved = element.clone() as PositionedElement;
    const origin = element.worldTransform(true).applyToPoint(new Vec3());
    moved.setPoseParts(new Pose(element.position.add(mirror.applyToPoint(origin).sub(origin)), element.direction, element.up));
    replacements.push(moved);
    others++;
  }
  const outside: LinkPair[] = [];
  for (const result of results) {
    const original = model.find(result.piece.id) as RefExt;
    for (const [name, to] of original.connections) {
      if (to === undefined || ids.has(to)) continue;
      const other = model.find(to);
      const back = other instanceof RefExt ? [...other.connections].find(([, id]) => id === original.id)?.[0] : undefined;
      outside.push({ a: { eid: original.id, lid: name }, b: { eid: to, lid: back ?? "" } });
      result.piece.connections.delete(result.mapping.get(name) ?? name);
    }
  }
  const remapped = remappedAnnotations(model.allElements(), results);
  model.inChangeGroup(() => {
    if (outside.length > 0) model.unlink(outside);
    for (const replacement of replacements) model.replace(replacement.id, replacement);
    joinNewPieces(editor, replacements.map((r) => model.find(r.id) as PositionedElement), true);
    for (const annotation of remapped) model.replace(annotation.id, annotation);
  });
  const kept = results.filter((r) => r.outcome === "kept").map((r) => model.find(r.piece.id)).filter((e): e is PlanElement => e !== undefined);
  if (kept.length > 0) editor.select(kept, true);
  const message = summary(results, others);
  editor.ui.notify("info", message);
  return { message, outcomes: new Map(results.map((r) => [r.piece.id, r.outcome])) };
}
