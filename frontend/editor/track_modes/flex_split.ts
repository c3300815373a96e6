// "Split" of a flex track: a flex piece whose route is one straight, arc or
// Bezier is replaced, in one undo step, by two flex pieces holding the two
// halves of that route, split at half its length. The outer joins stay with
// the half that keeps that end; the halves are joined to each other.
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import { deCasteljau } from "../../track/geometry/bezier";
import type { Rail } from "../../track/model/rail";
import { BezSeg, CSeg, LSeg, type TrackSegment } from "../../track/model/track_segments";
import { railWithSegment, singleSegment } from "../../track/placed/flex_geometry";
import { RefExt } from "../../track/placed/ref_ext";
import type { VectorEditor } from "../core/vector_editor";
import { joinNewPieces, unlinkConnectors, workingCopy } from "./track_mode_support";

const BEZIER_SEARCH_STEPS = 256;

/** The rail of a piece that can be split: a flex rail with connectors c0 and c1 and one route of one segment. */
function splittableRail(piece: RefExt): { rail: Rail; segment: TrackSegment } | undefined {
  const rail = piece.sourceRail();
  if (rail === undefined || rail.kind !== "flex") return undefined;
  const names = [...rail.connectors.keys()].sort();
  if (names.length !== 2 || names[0] !== "c0" || names[1] !== "c1") return undefined;
  const segment = singleSegment(rail);
  if (!(segment instanceof LSeg || segment instanceof CSeg || segment instanceof BezSeg)) return undefined;
  return segment.length() > 0 ? { rail, segment } : undefined;
}

/** The parameter of a Bezier at which half of its length lies behind. */
function halfLengthParameter(controls: readonly Vec3[]): number {
  const points = Array.from({ length: BEZIER_SEARCH_STEPS + 1 }, (_, i) => deCasteljau(controls, i / BEZIER_SEARCH_STEPS));
  const lengths = [0];
  for (let i = 1; i < points.length; i++) lengths.push(lengths[i - 1]! + points[i]!.distance(points[i - 1]!));
  const half = lengths[lengths.length - 1]! / 2;
  const i = lengths.findIndex((length) => length >= half);
  if (i <= 0) return 0.5;
  const share = (half - lengths[i - 1]!) / Math.max(lengths[i]! - lengths[i - 1]!, 1e-12);
  return (i - 1 + share) / BEZIER_SEARCH_STEPS;
}

/** The control points of both halves of a Bezier cut at t. */
function splitControls(controls: readonly Vec3[], t: number): [Vec3[], Vec3[]] {
  const first: Vec3[] = [];
  const second: Vec3[] = [];
  let level = [...controls];
  while (level.length > 0) {
    first.push(level[0]!);
    second.unshift(level[level.length - 1]!);
    const next: Vec3[] = [];
    for (let i = 1; i < level.length; i++) next.push(level[i - 1]!.lerp(level[i]!, t));
    level = next;
  }
  return [first, second];
}

/** The two halves of a segment, in walking order from the segment's start (rail frame). */
export function halveSegment(segment: TrackSegment): [TrackSegment, TrackSegment] {
  const first = segment.clone() as TrackSegment;
  const second = segment.clone() as TrackSegment;
  if (segment instanceof BezSeg) {
    const [a, b] = splitControls(segment.controls, halfLengthParameter(segment.controls));
    (first as BezSeg).controls = a;
    (second as BezSeg).controls = b;
    return [first, second];
  }
  if (first instanceof LSeg) (first as LSeg).len = (segment as LSeg).len / 2;
  else (first as CSeg).arc = (segment as CSeg).walkedAngle() / 2;
  if (second instanceof LSeg) (second as LSeg).len = (segment as LSeg).len / 2;
  else (second as CSeg).arc = (segment as CSeg).walkedAngle() / 2;
  const middle = first.ends();
  second.setPoseParts(new Pose(middle.end, middle.endOut, segment.pose.up));
  return [first, second];
}

export interface SplitRails {
  /** The half that ends at the connector found at the segment's start. */
  first: Rail;
  second: Rail;
  /** The connector at the segment's start; the first half keeps it, the second keeps the other. */
  startName: "c0" | "c1";
}

/** The rails of both halves; undefined when the piece cannot be split. */
export function splitRails(piece: RefExt): SplitRails | undefined {
  const found = splittableRail(piece);
  if (found === undefined) return undefined;
  const { rail, segment } = found;
  const c0 = rail.connectors.get("c0")!.pose;
  const c1 = rail.connectors.get("c1")!.pose;
  const start = segment.ends().start;
  const startName = c0.position.distance(start) <= c1.position.distance(start) ? "c0" : "c1";
  const [a, b] = halveSegment(segment);
  const middle = a.ends();
  const toMiddle = new Pose(middle.end, middle.endOut);
  const fromMiddle = new Pose(middle.end, middle.endOut.negate());
  const outer = { c0, c1 };
  // Each half keeps the outer connector of its end under its own name; its other connector sits at the middle.
  const first = startName === "c0" ? railWithSegment(rail, a, outer.c0, toMiddle) : railWithSegment(rail, a, toMiddle, outer.c1);
  const second = startName === "c0" ? railWithSegment(rail, b, fromMiddle, outer.c1) : railWithSegment(rail, b, outer.c0, fromMiddle);
  return { first, second, startName };
}

/** Splits flex track in the editor's plan. */
export class EditorFlexSplitter {
  constructor(private readonly editor: VectorEditor) {}

  canSplit(piece: RefExt): boolean {
    return splitRails(piece) !== undefined;
  }

  /** Replaces the piece by its two halves in one undo step; answers whether it did. */
  split(piece: RefExt): boolean {
    const editor = this.editor;
    const model = editor.model;
    const rails = splitRails(piece);
    if (rails === undefined || model.find(piece.id) !== piece) return false;
    const keptName = rails.startName;
    const otherName = keptName === "c0" ? "c1" : "c0";
    const first = workingCopy(editor, piece);
    first.setModifiedRail(rails.first);
    first.connections.delete(otherName);
    const second = workingCopy(editor, piece);
    second.id = model.newId();
    second.setModifiedRail(rails.second);
    second.connections.clear();
    const parent = piece.parent;
    model.inChangeGroup(() => {
      unlinkConnectors(editor, piece, [otherName]);
      model.replace(piece.id, first);
      if (parent !== undefined && model.find(parent.id) === parent) model.addChildren(parent.id, [second]);
      else model.add([second]);
      joinNewPieces(editor, [model.find(first.id), model.find(second.id)].filter((e): e is RefExt => e instanceof RefExt), true);
    });
    editor.rebuildScene();
    return true;
  }
}
