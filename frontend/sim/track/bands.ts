// Annotation bands: the stretches of track that `TrackAnnotation` markers of
// one kind mark out. From every marker a walk goes along the track in the
// marker's direction, into every branch of a switch whatever its setting,
// until it meets another marker of the kind (one facing back closes the band
// there, one facing the same way leaves it open) or the track ends. Walks that
// overlap, or touch two routes of one piece, form one band group. Kinds that
// group by region bound each other only within one `regionId`.
import { TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import { parseTrackAddress } from "../../track/placed/track_address";
import { RefExt } from "../../track/placed/ref_ext";
import { handleLength } from "../../track/placed/route_handle";
import { routeKey, sortedPosition } from "./route_keys";
import { pathOn, type FindElement, type RouteHandle } from "./track_paths";

/** Shorter intervals and smaller gaps do not count. */
const BAND_TOLERANCE = 0.5;

export interface Interval {
  min: number;
  max: number;
}

export interface BandGroup {
  /** Start anchors and anchors met, in order of discovery, each once. */
  anchorIds: string[];
  /** Every walk of the group ended at a marker facing back. */
  closed: boolean;
  /** Route key → merged intervals in sorted orientation. */
  intervals: Map<string, Interval[]>;
}

interface Anchor {
  annotation: TrackAnnotation;
  path: RouteHandle;
  /** From the path's entry. */
  s: number;
}

interface Walk {
  start: Anchor;
  met: string[];
  closed: boolean;
  intervals: Map<string, Interval[]>;
  pieces: Map<string, Set<string>>;
}

function anchorOf(annotation: TrackAnnotation, find: FindElement): Anchor | undefined {
  const anchor = annotation.anchor();
  const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
  if (anchor === undefined || address === undefined || !Number.isFinite(address.distance)) return undefined;
  const path = pathOn(find(anchor.elementId), address.from, address.to);
  return path === undefined ? undefined : { annotation, path, s: Math.min(Math.max(address.distance, 0), handleLength(path)) };
}

function addInterval(walk: Walk, path: RouteHandle, from: number, to: number): void {
  if (Math.abs(to - from) < BAND_TOLERANCE) return;
  const length = handleLength(path);
  const a = sortedPosition(path.entry, path.exit, from, length);
  const b = sortedPosition(path.entry, path.exit, to, length);
  const key = routeKey(path.elementId, path.entry, path.exit);
  const list = walk.intervals.get(key) ?? [];
  list.push({ min: Math.min(a, b), max: Math.max(a, b) });
  walk.intervals.set(key, list);
  const routes = walk.pieces.get(path.elementId) ?? new Set<string>();
  routes.add(key);
  walk.pieces.set(path.elementId, routes);
}

/** The routes of the piece joined at the path's exit, each entered from the joint. */
export function routesBeyond(path: RouteHandle, find: FindElement): RouteHandle[] {
  const piece = find(path.elementId);
  if (!(piece instanceof RefExt)) return [];
  const neighbourId = piece.connections.get(path.exit);
  const neighbour = neighbourId === undefined ? undefined : find(neighbourId);
  if (!(neighbour instanceof RefExt)) return [];
  const candidates: string[] = [];
  for (const [name, to] of neighbour.connections) if (to === piece.id) candidates.push(name);
  let joined: string | undefined = candidates.length === 1 ? candidates[0] : undefined;
  if (candidates.length > 1) {
    // Several connectors of the neighbour point back here: the one nearest to this end.
    const here = piece.connectorPose(path.exit);
    if (here === undefined) return [];
    let best = Infinity;
    for (const name of candidates) {
      const distance = neighbour.connectorPose(name)?.position.distance(here.position) ?? Infinity;
      if (distance < best) [best, joined] = [distance, name];
    }
  }
  if (joined === undefined) return [];
  return neighbour
    .placedRoutes()
    .filter((route) => route.from === joined || route.to === joined)
    .flatMap((route) => pathOn(neighbour, joined!, route.from === joined ? route.to : route.from) ?? []);
}

function walkFrom(start: Anchor, others: readonly Anchor[], find: FindElement): Walk {
  const walk: Walk = { start, met: [], closed: true, intervals: new Map(), pieces: new Map() };
  const queue: { path: RouteHandle; s: number }[] = [{ path: start.path, s: start.s }];
  const queued = new Set<string>([`${routeKey(start.path.elementId, start.path.entry, start.path.exit)}>${start.path.exit}`]);
  while (queue.length > 0) {
    const { path, s } = queue.shift()!;
    const length = handleLength(path);
    let nearest: { anchor: Anchor; at: number; sameWay: boolean } | undefined;
    for (const other of others) {
      if (other === start || other.path.elementId !== path.elementId) continue;
      const sameWay = other.path.entry === path.entry && other.path.exit === path.exit;
      const against = other.path.entry === path.exit && other.path.exit === path.entry;
      if (!sameWay && !against) continue;
      const at = sameWay ? other.s : length - other.s;
      if (at - s > BAND_TOLERANCE && (nearest === undefined || at < nearest.at)) nearest = { anchor: other, at, sameWay };
    }
    if (nearest !== undefined) {
      const id = nearest.anchor.annotation.id;
      if (!walk.met.includes(id)) walk.met.push(id);
      if (nearest.sameWay) walk.closed = false;
      else addInterval(walk, path, s, nearest.at);
      continue;
    }
    addInterval(walk, path, s, length);
    const next = routesBeyond(path, find);
    if (next.length === 0) walk.closed = false;
    for (const route of next) {
      const key = `${routeKey(route.elementId, route.entry, route.exit)}>${route.exit}`;
      if (queued.has(key)) continue;
      queued.add(key);
      queue.push({ path: route, s: 0 });
    }
  }
  return walk;
}

function overlaps(a: Walk, b: Walk): boolean {
  for (const [key, list] of a.intervals) {
    const others = b.intervals.get(key);
    if (others?.some((o) => list.some((i) => Math.min(i.max, o.max) - Math.max(i.min, o.min) > BAND_TOLERANCE))) return true;
  }
  for (const [piece, routes] of a.pieces) {
    const others = b.pieces.get(piece);
    if (others !== undefined && [...others].some((key) => !routes.has(key)) ) return true;
  }
  return false;
}

function merged(lists: Interval[][]): Interval[] {
  const all = lists.flat().sort((a, b) => a.min - b.min);
  const out: Interval[] = [];
  for (const interval of all) {
    const last = out[out.length - 1];
    if (last !== undefined && interval.min <= last.max + BAND_TOLERANCE) last.max = Math.max(last.max, interval.max);
    else out.push({ ...interval });
  }
  return out;
}

function groupsOf(walks: readonly Walk[]): BandGroup[] {
  const parent = walks.map((_, i) => i);
  const root = (i: number): number => (parent[i] === i ? i : (parent[i] = root(parent[i]!)));
  for (let i = 0; i < walks.length; i++) for (let j = i + 1; j < walks.length; j++) if (overlaps(walks[i]!, walks[j]!)) parent[root(i)] = root(j);
  const byRoot = new Map<number, Walk[]>();
  walks.forEach((walk, i) => byRoot.set(root(i), [...(byRoot.get(root(i)) ?? []), walk]));
  return [...byRoot.values()].map((members) => {
    const anchorIds: string[] = [];
    for (const id of [...members.map((w) => w.start.annotation.id), ...members.flatMap((w) => w.met)]) if (!anchorIds.includes(id)) anchorIds.push(id);
    const keys = new Set(members.flatMap((w) => [...w.intervals.keys()]));
    const intervals = new Map([...keys].map((key) => [key, merged(members.map((w) => w.intervals.get(key) ?? []))]));
    return { anchorIds, closed: members.every((w) => w.closed), intervals };
  });
}

/** All band groups of the markers of a kind among the elements. */
export function bands(elements: Iterable<unknown>, kind: AnnotationKind, find: FindElement): BandGroup[] {
  const markers = [...elements].filter((e): e is TrackAnnotation => e instanceof TrackAnnotation && e.annotationKind === kind);
  const byRegion = new Map<string, Anchor[]>();
  for (const marker of markers) {
    const anchor = anchorOf(marker, find);
    if (anchor === undefined) continue;
    const region = marker.kindInfo().grouping === "id" ? (marker.parameters.get("regionId", "s") ?? "") : "";
    byRegion.set(region, [...(byRegion.get(region) ?? []), anchor]);
  }
  return [...byRegion.values()].flatMap((anchors) => groupsOf(anchors.map((anchor) => walkFrom(anchor, anchors, find))));
}

export interface BandInterval<T> extends Interval {
  value: T;
}

/** Route key → the intervals of the groups `pick` gives a value for, carrying that value. */
export function bandIntervals<T>(groups: readonly BandGroup[], pick: (anchorIds: readonly string[]) => T | undefined): Map<string, BandInterval<T>[]> {
  const out = new Map<string, BandInterval<T>[]>();
  for (const group of groups) {
    const value = pick(group.anchorIds);
    if (value === undefined) continue;
    for (const [key, list] of group.intervals) out.set(key, [...(out.get(key) ?? []), ...list.map((i) => ({ ...i, value }))]);
  }
  return out;
}
