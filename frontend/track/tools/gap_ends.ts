// Which ends a gap runs between, and the pieces of a solution laid from the
// first end: each entering where the previous one leaves.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../model/rail";
import { poseMeeting } from "../placed/placement";
import { RefExt } from "../placed/ref_ext";
import type { GapPose, PlacedCataloguePiece } from "./gap_solver";

const NEAR = 3;
const NOT_FACING = 1e9;

export interface GapEnds {
  first: { piece: RefExt; connector: string; pose: Pose };
  second: { piece: RefExt; connector: string; pose: Pose };
  from: GapPose;
  target: GapPose;
}

function freeConnectors(piece: RefExt, plan: readonly RefExt[]): { connector: string; pose: Pose }[] {
  return piece.connectorNames().flatMap((connector) => {
    if (piece.connections.get(connector) !== undefined) return [];
    const pose = piece.connectorPose(connector);
    if (pose === undefined) return [];
    const occupied = plan.some((other) => other !== piece && [...other.connectorPoses().values()].some((p) => Math.hypot(p.position.x - pose.position.x, p.position.y - pose.position.y) <= NEAR));
    return occupied ? [] : [{ connector, pose }];
  });
}

/** The nearest pair of free ends of the two pieces, pairs that do not face each other last. */
export function gapEnds(a: RefExt, b: RefExt, plan: readonly RefExt[]): GapEnds | undefined {
  let best: { score: number; ends: GapEnds } | undefined;
  for (const first of freeConnectors(a, plan)) {
    for (const second of freeConnectors(b, plan)) {
      const d = second.pose.position.sub(first.pose.position);
      const flat = Math.hypot(d.x, d.y);
      const facing = first.pose.direction.x * d.x + first.pose.direction.y * d.y > 0 && second.pose.direction.x * d.x + second.pose.direction.y * d.y < 0;
      const score = flat + (facing ? 0 : NOT_FACING);
      if (best !== undefined && score >= best.score) continue;
      const from: GapPose = { x: first.pose.position.x, y: first.pose.position.y, angle: Math.atan2(first.pose.direction.y, first.pose.direction.x) };
      const target: GapPose = { x: second.pose.position.x, y: second.pose.position.y, angle: Math.atan2(-second.pose.direction.y, -second.pose.direction.x) };
      best = { score, ends: { first: { piece: a, ...first }, second: { piece: b, ...second }, from, target } };
    }
  }
  return best?.ends;
}

/**
 * New pieces of a solution, laid from the first end: each piece's entry (its
 * exit when reversed) meets the previous exit; they carry the first piece's
 * display bits and layer, and ids from `newId`.
 */
export function layGapPieces(
  solution: readonly PlacedCataloguePiece[],
  start: Pose,
  source: RefExt,
  findRail: (moduleName: string, railName: string) => Rail | undefined,
  newId: () => string,
): RefExt[] | undefined {
  const out: RefExt[] = [];
  let target = new Pose(start.position, new Vec3(start.direction.x, start.direction.y, 0));
  for (const { piece, reversed } of solution) {
    const rail = findRail(piece.moduleName, piece.railName);
    if (rail === undefined) return undefined;
    const meet = reversed ? piece.exit : piece.entry;
    const leave = reversed ? piece.entry : piece.exit;
    const pose = poseMeeting(rail, meet, target);
    if (pose === undefined) return undefined;
    const laid = new RefExt();
    laid.id = newId();
    laid.context = source.context;
    laid.moduleName = piece.moduleName;
    laid.railName = piece.railName;
    laid.displayBits = source.displayBits;
    if (source.layer !== undefined) laid.layer = source.layer;
    laid.setPoseParts(pose);
    const exit = laid.connectorPose(leave);
    if (exit === undefined) return undefined;
    target = new Pose(exit.position, new Vec3(exit.direction.x, exit.direction.y, 0));
    out.push(laid);
  }
  return out;
}

/** The rail names without the trailing words all of them share (all kept when every name is the same); runs of equal pieces as "n× name". */
export function pieceSummary(names: readonly string[]): string {
  const words = names.map((n) => n.split(" ").filter((w) => w !== ""));
  let common = 0;
  const distinct = new Set(names).size > 1;
  const shortest = Math.min(...words.map((w) => w.length));
  while (distinct && common < shortest - 1 && words.every((w) => w[w.length - 1 - common] === words[0]![words[0]!.length - 1 - common])) common++;
  const short = words.map((w) => w.slice(0, w.length - common).join(" "));
  const runs: { name: string; count: number }[] = [];
  for (const name of short) {
    const last = runs[runs.length - 1];
    if (last !== undefined && last.name === name) last.count++;
    else runs.push({ name, count: 1 });
  }
  return runs.map((r) => (r.count > 1 ? `${r.count}× ${r.name}` : r.name)).join(", ");
}
