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
import { routeKey } from "./route_keys";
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

/** One route of a piece, the same for both ways of taking it. */
interface RouteSlot {
  key: string;
  pieceId: string;
  /** The one-interval list of the whole route, shared by every walk that covers it whole (never written). */
  whole: Interval[] | undefined;
}

/** A route taken one way, with what a band walk asks of it worked out once. */
interface Leg {
  /** The piece, entry and exit. */
  name: string;
  path: RouteHandle;
  length: number;
  slot: RouteSlot;
  /** The legs beyond its exit, once asked. */
  beyond: Leg[] | undefined;
}

/**
 * The legs of the placed track that band walks have taken, and the way on
 * beyond each: walks from many markers over the same track share them. It
 * also keeps the band groups of each kind and region while that region's
 * markers stand where they stood, so that after an edit only the regions
 * whose markers changed are walked again. Valid while the track stands; a
 * change of the track needs a new one.
 */
export class BandTrack {
  private readonly legs = new Map<string, Leg>();
  private readonly slots = new Map<string, RouteSlot>();
  private readonly regions = new Map<string, { anchors: string; groups: BandGroup[]; pieces: ReadonlySet<string> }>();

  constructor(private readonly find: FindElement) {}

  leg(path: RouteHandle): Leg {
    const name = `${path.elementId}\u0000${path.entry}\u0000${path.exit}`;
    let leg = this.legs.get(name);
    if (leg === undefined) {
      const key = routeKey(path.elementId, path.entry, path.exit);
      let slot = this.slots.get(key);
      if (slot === undefined) this.slots.set(key, (slot = { key, pieceId: path.elementId, whole: undefined }));
      leg = { name, path, length: handleLength(path), slot, beyond: undefined };
      this.legs.set(name, leg);
    }
    return leg;
  }

  beyond(leg: Leg): Leg[] {
    leg.beyond ??= routesBeyond(leg.path, this.find).map((path) => this.leg(path));
    return leg.beyond;
  }

  /**
   * The track changed at these elements (pieces or groups of them, added,
   * changed, moved, relinked or deleted): the legs of their pieces and of the
   * pieces joined to them are taken
   * afresh, the ways on from the legs that led onto them worked out again,
   * and the regions whose walks went over any of them walked again. The rest
   * of the track and the other regions' groups are kept.
   */
  forget(changed: ReadonlySet<string>): void {
    const pieces = new Set(changed);
    for (const id of changed) {
      // A group moved or changed moves the pieces inside it.
      for (const piece of this.find(id)?.walk() ?? []) {
        pieces.add(piece.id);
        if (piece instanceof RefExt) for (const neighbour of piece.connections.values()) if (neighbour !== undefined) pieces.add(neighbour);
      }
    }
    // Pieces deleted inside a deleted group are not named by the change: they no longer resolve.
    for (const leg of this.legs.values()) if (this.find(leg.path.elementId) === undefined) pieces.add(leg.path.elementId);
    const removed = new Set<Leg>();
    for (const [name, leg] of this.legs) {
      if (!pieces.has(leg.path.elementId)) continue;
      removed.add(leg);
      this.legs.delete(name);
    }
    for (const [key, slot] of this.slots) if (pieces.has(slot.pieceId)) this.slots.delete(key);
    if (removed.size > 0) for (const leg of this.legs.values()) if (leg.beyond?.some((next) => removed.has(next))) leg.beyond = undefined;
    for (const [name, region] of this.regions) if ([...pieces].some((id) => region.pieces.has(id))) this.regions.delete(name);
  }

  /** The groups of a kind's regions: kept where the region's anchors are the same as last time, else made with the pieces their walks went over. */
  regionGroups(kind: string, regions: ReadonlyMap<string, Anchor[]>, make: (anchors: Anchor[]) => { groups: BandGroup[]; pieces: ReadonlySet<string> }): BandGroup[] {
    const out: BandGroup[] = [];
    const seen = new Set<string>();
    for (const [region, anchors] of regions) {
      const name = `${kind}\u0000${region}`;
      seen.add(name);
      const fingerprint = anchors.map((anchor) => `${anchor.annotation.id}\u0001${anchor.leg.name}\u0001${anchor.s}`).join("\u0002");
      let kept = this.regions.get(name);
      if (kept === undefined || kept.anchors !== fingerprint) {
        kept = { anchors: fingerprint, ...make(anchors) };
        this.regions.set(name, kept);
      }
      out.push(...kept.groups);
    }
    for (const name of [...this.regions.keys()]) if (name.startsWith(`${kind}\u0000`) && !seen.has(name)) this.regions.delete(name);
    return out;
  }
}

interface Anchor {
  annotation: TrackAnnotation;
  leg: Leg;
  /** From the leg's entry. */
  s: number;
}

interface Walk {
  start: Anchor;
  met: string[];
  closed: boolean;
  intervals: Map<RouteSlot, Interval[]>;
}

function anchorOf(annotation: TrackAnnotation, track: BandTrack, find: FindElement): Anchor | undefined {
  const anchor = annotation.anchor();
  const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
  if (anchor === undefined || address === undefined || !Number.isFinite(address.distance)) return undefined;
  const path = pathOn(find(anchor.elementId), address.from, address.to);
  if (path === undefined) return undefined;
  const leg = track.leg(path);
  return { annotation, leg, s: Math.min(Math.max(address.distance, 0), leg.length) };
}

function addInterval(walk: Walk, leg: Leg, from: number, to: number): void {
  if (Math.abs(to - from) < BAND_TOLERANCE) return;
  const path = leg.path;
  const forward = path.entry <= path.exit;
  const a = forward ? from : leg.length - from;
  const b = forward ? to : leg.length - to;
  const slot = leg.slot;
  const list = walk.intervals.get(slot);
  if (list === undefined && Math.min(a, b) === 0 && Math.max(a, b) === leg.length) {
    // Most walks cover most routes whole: one list for all of them.
    walk.intervals.set(slot, (slot.whole ??= [{ min: 0, max: leg.length }]));
    return;
  }
  const interval = { min: Math.min(a, b), max: Math.max(a, b) };
  if (list === undefined) walk.intervals.set(slot, [interval]);
  else if (list === slot.whole) walk.intervals.set(slot, [...list, interval]);
  else list.push(interval);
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

/** The walk from a marker; every piece it goes over is added to `pieces`. */
function walkFrom(start: Anchor, byPiece: ReadonlyMap<string, Anchor[]>, track: BandTrack, pieces: Set<string>): Walk {
  const walk: Walk = { start, met: [], closed: true, intervals: new Map() };
  // The legs to walk and where on each the walk starts.
  const queue: Leg[] = [start.leg];
  const starts: number[] = [start.s];
  const queued = new Set<Leg>([start.leg]);
  for (let next = 0; next < queue.length; next++) {
    const leg = queue[next]!;
    const s = starts[next]!;
    const path = leg.path;
    const length = leg.length;
    pieces.add(path.elementId);
    let nearest: { anchor: Anchor; at: number; sameWay: boolean } | undefined;
    for (const other of byPiece.get(path.elementId) ?? []) {
      if (other === start) continue;
      const sameWay = other.leg.path.entry === path.entry && other.leg.path.exit === path.exit;
      const against = other.leg.path.entry === path.exit && other.leg.path.exit === path.entry;
      if (!sameWay && !against) continue;
      const at = sameWay ? other.s : length - other.s;
      if (at - s > BAND_TOLERANCE && (nearest === undefined || at < nearest.at)) nearest = { anchor: other, at, sameWay };
    }
    if (nearest !== undefined) {
      const id = nearest.anchor.annotation.id;
      if (!walk.met.includes(id)) walk.met.push(id);
      if (nearest.sameWay) walk.closed = false;
      else addInterval(walk, leg, s, nearest.at);
      continue;
    }
    addInterval(walk, leg, s, length);
    const beyond = track.beyond(leg);
    if (beyond.length === 0) walk.closed = false;
    for (const route of beyond) {
      if (queued.has(route)) continue;
      queued.add(route);
      queue.push(route);
      starts.push(0);
    }
  }
  return walk;
}

function overlapping(a: readonly Interval[], b: readonly Interval[]): boolean {
  return a.some((i) => b.some((o) => Math.min(i.max, o.max) - Math.max(i.min, o.min) > BAND_TOLERANCE));
}

/**
 * Which walks belong together: those that overlap on a common route, or that
 * touch two different routes of one piece (both found through an index of
 * the routes and pieces each walk covers, so walks far apart are never compared).
 */
function related(walks: readonly Walk[], join: (a: number, b: number) => void): void {
  const bySlot = new Map<RouteSlot, number[]>();
  const byPiece = new Map<string, Map<number, Set<RouteSlot>>>();
  walks.forEach((walk, i) => {
    for (const slot of walk.intervals.keys()) {
      const list = bySlot.get(slot);
      if (list === undefined) bySlot.set(slot, [i]);
      else list.push(i);
      let touching = byPiece.get(slot.pieceId);
      if (touching === undefined) byPiece.set(slot.pieceId, (touching = new Map()));
      let routes = touching.get(i);
      if (routes === undefined) touching.set(i, (routes = new Set()));
      routes.add(slot);
    }
  });
  for (const [slot, list] of bySlot) {
    for (let x = 0; x < list.length; x++) {
      for (let y = x + 1; y < list.length; y++) if (overlapping(walks[list[x]!]!.intervals.get(slot)!, walks[list[y]!]!.intervals.get(slot)!)) join(list[x]!, list[y]!);
    }
  }
  for (const touching of byPiece.values()) {
    const entries = [...touching];
    for (let x = 0; x < entries.length; x++) {
      for (let y = x + 1; y < entries.length; y++) {
        const [i, first] = entries[x]!;
        const [j, second] = entries[y]!;
        // Two different routes between them: not when both touch only the one same route.
        const one = first.size === 1 && second.size === 1 && first.values().next().value === second.values().next().value;
        if (!one) join(i, j);
      }
    }
  }
}

function merged(lists: Interval[][]): Interval[] {
  // One walk over a route once, the common case: nothing to merge.
  if (lists.length === 1 && lists[0]!.length === 1) return lists[0]!;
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
  if (walks.length > 1) related(walks, (a, b) => void (parent[root(a)] = root(b)));
  const byRoot = new Map<number, Walk[]>();
  walks.forEach((walk, i) => {
    const members = byRoot.get(root(i));
    if (members === undefined) byRoot.set(root(i), [walk]);
    else members.push(walk);
  });
  return [...byRoot.values()].map((members) => {
    const anchorIds: string[] = [];
    for (const id of [...members.map((w) => w.start.annotation.id), ...members.flatMap((w) => w.met)]) if (!anchorIds.includes(id)) anchorIds.push(id);
    const intervals = new Map<string, Interval[]>();
    if (members.length === 1) {
      for (const [slot, list] of members[0]!.intervals) intervals.set(slot.key, merged([list]));
    } else {
      const slots = new Set(members.flatMap((w) => [...w.intervals.keys()]));
      for (const slot of slots) intervals.set(slot.key, merged(members.map((w) => w.intervals.get(slot) ?? [])));
    }
    return { anchorIds, closed: members.every((w) => w.closed), intervals };
  });
}

/**
 * All band groups of the markers of a kind among the elements; `track` keeps
 * the legs walked for later calls while the track stands.
 */
export function bands(elements: Iterable<unknown>, kind: AnnotationKind, find: FindElement, track: BandTrack = new BandTrack(find)): BandGroup[] {
  const byRegion = new Map<string, Anchor[]>();
  for (const marker of elements) {
    if (!(marker instanceof TrackAnnotation) || marker.annotationKind !== kind) continue;
    const anchor = anchorOf(marker, track, find);
    if (anchor === undefined) continue;
    const region = marker.kindInfo().grouping === "id" ? (marker.parameters.get("regionId", "s") ?? "") : "";
    const anchors = byRegion.get(region);
    if (anchors === undefined) byRegion.set(region, [anchor]);
    else anchors.push(anchor);
  }
  return track.regionGroups(kind, byRegion, (anchors) => {
    const byPiece = new Map<string, Anchor[]>();
    for (const anchor of anchors) {
      const list = byPiece.get(anchor.leg.path.elementId);
      if (list === undefined) byPiece.set(anchor.leg.path.elementId, [anchor]);
      else list.push(anchor);
    }
    const pieces = new Set<string>();
    const walks = anchors.map((anchor) => walkFrom(anchor, byPiece, track, pieces));
    return { groups: groupsOf(walks), pieces };
  });
}

export interface BandInterval<T> extends Interval {
  value: T;
}

/**
 * Route key → the intervals of the band groups that carry a value, each with
 * that value. A route's list is gathered from the groups when first asked for,
 * so that a table made after an edit costs nothing until trains ask for the
 * routes they are on.
 */
export class BandIntervals<T> {
  private readonly byKey = new Map<string, BandInterval<T>[]>();

  constructor(private readonly carrying: readonly { group: BandGroup; value: T }[]) {}

  /** No group carries a value. */
  isEmpty(): boolean {
    return this.carrying.length === 0;
  }

  get(key: string): readonly BandInterval<T>[] {
    let list = this.byKey.get(key);
    if (list === undefined) {
      list = [];
      for (const { group, value } of this.carrying) for (const interval of group.intervals.get(key) ?? []) list.push({ min: interval.min, max: interval.max, value });
      this.byKey.set(key, list);
    }
    return list;
  }

  /** Every route key with intervals. */
  keys(): Set<string> {
    return new Set(this.carrying.flatMap(({ group }) => [...group.intervals.keys()]));
  }
}

/** The intervals of the groups `pick` gives a value for, carrying that value. */
export function bandIntervals<T>(groups: readonly BandGroup[], pick: (anchorIds: readonly string[]) => T | undefined): BandIntervals<T> {
  const carrying: { group: BandGroup; value: T }[] = [];
  for (const group of groups) {
    const value = pick(group.anchorIds);
    if (value !== undefined) carrying.push({ group, value });
  }
  return new BandIntervals(carrying);
}
