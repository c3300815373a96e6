// Parallel track: the selected pieces chained into runs, one parallel record
// per piece at a signed offset (positive to the left of the run), and the
// records laid as catalogue pieces where one fits, else as flex track.
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { CubicControls } from "../geometry/bezier";
import type { Rail } from "../model/rail";
import { routeKey, type TrackRoute } from "../model/track_route";
import { BezSeg, CSeg, LSeg } from "../model/track_segments";
import { bezierConnectorPoses, bezierSegment, railWithSegment, replacementRail } from "../placed/flex_geometry";
import { reversedRecord, type HeightRecord } from "../placed/height_profile";
import { poseMeeting } from "../placed/placement";
import { RefExt } from "../placed/ref_ext";
import { hermite } from "../placed/vertical_profile";
import { offsetBezier, offsetTooTight } from "./bezier_offset";
import type { CataloguePiece } from "./gap_catalogue";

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

/** Height, grade, cant and cant rate in the direction of travel; the height is absolute. */
export interface RecordHeights {
  start: HeightRecord;
  end: HeightRecord;
}

interface RecordBase {
  /** Start point (with its height) and travel direction (horizontal). */
  start: Pose;
  source: RefExt;
  heights: RecordHeights;
}

export type ParallelRecord =
  | (RecordBase & { kind: "straight"; length: number })
  | (RecordBase & { kind: "arc"; radius: number; angle: number; left: boolean })
  | (RecordBase & { kind: "bezier"; controls: CubicControls });

export type ParallelProblem = "too-tight" | "no-parallel";

/** The module manufacturer that marks our own scenery modules: their pieces get no parallel. */
export const SCENERY_MANUFACTURER = "Quarn";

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

/**
 * The selected pieces chained into runs, from the ends whose neighbour is not
 * selected; closed loops start at their lowest id. Pieces without connectors
 * and those `excluded` are not taken; the other pieces a run cannot pass are
 * counted as enders.
 */
export function chainRuns(selected: readonly RefExt[], excluded: (piece: RefExt) => boolean = () => false): Runs {
  const candidates = selected.filter((p) => p.connectorNames().length > 0 && !excluded(p));
  const usable = candidates.filter(passable).sort(idOrder);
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
      // Enter the neighbour at its connector nearest to where this piece leaves.
      let nearest = Infinity;
      for (const [name, pose] of next.connectorPoses()) {
        const distance = pose.position.distance(at);
        if (distance < nearest) {
          nearest = distance;
          into = name;
        }
      }
      piece = next;
    }
    if (steps.length > 0) runs.push(steps);
  };
  for (const piece of usable) {
    const open = piece.connectorNames().find((name) => !byId.has(piece.connections.get(name) ?? ""));
    if (open !== undefined && !visited.has(piece.id)) walk(piece, open);
  }
  for (const piece of usable) if (!visited.has(piece.id)) walk(piece, piece.connectorNames()[0]!);
  return { runs, enders: candidates.length - usable.length };
}

/** A piece's end record in the direction of travel (the entry's outward record negated). */
function endRecord(piece: RefExt, connector: string, entry: boolean): HeightRecord {
  const pose = piece.connectorPose(connector);
  const own = piece.heightRecord(connector);
  const d = pose?.direction;
  const horizontal = d === undefined ? 0 : Math.hypot(d.x, d.y);
  const outward = { height: pose?.position.z ?? 0, grade: d !== undefined && horizontal > 1e-12 ? d.z / horizontal : 0, cant: own.cant, cantRate: own.cantRate };
  return entry ? reversedRecord(outward) : outward;
}

const averaged = (a: HeightRecord, b: HeightRecord): HeightRecord => ({
  height: (a.height + b.height) / 2,
  grade: (a.grade + b.grade) / 2,
  cant: (a.cant + b.cant) / 2,
  cantRate: (a.cantRate + b.cantRate) / 2,
});

/** Entry and exit records of every step, the two sides of each joint (and of a closed run's closing joint) averaged. */
function runHeights(run: readonly RunStep[]): RecordHeights[] {
  const out = run.map((step) => ({ start: endRecord(step.piece, step.entry, true), end: endRecord(step.piece, step.exit, false) }));
  for (let i = 1; i < out.length; i++) out[i - 1]!.end = out[i]!.start = averaged(out[i - 1]!.end, out[i]!.start);
  const first = run[0];
  const last = run[run.length - 1];
  if (first !== undefined && last !== undefined && run.length > 1 && last.piece.connections.get(last.exit) === first.piece.id) {
    out[out.length - 1]!.end = out[0]!.start = averaged(out[out.length - 1]!.end, out[0]!.start);
  }
  return out;
}

/** Heights along one step: the Hermite curves between its end records, the cant from the piece's cant list where it has one. */
function heightsAlong(step: RunStep, route: TrackRoute, ends: RecordHeights, length: number): (fraction: number) => HeightRecord {
  const a = ends.start;
  const b = ends.end;
  const L = length;
  const listed = step.piece.cants.get(routeKey(route));
  const backwards = route.from !== step.entry;
  return (u) => {
    const [height, slope] = hermite(a.height, L * a.grade, b.height, L * b.grade, u);
    let [cant, cantSlope] = hermite(a.cant, L * a.cantRate, b.cant, L * b.cantRate, u);
    if (listed !== undefined && listed.length >= 2) {
      const x = (backwards ? 1 - u : u) * (listed.length - 1);
      const i = Math.min(listed.length - 2, Math.floor(x));
      const sign = backwards ? -1 : 1;
      cant = sign * (listed[i]! + (listed[i + 1]! - listed[i]!) * (x - i));
      cantSlope = (listed[i + 1]! - listed[i]!) * (listed.length - 1);
    }
    return { height, grade: L > 0 ? slope / L : 0, cant, cantRate: L > 0 ? cantSlope / L : 0 };
  };
}

const flat2 = (v: Vec3) => new Vec2(v.x, v.y);

interface SegmentBase {
  source: RefExt;
  heights: RecordHeights;
  /** Start point on the run and travel direction there (unit), both horizontal. */
  from: Vec2;
  travel: Vec2;
  height: number;
}

/** What a segment of a run contributes at any offset: its place and shape on the run itself. */
type RunSegment =
  | (SegmentBase & { kind: "straight"; length: number })
  | (SegmentBase & { kind: "arc"; centreDistance: number; angle: number; left: boolean })
  | (SegmentBase & { kind: "bezier"; controls: Vec2[]; heightAt: (fraction: number) => HeightRecord });

/**
 * A run's segments with everything that does not depend on the offset (routes,
 * world placements, heights), so that records at changing offsets, as a
 * preview asks for them, cost only the offsetting itself.
 */
export type PreparedRun = RunSegment[] | "no-parallel";

/** One step's segments: every segment of its route, walked from the entry. */
function stepSegments(step: RunStep, ends: RecordHeights, out: RunSegment[]): boolean {
  const route = step.piece.routeBetween(step.entry, step.exit);
  if (route === undefined || route.runs.length === 0) return false;
  const backwards = route.from !== step.entry;
  const length = route.runs[route.runs.length - 1]!.end;
  if (!(length > 0)) return false;
  const heightAt = heightsAlong(step, route, ends, length);
  const world = step.piece.worldTransform(true);
  const walked = backwards ? [...route.runs].reverse() : route.runs;
  for (const run of walked) {
    const reversed = run.reversed !== backwards;
    const u0 = (backwards ? length - run.end : run.start) / length;
    const u1 = (backwards ? length - run.start : run.end) / length;
    const segment = run.segment;
    const segmentEnds = segment.ends();
    const from = flat2(world.applyToPoint(reversed ? segmentEnds.end : segmentEnds.start));
    const travel = flat2(world.applyToDirection((reversed ? segmentEnds.endOut : segmentEnds.startOut).negate())).normalize();
    const begin = heightAt(u0);
    const base = { source: step.piece, heights: { start: begin, end: heightAt(u1) }, from, travel, height: begin.height };
    if (segment instanceof LSeg) {
      const to = flat2(world.applyToPoint(reversed ? segmentEnds.start : segmentEnds.end));
      out.push({ ...base, kind: "straight", length: to.distance(from) });
    } else if (segment instanceof CSeg) {
      const centre = flat2(world.applyToPoint(segment.centre()));
      out.push({ ...base, kind: "arc", centreDistance: centre.distance(from), angle: segment.walkedAngle(), left: travel.cross(centre.sub(from)) > 0 });
    } else if (segment instanceof BezSeg && segment.controls.length >= 2) {
      const frame = world.multiply(segment.poseFrame());
      const controls = segment.controls.map((p) => flat2(frame.applyToPoint(p)));
      if (reversed) controls.reverse();
      if (!controls.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y))) return false;
      out.push({ ...base, kind: "bezier", controls, heightAt: (fraction) => heightAt(u0 + (u1 - u0) * fraction) });
    } else return false;
  }
  return true;
}

/** The run's segments, ready to be offset, or "no-parallel" when a piece has none. */
export function prepareRun(run: readonly RunStep[]): PreparedRun {
  const heights = runHeights(run);
  const out: RunSegment[] = [];
  for (let i = 0; i < run.length; i++) if (!stepSegments(run[i]!, heights[i]!, out)) return "no-parallel";
  return out;
}

const poseAt = (point: Vec2, direction: Vec2, height: number) => new Pose(new Vec3(point.x, point.y, height), new Vec3(direction.x, direction.y, 0));

/** The records of a prepared run at the offset (positive to the left of the run), or why it has no parallel. */
export function offsetRecords(prepared: PreparedRun, offset: number): ParallelRecord[] | ParallelProblem {
  if (typeof prepared === "string") return prepared;
  const records: ParallelRecord[] = [];
  for (const segment of prepared) {
    const { source, heights, from, travel } = segment;
    const start = () => poseAt(new Vec2(from.x - travel.y * offset, from.y + travel.x * offset), travel, segment.height);
    if (segment.kind === "straight") {
      records.push({ source, heights, kind: "straight", start: start(), length: segment.length });
    } else if (segment.kind === "arc") {
      const radius = segment.left ? segment.centreDistance - offset : segment.centreDistance + offset;
      if (radius <= 0) return "too-tight";
      records.push({ source, heights, kind: "arc", start: start(), radius, angle: segment.angle, left: segment.left });
    } else {
      if (offsetTooTight(segment.controls, offset)) return "too-tight";
      for (const piece of offsetBezier(segment.controls, offset)) {
        const c = piece.cubic;
        const direction = (c[1].distance(c[0]) > 1e-9 ? c[1] : c[2].distance(c[0]) > 1e-9 ? c[2] : c[3]).sub(c[0]).normalize();
        const pieceHeights = { start: segment.heightAt(piece.from), end: segment.heightAt(piece.to) };
        records.push({ source, heights: pieceHeights, kind: "bezier", start: poseAt(c[0], direction, pieceHeights.start.height), controls: c });
      }
    }
  }
  return records;
}

/** The records of a run at the offset (positive to the left of the run), or why it has no parallel. */
export function parallelRecords(run: readonly RunStep[], offset: number): ParallelRecord[] | ParallelProblem {
  return offsetRecords(prepareRun(run), offset);
}

/** The catalogue piece that fits a record: length within 0.1, or radius within 0.5 and angle within 0.01°. */
export function matchingPiece(record: ParallelRecord, catalogue: readonly CataloguePiece[]): CataloguePiece | undefined {
  if (record.kind === "straight") return catalogue.find((p) => p.curvature === 0 && Math.abs(p.length - record.length) < 0.1);
  if (record.kind === "bezier") return undefined;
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

const tiny = (v: number) => (Math.abs(v) < 1e-9 ? 0 : v);
const cleaned = (r: HeightRecord): HeightRecord => ({ height: tiny(r.height), grade: tiny(r.grade), cant: tiny(r.cant), cantRate: tiny(r.cantRate) });

/** The record's heights as the piece's profile: at the start connector the start record negated at height 0, at the other the end record at the height difference. */
function applyHeights(piece: RefExt, record: ParallelRecord, startConnector: string, endConnector: string): void {
  const { start, end } = record.heights;
  piece.setHeightRecord(startConnector, cleaned(reversedRecord({ ...start, height: 0 })));
  piece.setHeightRecord(endConnector, cleaned({ ...end, height: end.height - start.height }));
}

/** A flex piece of the chosen rail holding the record's segment, with the record's heights as its profile. */
export function flexPiece(record: ParallelRecord, flex: FlexChoice, id: string): RefExt | undefined {
  const piece = newPiece(record.source, flex.moduleName, flex.rail.name, id);
  if (record.kind === "bezier") {
    // The piece sits unturned at the curve's start; its rail holds the cubic relative to that point.
    const origin = record.start.position;
    piece.setPoseParts(new Pose(origin));
    const controls = record.controls.map((p) => new Vec3(p.x - origin.x, p.y - origin.y, 0));
    const [c0, c1] = bezierConnectorPoses(controls);
    piece.setModifiedRail(railWithSegment(flex.rail, bezierSegment(controls), c0, c1));
  } else {
    const pose = poseMeeting(flex.rail, "c0", record.start);
    if (pose === undefined) return undefined;
    piece.setPoseParts(pose);
    const rail = replacementRail(piece, record.kind === "straight" ? { kind: "straight", length: record.length } : { kind: "curve", radius: record.radius, angle: record.left ? record.angle : -record.angle });
    if (rail === undefined) return undefined;
    piece.setModifiedRail(rail);
  }
  applyHeights(piece, record, "c0", "c1");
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
      const other = connector === match.entry ? match.exit : match.entry;
      const pose = poseMeeting(rail, connector, record.start);
      if (pose !== undefined) {
        const piece = newPiece(record.source, match.moduleName, match.railName, newId());
        piece.setPoseParts(pose);
        applyHeights(piece, record, connector, other);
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
