// Parallel track: the selected pieces chained into runs, one parallel record
// per piece at a signed offset (positive to the left of the run), and the
// records laid as catalogue pieces where one fits, else as flex track.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../model/rail";
import { replacementRail } from "../placed/flex_geometry";
import { poseMeeting } from "../placed/placement";
import { RefExt } from "../placed/ref_ext";
import { cataloguePiece, type CataloguePiece } from "./gap_catalogue";

export interface RunStep {
  piece: RefExt;
  entry: string;
  exit: string;
}

export interface Runs {
  runs: RunStep[][];
  /** Selected turnouts, crossings and buffer stops: they end runs and get no parallel. */
  enders: number;
}

export type ParallelRecord =
  | { kind: "straight"; start: Pose; length: number; source: RefExt }
  | { kind: "arc"; start: Pose; radius: number; angle: number; left: boolean; source: RefExt };

export type ParallelProblem = "too-tight" | "no-parallel";

function idOrder(a: RefExt, b: RefExt): number {
  const na = Number(a.id);
  const nb = Number(b.id);
  if (Number.isFinite(na) && Number.isFinite(nb) && na !== nb) return na - nb;
  return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}

/** A piece a run can pass: two connectors with a route between them. */
function passable(piece: RefExt): boolean {
  const names = piece.connectorNames();
  return names.length === 2 && piece.routeBetween(names[0]!, names[1]!) !== undefined;
}

/** The selected pieces chained into runs, from the ends whose neighbour is not selected; closed loops start at their lowest id. */
export function chainRuns(selected: readonly RefExt[]): Runs {
  const usable = selected.filter(passable).sort(idOrder);
  const byId = new Map(usable.map((p) => [p.id, p]));
  const visited = new Set<string>();
  const runs: RunStep[][] = [];
  const walk = (start: RefExt, entry: string) => {
    const steps: RunStep[] = [];
    let piece: RefExt | undefined = start;
    let into = entry;
    while (piece !== undefined && !visited.has(piece.id)) {
      visited.add(piece.id);
      const exit = piece.connectorNames().find((name) => name !== into)!;
      steps.push({ piece, entry: into, exit });
      const next = byId.get(piece.connections.get(exit) ?? "");
      const at = piece.connectorPose(exit)?.position;
      if (next === undefined || at === undefined) break;
      into = next.connectorNames().reduce((best, name) => ((next.connectorPose(name)?.position.distance(at) ?? Infinity) < (next.connectorPose(best)?.position.distance(at) ?? Infinity) ? name : best));
      piece = next;
    }
    if (steps.length > 0) runs.push(steps);
  };
  for (const piece of usable) {
    const open = piece.connectorNames().find((name) => !byId.has(piece.connections.get(name) ?? ""));
    if (open !== undefined && !visited.has(piece.id)) walk(piece, open);
  }
  for (const piece of usable) if (!visited.has(piece.id)) walk(piece, piece.connectorNames()[0]!);
  return { runs, enders: selected.length - usable.length };
}

/** The record of one step at the offset, or why there is none. */
export function parallelRecord(step: RunStep, offset: number): ParallelRecord | ParallelProblem {
  const rail = step.piece.sourceRail();
  const pose = step.piece.connectorPose(step.entry);
  const catalogue = rail === undefined ? undefined : cataloguePiece(step.piece.moduleName, rail);
  if (pose === undefined || catalogue === undefined) return "no-parallel";
  const travel = new Vec3(-pose.direction.x, -pose.direction.y, 0).normalize();
  const left = new Vec3(-travel.y, travel.x, 0);
  const start = new Pose(pose.position.add(left.scale(offset)), travel);
  if (catalogue.curvature === 0) return { kind: "straight", start, length: catalogue.length, source: step.piece };
  const turnsLeft = step.entry === catalogue.entry;
  const r = 1 / catalogue.curvature;
  const radius = turnsLeft ? r - offset : r + offset;
  if (radius <= 0) return "too-tight";
  return { kind: "arc", start, radius, angle: catalogue.length * catalogue.curvature, left: turnsLeft, source: step.piece };
}

/** The catalogue piece that fits a record: length within 0.1, or radius within 0.5 and angle within 0.01°. */
export function matchingPiece(record: ParallelRecord, catalogue: readonly CataloguePiece[]): CataloguePiece | undefined {
  if (record.kind === "straight") return catalogue.find((p) => p.curvature === 0 && Math.abs(p.length - record.length) < 0.1);
  const degrees = (a: number) => (a * 180) / Math.PI;
  return catalogue.find((p) => p.curvature !== 0 && Math.abs(1 / p.curvature - record.radius) < 0.5 && Math.abs(degrees(p.length * p.curvature) - degrees(record.angle)) < 0.01);
}

export interface LaidParallel {
  pieces: RefExt[];
  /** Records without a catalogue piece. */
  missing: number;
  /** Of those, laid as flex track. */
  flex: number;
}

export interface FlexChoice {
  moduleName: string;
  rail: Rail;
}

function newPiece(source: RefExt, moduleName: string, railName: string, id: string): RefExt {
  const piece = new RefExt();
  piece.id = id;
  piece.context = source.context;
  piece.moduleName = moduleName;
  piece.railName = railName;
  piece.displayBits = source.displayBits;
  if (source.layer !== undefined) piece.layer = source.layer;
  return piece;
}

function flexPiece(record: ParallelRecord, flex: FlexChoice, id: string): RefExt | undefined {
  const piece = newPiece(record.source, flex.moduleName, flex.rail.name, id);
  const pose = poseMeeting(flex.rail, "c0", record.start);
  if (pose === undefined) return undefined;
  piece.setPoseParts(pose);
  const rail = replacementRail(piece, record.kind === "straight" ? { kind: "straight", length: record.length } : { kind: "curve", radius: record.radius, angle: record.left ? record.angle : -record.angle });
  if (rail === undefined) return undefined;
  piece.setModifiedRail(rail);
  return piece;
}

/**
 * The pieces of the records: catalogue pieces where one fits (unless only
 * flex is wanted), flex track for the rest when a flex piece is given.
 */
export function layParallel(
  records: readonly ParallelRecord[],
  catalogue: readonly CataloguePiece[],
  findRail: (moduleName: string, railName: string) => Rail | undefined,
  flex: FlexChoice | undefined,
  onlyFlex: boolean,
  newId: () => string,
): LaidParallel {
  const pieces: RefExt[] = [];
  let missing = 0;
  let flexCount = 0;
  for (const record of records) {
    const match = onlyFlex ? undefined : matchingPiece(record, catalogue);
    const rail = match === undefined ? undefined : findRail(match.moduleName, match.railName);
    if (match !== undefined && rail !== undefined) {
      const connector = record.kind === "arc" && !record.left ? match.exit : match.entry;
      const pose = poseMeeting(rail, connector, record.start);
      if (pose !== undefined) {
        const piece = newPiece(record.source, match.moduleName, match.railName, newId());
        piece.setPoseParts(pose);
        pieces.push(piece);
        continue;
      }
    }
    if (!onlyFlex) missing++;
    const laid = flex === undefined ? undefined : flexPiece(record, flex, newId());
    if (laid !== undefined) {
      pieces.push(laid);
      flexCount++;
    }
  }
  return { pieces, missing, flex: flexCount };
}

/**
 * Suggested spacings: per angle (two decimals of degrees), the differences of
 * neighbouring radii (one decimal) of the catalogue curves, between 2 and 8
 * gauges; those seen more than once first, by count and then by value.
 */
export function spacingSuggestions(catalogue: readonly CataloguePiece[], gauge: number): number[] {
  const byAngle = new Map<string, Set<number>>();
  for (const piece of catalogue) {
    if (piece.curvature === 0) continue;
    const angle = ((piece.length * piece.curvature * 180) / Math.PI).toFixed(2);
    const radius = Math.round(10 / piece.curvature) / 10;
    const set = byAngle.get(angle) ?? new Set<number>();
    set.add(radius);
    byAngle.set(angle, set);
  }
  const counts = new Map<number, number>();
  for (const radii of byAngle.values()) {
    const sorted = [...radii].sort((a, b) => a - b);
    for (let i = 1; i < sorted.length; i++) {
      const difference = Math.round((sorted[i]! - sorted[i - 1]!) * 10) / 10;
      if (difference >= 2 * gauge && difference <= 8 * gauge) counts.set(difference, (counts.get(difference) ?? 0) + 1);
    }
  }
  const entries = [...counts];
  const repeated = entries.filter(([, count]) => count > 1);
  return (repeated.length > 0 ? repeated : entries).sort((a, b) => b[1] - a[1] || a[0] - b[0]).map(([value]) => value);
}
