// The helix: a selected curve repeated end to end, climbing a fixed rise per
// turn. Pure geometry and bookkeeping; the editor command places the pieces.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { poseMeeting } from "../placed/placement";
import { RefExt } from "../placed/ref_ext";

/** Connectors of another piece closer than this count as occupied. */
const NEAR = 3;
const MIN_TURN = Math.PI / 180;

export interface HelixPlan {
  piecesPerTurn: number;
  elements: number;
  risePerElement: number;
  totalRise: number;
  /** Rise per horizontal length. */
  grade: number;
}

/** The signed turn of a piece from its first to its second connector, in the plan; undefined without two connectors. */
export function pieceTurn(piece: RefExt): number | undefined {
  const names = piece.connectorNames();
  if (names.length !== 2) return undefined;
  const first = piece.connectorPose(names[0]!);
  const second = piece.connectorPose(names[1]!);
  if (first === undefined || second === undefined) return undefined;
  const a = new Vec3(-first.direction.x, -first.direction.y, 0);
  const b = new Vec3(second.direction.x, second.direction.y, 0);
  return Math.atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
}

/** Pieces per turn, element count, rise per element and grade for the dialog's values. */
export function helixPlan(turn: number, turns: number, risePerTurn: number, routeLength: number): HelixPlan {
  const piecesPerTurn = Math.max(1, Math.round((2 * Math.PI) / Math.abs(turn)));
  const elements = Math.min(400, Math.max(1, Math.round(piecesPerTurn * Math.max(0.02, turns))));
  const risePerElement = risePerTurn / piecesPerTurn;
  return { piecesPerTurn, elements, risePerElement, totalRise: risePerElement * elements, grade: routeLength > 0 ? risePerElement / routeLength : 0 };
}

function nearOtherConnector(plan: readonly RefExt[], piece: RefExt, at: Vec3): RefExt | undefined {
  for (const other of plan) {
    if (other === piece) continue;
    for (const pose of other.connectorPoses().values()) if (pose.position.distance(at) <= NEAR) return other;
  }
  return undefined;
}

/** Whether the piece can start a helix: two connectors, one of them free, a turn of more than 1°. */
export function offersHelix(piece: RefExt): boolean {
  const turn = pieceTurn(piece);
  return turn !== undefined && Math.abs(turn) > MIN_TURN && piece.connectorNames().some((name) => piece.connections.get(name) === undefined);
}

export interface HelixEnds {
  entry: string;
  exit: string;
}

/** The exit: the last free connector with no other piece's connector within 3 (else the last free one); the entry is the other. */
export function helixEnds(piece: RefExt, plan: readonly RefExt[]): HelixEnds | undefined {
  const names = piece.connectorNames();
  const free = names.filter((name) => piece.connections.get(name) === undefined);
  if (names.length !== 2 || free.length === 0) return undefined;
  const clear = free.filter((name) => {
    const pose = piece.connectorPose(name);
    return pose !== undefined && nearOtherConnector(plan, piece, pose.position) === undefined;
  });
  const exit = clear[clear.length - 1] ?? free[free.length - 1]!;
  return { exit, entry: names.find((name) => name !== exit)! };
}

/** The height and grade the helix starts with: those of the neighbour at the entry, read at its meeting connector. */
function startRecord(piece: RefExt, entry: string, plan: readonly RefExt[]): { height: number; grade: number } {
  const pose = piece.connectorPose(entry);
  if (pose === undefined) return { height: 0, grade: 0 };
  const joined = piece.connections.get(entry);
  const neighbour = plan.find((p) => p.id === joined) ?? nearOtherConnector(plan, piece, pose.position);
  if (neighbour === undefined) return { height: 0, grade: 0 };
  for (const name of neighbour.connectorNames()) {
    const other = neighbour.connectorPose(name);
    if (other === undefined || other.position.distance(pose.position) > NEAR) continue;
    const record = neighbour.heightRecord(name);
    // The neighbour's outward grade at the meeting point is the helix's inward grade.
    return { height: other.position.z - piece.position.z, grade: record.grade };
  }
  return { height: 0, grade: 0 };
}

/**
 * The helix's pieces: the selected piece with its heights set, and
 * `elements − 1` copies, each entering where the previous one leaves; piece i
 * rises from start + i × rise to start + (i + 1) × rise at the helix grade.
 * Copies have new ids from `newId` and no joins yet: their ends meet their
 * neighbours' exactly, so joining free ends links the chain.
 */
export function buildHelix(piece: RefExt, plan: readonly RefExt[], helix: HelixPlan, newId: () => string): RefExt[] | undefined {
  const ends = helixEnds(piece, plan);
  const rail = piece.sourceRail();
  if (ends === undefined || rail === undefined) return undefined;
  const { entry, exit } = ends;
  const start = startRecord(piece, entry, plan);
  const pieces: RefExt[] = [];
  let previous: RefExt | undefined;
  for (let i = 0; i < helix.elements; i++) {
    const copy = piece.clone() as RefExt;
    if (i > 0) {
      copy.id = newId();
      copy.connections = new Map();
      const target = previous!.connectorPose(exit)!;
      const flatTarget = new Pose(new Vec3(target.position.x, target.position.y, piece.position.z + rail.connectors.get(entry)!.position.z), new Vec3(target.direction.x, target.direction.y, 0).normalize());
      const pose = poseMeeting(rail, entry, flatTarget);
      if (pose === undefined) return undefined;
      copy.setPoseParts(new Pose(new Vec3(pose.position.x, pose.position.y, piece.position.z), pose.direction, pose.up));
    }
    const entryRecord = copy.heightRecord(entry);
    const exitRecord = copy.heightRecord(exit);
    copy.setHeightRecord(entry, { ...entryRecord, height: start.height + i * helix.risePerElement, grade: i === 0 ? start.grade : -helix.grade });
    copy.setHeightRecord(exit, { ...exitRecord, height: start.height + (i + 1) * helix.risePerElement, grade: helix.grade });
    pieces.push(copy);
    previous = copy;
  }
  return pieces;
}
