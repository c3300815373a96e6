// Annotation bands: the stretches of track that `TrackAnnotation` markers of
// one kind mark out. From every marker a walk goes along the track in the
// marker's direction, into every branch of a switch whatever its setting,
// until it meets another marker of the kind (one facing back closes the band
// there, one facing the same way leaves it open) or the track ends. Walks that
// overlap, or touch two routes of one piece, form one band group. Kinds that
// group by region bound each other only within one `regionId`. Walks step
// over whole chains of track (legs that follow one another without a branch
// in or out) at once; the chains are worked out once and shared by all walks.
import { TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import { parseTrackAddress } from "../../track/placed/track_address";
import { RefExt } from "../../track/placed/ref_ext";
import { handleLength } from "../../track/placed/route_handle";
import { routeKey } from "./route_keys";
import type { Vec3 } from "../../platform/core/vec3";
import { pathOn, pathsAtKnown, routeBetween, type FindElement, type KnownPaths, type RouteHandle } from "./track_paths";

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
  /** Route key → merged intervals in sorted orientation (gathered when first read). */
  readonly intervals: ReadonlyMap<string, Interval[]>;
}

/**
 * Each group's merged intervals on one route, worked out without gathering
 * all its routes (a table made after an edit asks only for the routes trains
 * are on); groups without one answer from `intervals`.
 */
const routeLookups = new WeakMap<BandGroup, (key: string) => Interval[] | undefined>();

/** The group's merged intervals on the route with that key. */
export function groupIntervalsOn(group: BandGroup, key: string): Interval[] | undefined {
  const lookup = routeLookups.get(group);
  return lookup === undefined ? group.intervals.get(key) : lookup(key);
}

/** One route of a piece, the same for both ways of taking it. */
interface RouteSlot {
  key: string;
  pieceId: string;
  /** The one-interval list of the whole route, shared by every walk that covers it whole (never written). */
  whole: Interval[] | undefined;
  /** Its legs: the route taken either way. */
  legs: Leg[];
}

/** A route taken one way, with what a band walk asks of it worked out once. */
interface Leg {
  path: RouteHandle;
  length: number;
  slot: RouteSlot;
  /** The legs beyond its exit, once asked. */
  beyond: Leg[] | undefined;
  /** The legs leading onto its entry, once asked. */
  before: Leg[] | undefined;
  /** The chain it lies on and its place there, once asked. */
  chain: Chain | undefined;
  index: number;
}

/**
 * Legs that follow one another without a branch: each but the last has the
 * next as its only leg beyond, each but the first has the one before as its
 * only leg leading onto it. A walk entering a chain covers it whole up to
 * the first leg of a route with a marker of the walk's kind and region, or a
 * leg it took already.
 */
interface Chain {
  legs: Leg[];
  /** Still made of the legs the track has (a change of the track on it ends it). */
  valid: boolean;
}

/**
 * What a piece's legs were made from (with the routes their paths run on):
 * while all of it reads the same, they stand (a copy of the piece, as an undo
 * puts in its place, reads the same when it has the same routes, pose and
 * joints and rides no frame; its legs' frames, taken from the piece they were
 * made from, give the same world frame).
 */
interface PieceReading {
  piece: RefExt;
  /** The frame it rides on ("": none). */
  frame: string;
  position: Vec3;
  direction: Vec3;
  up: Vec3;
  /** Inside a group the world frame is not the pose alone: its values. */
  world: Float64Array | undefined;
  /** Connector names and the ids they join, in turn. */
  connections: (string | undefined)[];
}

function readPiece(piece: RefExt): PieceReading {
  // Made to its length: a reading is kept for every piece walked.
  const connections = new Array<string | undefined>(piece.connections.size * 2);
  let i = 0;
  for (const [name, to] of piece.connections) {
    connections[i++] = name;
    connections[i++] = to;
  }
  const grouped = piece.positionedParent() !== undefined;
  return {
    piece,
    frame: piece.frame,
    position: piece.position,
    direction: piece.direction,
    up: piece.up,
    world: grouped ? piece.worldTransform(true).m.slice() : undefined,
    connections,
  };
}

function readsAlike(piece: RefExt, reading: PieceReading, legs: readonly Leg[]): boolean {
  if (piece !== reading.piece && (reading.frame !== "" || reading.world !== undefined)) return false;
  if (piece.frame !== reading.frame) return false;
  // Each leg still runs on the polyline of the route between its connectors (the routes read anew give new ones).
  const routes = piece.placedRoutes();
  for (const leg of legs) if (routeBetween(routes, leg.path.entry, leg.path.exit)?.polyline !== leg.path.polyline) return false;
  if (piece.position !== reading.position || piece.direction !== reading.direction || piece.up !== reading.up) return false;
  const grouped = piece.positionedParent() !== undefined;
  if (grouped !== (reading.world !== undefined)) return false;
  if (reading.world !== undefined) {
    const world = piece.worldTransform(true).m;
    for (let i = 0; i < world.length; i++) if (world[i] !== reading.world[i]) return false;
  }
  const connections = reading.connections;
  if (piece.connections.size * 2 !== connections.length) return false;
  let i = 0;
  for (const [name, to] of piece.connections) {
    if (connections[i] !== name || connections[i + 1] !== to) return false;
    i += 2;
  }
  return true;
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
  /** Piece id → its legs (a few routes each way). */
  private readonly legs = new Map<string, Leg[]>();
  /** Piece id → what its legs were made from. */
  private readonly readings = new Map<string, PieceReading>();
  private readonly slots = new Map<string, RouteSlot>();
  private readonly regions = new Map<string, { anchors: string; groups: BandGroup[]; pieces: ReadonlySet<string>; chains: ReadonlySet<Chain> }>();

  /** The legs known and made, for `pathsAtKnown` (one object for all its calls). */
  private readonly legPaths: KnownPaths<Leg> = { known: (pieceId, entry, exit) => this.knownLeg(pieceId, entry, exit), make: (path) => this.newLeg(path) };

  constructor(private readonly find: FindElement) {}

  leg(path: RouteHandle): Leg {
    return this.knownLeg(path.elementId, path.entry, path.exit) ?? this.newLeg(path);
  }

  /** Found by the piece's id and a scan of its few legs: no key is made and hashed for a leg already known. */
  private knownLeg(pieceId: string, entry: string, exit: string): Leg | undefined {
    const legs = this.legs.get(pieceId);
    if (legs !== undefined) for (const leg of legs) if (leg.path.entry === entry && leg.path.exit === exit) return leg;
    return undefined;
  }

  private newLeg(path: RouteHandle): Leg {
    const legs = this.legs.get(path.elementId);
    if (legs === undefined) {
      const piece = this.find(path.elementId);
      if (piece instanceof RefExt) this.readings.set(path.elementId, readPiece(piece));
    }
    // The route taken the other way shares its slot: found among the piece's few legs, no key is made for it.
    let slot: RouteSlot | undefined;
    if (legs !== undefined) for (const other of legs) if (other.path.entry === path.exit && other.path.exit === path.entry) slot = other.slot;
    let key: string | undefined;
    if (slot === undefined) {
      key = routeKey(path.elementId, path.entry, path.exit);
      slot = this.slots.get(key);
    }
    const leg: Leg = { path, length: handleLength(path), slot: slot!, beyond: undefined, before: undefined, chain: undefined, index: 0 };
    // Lists begin with their first leg (a list grown from empty by pushing takes room for many; every piece walked keeps them).
    // (A list of a few grown by copying: pushing onto a full list makes room for many.)
    if (slot === undefined) this.slots.set(key!, (leg.slot = { key: key!, pieceId: path.elementId, whole: undefined, legs: [leg] }));
    else slot.legs = [...slot.legs, leg];
    this.legs.set(path.elementId, legs === undefined ? [leg] : [...legs, leg]);
    return leg;
  }

  /** The route with that key, as the track stands. */
  slot(key: string): RouteSlot | undefined {
    return this.slots.get(key);
  }

  beyond(leg: Leg): Leg[] {
    if (leg.beyond !== undefined) return leg.beyond;
    const beyond = this.legsAtJoint(leg.path.elementId, leg.path.exit, true);
    leg.beyond = beyond;
    // The ways back from the legs beyond: this piece's routes ending at this joint.
    if (beyond.some((next) => next.before === undefined)) {
      const back = this.legsAt(leg.path.elementId, leg.path.exit, beyond[0]!.path.elementId, false);
      if (back !== undefined) for (const next of beyond) next.before ??= back;
    }
    return beyond;
  }

  /** The legs leading onto the leg's entry. */
  private before(leg: Leg): Leg[] {
    if (leg.before !== undefined) return leg.before;
    const before = this.legsAtJoint(leg.path.elementId, leg.path.entry, false);
    leg.before = before;
    // The ways on from the legs before: this piece's routes starting at this joint.
    if (before.some((previous) => previous.beyond === undefined)) {
      const on = this.legsAt(leg.path.elementId, leg.path.entry, before[0]!.path.elementId, true);
      if (on !== undefined) for (const previous of before) previous.beyond ??= on;
    }
    return before;
  }

  /**
   * The legs of a piece at one of its connectors, taken away from it or
   * towards it, when that connector is the piece's only joint with the
   * neighbour (else the way is found from the far side).
   */
  private legsAt(pieceId: string, connector: string, neighbourId: string, away: boolean): Leg[] | undefined {
    const piece = this.find(pieceId);
    if (!(piece instanceof RefExt)) return undefined;
    let joints = 0;
    for (const to of piece.connections.values()) if (to === neighbourId) joints++;
    if (joints !== 1) return undefined;
    return this.legsOf(piece, connector, away);
  }

  /** The legs of the piece joined at a connector, each taken away from the joint (`away`) or towards it. */
  private legsAtJoint(pieceId: string, connector: string, away: boolean): Leg[] {
    const joint = jointAt(pieceId, connector, this.find);
    return joint === undefined ? [] : this.legsOf(joint.neighbour, joint.joined, away);
  }

  /** The piece's legs at a connector, as `pathsAt` gives its routes; a handle is made only for a leg not yet known. */
  private legsOf(piece: RefExt, connector: string, away: boolean): Leg[] {
    return pathsAtKnown(piece, connector, away, this.legPaths);
  }

  /** Whether `next` follows `leg` on a chain: the one leg beyond it, and `leg` the one leg leading onto it. */
  private follows(leg: Leg, next: Leg): boolean {
    const beyond = this.beyond(leg);
    if (beyond.length !== 1 || beyond[0] !== next) return false;
    const before = this.before(next);
    return before.length === 1 && before[0] === leg;
  }

  /** The chain the leg lies on: found back to its first leg, then laid forward (round a loop without branches, once). */
  chainOf(leg: Leg): Chain {
    if (leg.chain !== undefined) return leg.chain;
    let first = leg;
    for (;;) {
      const before = this.before(first);
      const previous = before.length === 1 ? before[0]! : undefined;
      if (previous === undefined || previous === leg || previous.chain !== undefined || !this.follows(previous, first)) break;
      first = previous;
    }
    const chain: Chain = { legs: [], valid: true };
    for (let next: Leg | undefined = first; next !== undefined; ) {
      const current: Leg = next;
      current.chain = chain;
      current.index = chain.legs.length;
      chain.legs.push(current);
      const beyond = this.beyond(current);
      next = beyond.length === 1 && beyond[0]!.chain === undefined && this.follows(current, beyond[0]!) ? beyond[0] : undefined;
    }
    return chain;
  }

  /**
   * The track changed at these elements (pieces or groups of them, added,
   * changed, moved, relinked or deleted): the legs of their pieces and of the
   * pieces joined to them are taken afresh, the ways on and back from the
   * legs next to them worked out again, the chains over any of them laid
   * anew, and the regions whose walks went over any of them walked again.
   * The rest of the track and the other regions' groups are kept.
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
    for (const id of this.legs.keys()) if (this.find(id) === undefined) pieces.add(id);
    const removed = new Set<Leg>();
    const ended = new Set<Chain>();
    for (const id of pieces) {
      for (const leg of this.legs.get(id) ?? []) {
        removed.add(leg);
        if (leg.chain !== undefined) ended.add(leg.chain);
      }
      this.legs.delete(id);
      this.readings.delete(id);
    }
    for (const [key, slot] of this.slots) if (pieces.has(slot.pieceId)) this.slots.delete(key);
    if (removed.size > 0) {
      for (const leg of [...this.legs.values()].flat()) {
        const beyondGone = leg.beyond?.some((next) => removed.has(next)) === true;
        const beforeGone = leg.before?.some((previous) => removed.has(previous)) === true;
        if (!beyondGone && !beforeGone) continue;
        if (beyondGone) leg.beyond = undefined;
        if (beforeGone) leg.before = undefined;
        if (leg.chain !== undefined) ended.add(leg.chain);
      }
    }
    for (const chain of ended) {
      chain.valid = false;
      for (const leg of chain.legs) leg.chain = undefined;
    }
    for (const [name, region] of this.regions) {
      if ([...pieces].some((id) => region.pieces.has(id)) || [...region.chains].some((chain) => !chain.valid)) this.regions.delete(name);
    }
  }

  /**
   * The track changed without saying where: every piece is read again, and
   * what stood on the pieces that no longer read as their legs were made
   * from is forgotten. False when that is most of the track (a new one is
   * made faster then).
   */
  recheck(): boolean {
    const changed = new Set<string>();
    for (const [id, reading] of this.readings) {
      const piece = this.find(id);
      if (!(piece instanceof RefExt) || !readsAlike(piece, reading, this.legs.get(id) ?? [])) changed.add(id);
      // A joint towards a piece never read led nowhere: that piece may be there now (a deleted piece back).
      else for (const to of piece.connections.values()) if (to !== undefined && !this.readings.has(to)) changed.add(id);
    }
    if (changed.size * 2 > this.readings.size) return false;
    this.forget(changed);
    return true;
  }

  /** The groups of a kind's regions: kept where the region's anchors are the same as last time, else made with the pieces their walks went over. */
  regionGroups(
    kind: string,
    regions: ReadonlyMap<string, Anchor[]>,
    make: (anchors: Anchor[]) => { groups: BandGroup[]; pieces: ReadonlySet<string>; chains: ReadonlySet<Chain> },
  ): BandGroup[] {
    const out: BandGroup[] = [];
    const seen = new Set<string>();
    for (const [region, anchors] of regions) {
      const name = `${kind}\u0000${region}`;
      seen.add(name);
      const fingerprint = anchors.map((anchor) => `${anchor.annotation.id}\u0001${anchor.leg.path.elementId}\u0000${anchor.leg.path.entry}\u0000${anchor.leg.path.exit}\u0001${anchor.s}`).join("\u0002");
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
  /** What it covers leg by leg. */
  intervals: Map<RouteSlot, Interval[]>;
  /** The stretches of chains it covers whole: legs `from` up to (not with) `to`. */
  runs: { chain: Chain; from: number; to: number }[];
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

/** The piece joined at a connector of a piece and its connector there; none at an open end. */
export function jointAt(pieceId: string, connector: string, find: FindElement): { neighbour: RefExt; joined: string } | undefined {
  const piece = find(pieceId);
  if (!(piece instanceof RefExt)) return undefined;
  const neighbourId = piece.connections.get(connector);
  const neighbour = neighbourId === undefined ? undefined : find(neighbourId);
  if (!(neighbour instanceof RefExt)) return undefined;
  let joined: string | undefined;
  let count = 0;
  // Walked by key: this runs for every joint of every walk and wire search, and entries would be made for each connector.
  const connections = neighbour.connections;
  for (const name of connections.keys()) {
    if (connections.get(name) !== piece.id) continue;
    if (count++ === 0) joined = name;
  }
  if (count > 1) {
    // Several connectors of the neighbour point back here: the one nearest to this end.
    const here = piece.connectorPose(connector);
    if (here === undefined) return undefined;
    let best = Infinity;
    joined = undefined;
    for (const [name, to] of neighbour.connections) {
      if (to !== piece.id) continue;
      const distance = neighbour.connectorPose(name)?.position.distance(here.position) ?? Infinity;
      if (distance < best) [best, joined] = [distance, name];
    }
  }
  return joined === undefined ? undefined : { neighbour, joined };
}

/** The leg's place on the chain, −1 when it is not on it. */
function placeOn(leg: Leg, chain: Chain): number {
  return leg.chain === chain && chain.legs[leg.index] === leg ? leg.index : -1;
}

/** The whole-route list of a leg, none when it is too short to count. */
function wholeOf(leg: Leg): Interval[] | undefined {
  if (leg.length < BAND_TOLERANCE) return undefined;
  leg.slot.whole ??= [{ min: 0, max: leg.length }];
  return leg.slot.whole;
}

/**
 * The legs a walk still has to take, nearest first (counted in legs from the
 * start, as a walk leg by leg would take them); a leg is queued once, and
 * again only when a shorter way to it turns up before it is taken.
 */
class LegQueue {
  private readonly heap: { leg: Leg; s: number; level: number; order: number }[] = [];
  private readonly waiting = new Map<Leg, number>();
  private count = 0;

  constructor(private readonly claim: (leg: Leg) => boolean) {}

  add(leg: Leg, s: number, level: number): void {
    const known = this.waiting.get(leg);
    if (known === undefined ? !this.claim(leg) : known <= level) return;
    this.waiting.set(leg, level);
    const heap = this.heap;
    heap.push({ leg, s, level, order: this.count++ });
    for (let i = heap.length - 1; i > 0; ) {
      const up = (i - 1) >> 1;
      if (!before(heap[i]!, heap[up]!)) break;
      [heap[i], heap[up]] = [heap[up]!, heap[i]!];
      i = up;
    }
  }

  next(): { leg: Leg; s: number; level: number } | undefined {
    const heap = this.heap;
    while (heap.length > 0) {
      const top = heap[0]!;
      const last = heap.pop()!;
      if (heap.length > 0) {
        heap[0] = last;
        for (let i = 0; ; ) {
          const l = 2 * i + 1;
          const r = l + 1;
          let m = i;
          if (l < heap.length && before(heap[l]!, heap[m]!)) m = l;
          if (r < heap.length && before(heap[r]!, heap[m]!)) m = r;
          if (m === i) break;
          [heap[i], heap[m]] = [heap[m]!, heap[i]!];
          i = m;
        }
      }
      // A leg queued again on a shorter way is taken once, at its nearest.
      if (this.waiting.get(top.leg) !== top.level) continue;
      this.waiting.delete(top.leg);
      return top;
    }
    return undefined;
  }
}

function before(a: { level: number; order: number }, b: { level: number; order: number }): boolean {
  return a.level < b.level || (a.level === b.level && a.order < b.order);
}

/**
 * The walk from a marker; every piece it goes over leg by leg is added to
 * `pieces`, every chain it covers in a stretch to `chains`. Legs on pieces
 * with markers of the region are taken one by one, the others a chain's
 * stretch at a time.
 */
function walkFrom(start: Anchor, byPiece: ReadonlyMap<string, Anchor[]>, track: BandTrack, pieces: Set<string>, chains: Set<Chain>): Walk {
  const walk: Walk = { start, met: [], closed: true, intervals: new Map(), runs: [] };
  const covered = new Map<Chain, Uint8Array>();
  const coverOf = (chain: Chain): Uint8Array => {
    let marks = covered.get(chain);
    if (marks === undefined) covered.set(chain, (marks = new Uint8Array(chain.legs.length)));
    return marks;
  };
  const queue = new LegQueue((leg) => {
    const marks = coverOf(track.chainOf(leg));
    if (marks[leg.index] === 1) return false;
    marks[leg.index] = 1;
    return true;
  });
  queue.add(start.leg, start.s, 0);
  for (let item = queue.next(); item !== undefined; item = queue.next()) {
    const { leg, s, level } = item;
    const path = leg.path;
    const chain = track.chainOf(leg);
    if (leg !== start.leg && !byPiece.has(path.elementId)) {
      // A stretch of the chain: up to its end, a leg already taken or a leg on a piece with a marker.
      const marks = coverOf(chain);
      let to = marks.indexOf(1, leg.index + 1);
      if (to < 0) to = chain.legs.length;
      // Only a marker on the same route, either way, can end a walk on a leg.
      for (const anchors of byPiece.values()) {
        for (const anchor of anchors) for (const other of anchor.leg.slot.legs) if (placeOn(other, chain) > leg.index && other.index < to) to = other.index;
      }
      marks.fill(1, leg.index, to);
      walk.runs.push({ chain, from: leg.index, to });
      chains.add(chain);
      const reached = level + to - leg.index;
      if (to < chain.legs.length) {
        // The next leg lies on a piece with a marker (taken on its own) or was taken already (the queue refuses it).
        queue.add(chain.legs[to]!, 0, reached);
        continue;
      }
      const beyond = track.beyond(chain.legs[to - 1]!);
      if (beyond.length === 0) walk.closed = false;
      for (const route of beyond) queue.add(route, 0, reached);
      continue;
    }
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
    for (const route of beyond) queue.add(route, 0, level + 1);
  }
  return walk;
}

/** Each route the walk covers and its intervals there, leg by leg and the chains' stretches together. */
function spread(walk: Walk): Map<RouteSlot, Interval[]> {
  if (walk.runs.length === 0) return walk.intervals;
  const out = new Map(walk.intervals);
  for (const { chain, from, to } of walk.runs) {
    for (let i = from; i < to; i++) {
      const leg = chain.legs[i]!;
      const whole = wholeOf(leg);
      if (whole === undefined) continue;
      const list = out.get(leg.slot);
      out.set(leg.slot, list === undefined ? whole : [...list, ...whole]);
    }
  }
  return out;
}

function overlapping(a: readonly Interval[], b: readonly Interval[]): boolean {
  return a.some((i) => b.some((o) => Math.min(i.max, o.max) - Math.max(i.min, o.min) > BAND_TOLERANCE));
}

/**
 * Which walks belong together: those that overlap on a common route, or that
 * touch two different routes of one piece (both found through an index of
 * the routes and pieces each walk covers, so walks far apart are never compared).
 */
function related(walks: readonly Map<RouteSlot, Interval[]>[], join: (a: number, b: number) => void): void {
  const bySlot = new Map<RouteSlot, number[]>();
  const byPiece = new Map<string, Map<number, Set<RouteSlot>>>();
  walks.forEach((walk, i) => {
    for (const slot of walk.keys()) {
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
      for (let y = x + 1; y < list.length; y++) if (overlapping(walks[list[x]!]!.get(slot)!, walks[list[y]!]!.get(slot)!)) join(list[x]!, list[y]!);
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

/** The group of one walk: its intervals gathered when first read, one route's worked out alone. */
function oneWalkGroup(walk: Walk, anchorIds: string[], closed: boolean, track: BandTrack): BandGroup {
  let all: Map<string, Interval[]> | undefined;
  const group: BandGroup = {
    anchorIds,
    closed,
    get intervals() {
      if (all !== undefined) return all;
      all = new Map();
      for (const [slot, list] of walk.intervals) all.set(slot.key, merged([list]));
      for (const { chain, from, to } of walk.runs) {
        for (let i = from; i < to; i++) {
          const leg = chain.legs[i]!;
          const whole = wholeOf(leg);
          if (whole === undefined) continue;
          const list = all.get(leg.slot.key);
          all.set(leg.slot.key, list === undefined ? whole : merged([list, whole]));
        }
      }
      return all;
    },
  };
  const partial = new Map([...walk.intervals].map(([slot, list]) => [slot.key, list]));
  routeLookups.set(group, (key) => {
    if (all !== undefined) return all.get(key);
    const lists: Interval[][] = [];
    const own = partial.get(key);
    if (own !== undefined) lists.push(own);
    for (const leg of track.slot(key)?.legs ?? []) {
      for (const { chain, from, to } of walk.runs) {
        const place = placeOn(leg, chain);
        const whole = place >= from && place < to ? wholeOf(leg) : undefined;
        if (whole !== undefined) lists.push(whole);
      }
    }
    return lists.length === 0 ? undefined : merged(lists);
  });
  return group;
}

function groupsOf(walks: readonly Walk[], track: BandTrack): BandGroup[] {
  const parent = walks.map((_, i) => i);
  const root = (i: number): number => (parent[i] === i ? i : (parent[i] = root(parent[i]!)));
  // Walks of a region with several markers are compared route by route.
  const spreads = walks.length > 1 ? walks.map(spread) : [];
  if (walks.length > 1) related(spreads, (a, b) => void (parent[root(a)] = root(b)));
  const byRoot = new Map<number, { walk: Walk; intervals: Map<RouteSlot, Interval[]> | undefined }[]>();
  walks.forEach((walk, i) => {
    const member = { walk, intervals: spreads[i] };
    const members = byRoot.get(root(i));
    if (members === undefined) byRoot.set(root(i), [member]);
    else members.push(member);
  });
  return [...byRoot.values()].map((members) => {
    const walks = members.map((member) => member.walk);
    const anchorIds: string[] = [];
    for (const id of [...walks.map((w) => w.start.annotation.id), ...walks.flatMap((w) => w.met)]) if (!anchorIds.includes(id)) anchorIds.push(id);
    const closed = walks.every((w) => w.closed);
    if (members.length === 1) return oneWalkGroup(walks[0]!, anchorIds, closed, track);
    const intervals = new Map<string, Interval[]>();
    const spreads = members.map((member) => member.intervals!);
    const slots = new Set(spreads.flatMap((w) => [...w.keys()]));
    for (const slot of slots) intervals.set(slot.key, merged(spreads.map((w) => w.get(slot) ?? [])));
    return { anchorIds, closed, intervals };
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
    const chains = new Set<Chain>();
    const walks = anchors.map((anchor) => walkFrom(anchor, byPiece, track, pieces, chains));
    return { groups: groupsOf(walks, track), pieces, chains };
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
      for (const { group, value } of this.carrying) for (const interval of groupIntervalsOn(group, key) ?? []) list.push({ min: interval.min, max: interval.max, value });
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
