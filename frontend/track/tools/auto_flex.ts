// Auto-flex: the gap between two free ends filled with flex track by the
// line-and-arc fit, one flex piece per fitted segment, all at the height of
// the first end.
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { FLAT } from "../placed/height_profile";
import type { RefExt } from "../placed/ref_ext";
import type { GapEnds } from "./gap_ends";
import { lineArcFit, type FitSegment } from "./line_arc_fit";
import { flexPiece, type FlexChoice, type ParallelRecord } from "./parallel_track";

/** The smallest radius a flex rail allows: its `minrad`, else the plan's. */
export function allowedRadius(flex: FlexChoice, planMinimum: number): number {
  const own = Number(flex.rail.getAttribute("minrad"));
  return own > 0 ? own : planMinimum;
}

/** The fit at the allowed radius, else at the smallest of it and the catalogue curves' radii. */
export function autoFlexFit(ends: GapEnds, minimumRadius: number, catalogueRadii: readonly number[]): FitSegment[] | undefined {
  const flat = (v: Vec3) => new Vec2(v.x, v.y);
  const A = flat(ends.first.pose.position);
  const a = flat(ends.first.pose.direction);
  const B = flat(ends.second.pose.position);
  const b = flat(ends.second.pose.direction);
  const fitted = lineArcFit(A, a, B, b, minimumRadius);
  if (fitted !== undefined) return fitted;
  const smallest = Math.min(minimumRadius, ...catalogueRadii);
  return smallest < minimumRadius ? lineArcFit(A, a, B, b, smallest) : undefined;
}

function travelAtStart(segment: FitSegment): Vec2 {
  if (segment.kind === "straight") return segment.to.sub(segment.from).normalize();
  const radial = segment.from.sub(segment.centre).normalize();
  const left = new Vec2(-radial.y, radial.x);
  return segment.angle >= 0 ? left : left.negate();
}

/** One flex piece per fitted segment, laid from the first end at its height, with the first piece's display bits and layer. */
export function autoFlexPieces(segments: readonly FitSegment[], ends: GapEnds, flex: FlexChoice, newId: () => string): RefExt[] | undefined {
  const z = ends.first.pose.position.z;
  const source = ends.first.piece;
  const out: RefExt[] = [];
  for (const segment of segments) {
    const travel = travelAtStart(segment);
    const start = new Pose(new Vec3(segment.from.x, segment.from.y, z), new Vec3(travel.x, travel.y, 0));
    const heights = { start: { ...FLAT, height: z }, end: { ...FLAT, height: z } };
    const record: ParallelRecord =
      segment.kind === "straight"
        ? { kind: "straight", start, length: segment.from.distance(segment.to), source, heights }
        : { kind: "arc", start, radius: segment.radius, angle: Math.abs(segment.angle), left: segment.angle >= 0, source, heights };
    const piece = flexPiece(record, flex, newId());
    if (piece === undefined) return undefined;
    out.push(piece);
  }
  return out;
}
