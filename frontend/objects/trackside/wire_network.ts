// The overhead wire network of a plan: which catenary poles a wire spans
// between, and the stagger parity of each pole so that the contact wire
// zigzags. Spans are at most c = 80000 / plan scale (80 m prototype).
//
// 1. Poles with a wire system and a resolving anchor are grouped by route key
//    with their position in sorted orientation, sorted by position.
// 2. Consecutive poles of a route link when at most c apart.
// 3. The first pole of a route searches backwards across the piece joined at
//    the route's first end with the budget c − position, the last pole
//    forwards with c − (length − position). A search enters every route of the
//    neighbour at the facing connector: a route with poles offers the pole
//    nearest to the entered end (linked within the budget, and the search
//    ends there); a route without poles shorter than the budget is passed
//    through with the budget reduced by its length. Each route once per search.
// 4. Each pair is recorded once, under the pole met first.
// 5. A breadth-first walk from every pole not yet reached (parity 0) gives
//    each newly reached pole the opposite parity of the one it came from.
//
// Between rebuilds the cache keeps each route group's pairs (steps 2 and 3)
// with the routes its searches looked at: a group is linked again only when
// its own poles changed, a route its searches met gained, lost or moved a
// pole, or the track changed at its route's piece or at a piece its searches
// met (or a piece joined to one). A change of the track that names no pieces
// has every kept way beyond a route end read against its joint again: a
// group stands when every way its searches took stands. Steps 4 and 5 run
// over all kept pairs in group order, so the result is the one a rebuild from
// nothing gives.
import type { ParametricElement } from "../../document/elements/parametric_element";
import { parseTrackAddress } from "../../track/placed/track_address";
import { handleLength } from "../../track/placed/route_handle";
import { jointAt } from "../../sim/track/bands";
import { routeKey, sortedPosition } from "../../sim/track/route_keys";
import { pathOn, pathsAt, type FindElement, type RouteHandle } from "../../sim/track/track_paths";
import type { TrackRoute } from "../../track/model/track_route";
import { RefExt } from "../../track/placed/ref_ext";
import { anchorOf } from "./track_anchoring";

/** The prototype span limit, millimetres. */
export const SPAN_LIMIT = 80000;

export interface WiredPole {
  /** The pole; a kept place takes the copy that stands for it (kept links then name the copy). */
  element: ParametricElement;
  /** The route in sorted orientation (entry = the connector that sorts first). */
  path: RouteHandle;
  /** From the route's first connector. */
  position: number;
  /** The route's key. */
  key: string;
}

/** A route beyond a route end, with its key and length worked out once. */
interface RouteBeyond {
  path: RouteHandle;
  key: string;
  length: number;
}

export interface WireNetwork {
  /** Each linked pair once: [the pole that recorded it, its partner]. */
  spans: [ParametricElement, ParametricElement][];
  /** Pole id → stagger parity (0 or 1). */
  parity: Map<string, 0 | 1>;
}

/** Reads a pole's wire-network place; none when its anchor does not resolve. */
function wiredPole(element: ParametricElement, find: FindElement): WiredPole | undefined {
  const anchor = anchorOf(element);
  const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
  if (anchor === undefined || address === undefined) return undefined;
  const [first, second] = address.from <= address.to ? [address.from, address.to] : [address.to, address.from];
  const path = pathOn(find(anchor.pieceId), first, second);
  if (path === undefined) return undefined;
  const length = handleLength(path);
  const position = Math.min(Math.max(sortedPosition(address.from, address.to, address.distance, length), 0), length);
  return { element, path, position, key: routeKey(path.elementId, path.entry, path.exit) };
}

/**
 * The routes beyond one connector of a piece, with the joint and the
 * neighbour's routes they were read from (the neighbour by id: a copy with
 * the same routes, as an undo puts in its place, offers the same ways; a
 * search reads no frames).
 */
interface KeptWays {
  routes: RouteBeyond[];
  neighbourId: string | undefined;
  joined: string | undefined;
  neighbourRoutes: readonly TrackRoute[] | undefined;
  /** The reading of the track they were last found standing in. */
  reading: number;
}

/** One look of a search beyond a connector: what it was given. */
interface WayTaken {
  pieceId: string;
  connector: string;
  routes: RouteBeyond[];
}

/**
 * A route group's pairs in the order it links them, the route keys its
 * searches looked at, the pieces of its route and of those, and the ways
 * beyond route ends its searches took.
 */
interface GroupLinks {
  poles: readonly WiredPole[];
  pairs: [WiredPole, WiredPole][];
  visited: ReadonlySet<string>;
  pieces: ReadonlySet<string>;
  taken: readonly WayTaken[];
  /** The reading of the track it was last found standing in. */
  reading: number;
}

interface KeptPlace {
  element: ParametricElement;
  pieceId: string | undefined;
  address: string | undefined;
  piece: unknown;
  routes: unknown;
  pole: WiredPole | undefined;
  /** The rebuild that last asked for it. */
  round: number;
}

/**
 * What the network keeps from one rebuild to the next: each pole's place
 * (worked out again when its anchor, its piece or the piece's routes change),
 * the routes beyond each route end met by the searches (by piece, then by
 * the connector they leave it by), and each route group's links. A change of the track drops
 * what stood on the changed pieces and the pieces joined to them, or all of
 * it when the change does not say which pieces it touched.
 */
export class WireNetworkCache {
  /** By the pole's id: a copy of a pole, as an undo puts in its place, keeps the place while it stands where the pole stood. */
  private places = new Map<string, KeptPlace>();
  private round = 0;
  private asked = 0;
  private beyond = new Map<string, Map<string, KeptWays>>();
  private groupLinks = new Map<string, GroupLinks>();
  private linkLimit = NaN;
  /** Counts the changes of the track that named no pieces: what was kept in an earlier reading is checked before use. */
  private reading = 0;
  /** Ways kept from an earlier reading may remain: those no search took in this one are let go after it. */
  private unchecked = false;

  /**
   * The track changed at these elements (pieces or groups of them; all of it
   * when none are named): the ways beyond the routes of those pieces, of the
   * pieces joined to them and of the pieces whose ways led onto them are
   * worked out afresh, and the route groups that stand on or searched over
   * any of them are linked again.
   */
  trackChanged(touched?: ReadonlySet<string>, find?: FindElement): void {
    if (touched === undefined || find === undefined) {
      // A pole's kept place stands while its piece and the piece's routes are the same objects (checked on use).
      this.reading++;
      this.unchecked = true;
      return;
    }
    const pieces = new Set(touched);
    for (const id of touched) {
      for (const piece of find(id)?.walk() ?? []) {
        pieces.add(piece.id);
        if (piece instanceof RefExt) for (const neighbour of piece.connections.values()) if (neighbour !== undefined) pieces.add(neighbour);
      }
    }
    // Tested against the named pieces and their neighbours only, so that the drop does not spread along the track.
    const leadingOnto: string[] = [];
    for (const [id, ways] of this.beyond) {
      // Pieces deleted inside a deleted group are not named by the change: they no longer resolve.
      if (find(id) === undefined || [...ways.values()].some((kept) => kept.routes.some((route) => pieces.has(route.path.elementId)))) leadingOnto.push(id);
    }
    for (const id of leadingOnto) pieces.add(id);
    for (const id of pieces) this.beyond.delete(id);
    for (const [key, links] of this.groupLinks) if ([...links.pieces].some((id) => pieces.has(id))) this.groupLinks.delete(key);
  }

  /**
   * Each group's pairs: kept where neither the group's poles nor those of a
   * route its searches met changed since the last rebuild (at the same span
   * limit), else linked again by `link`. A pole counts as the same when it
   * stands at the same place on a route of the same length with the same id
   * (a copy, as an undo puts in its place): kept pairs then name the poles
   * as they are now.
   */
  linksOf(groups: ReadonlyMap<string, WiredPole[]>, limit: number, find: FindElement, link: (group: WiredPole[]) => GroupLinks): GroupLinks[] {
    const kept = limit === this.linkLimit ? this.groupLinks : new Map<string, GroupLinks>();
    const changed = new Set<string>();
    // (Walked by key: entries would be made for every group, after an undo as after a pole's move.)
    for (const key of groups.keys()) {
      const before = kept.get(key)?.poles;
      if (before === undefined || !samePlaces(before, groups.get(key)!)) changed.add(key);
    }
    let current: Map<string, WiredPole> | undefined;
    for (const key of kept.keys()) if (!groups.has(key)) changed.add(key);
    const out: GroupLinks[] = [];
    // The kept map stands while every group's links are the kept ones, in the same order.
    const keptKeys = kept.keys();
    let same = kept.size === groups.size;
    for (const key of groups.keys()) {
      const group = groups.get(key)!;
      const old = kept.get(key);
      const stands = old !== undefined && !changed.has(key) && !metChanged(old.visited, changed) && this.waysStand(old, find);
      let links: GroupLinks;
      if (!stands) links = link(group);
      else if (samePoles(old.poles, group)) links = old;
      else {
        current ??= polesById(groups);
        const now = (pole: WiredPole) => current!.get(pole.element.id) ?? pole;
        links = { ...old, poles: group, pairs: old.pairs.map(([a, b]): [WiredPole, WiredPole] => [now(a), now(b)]) };
      }
      out.push(links);
      if (same && (links !== old || keptKeys.next().value !== key)) same = false;
    }
    if (same) this.groupLinks = kept;
    else {
      const next = new Map<string, GroupLinks>();
      let i = 0;
      for (const key of groups.keys()) next.set(key, out[i++]!);
      this.groupLinks = next;
    }
    this.linkLimit = limit;
    if (this.unchecked) {
      for (const id of this.beyond.keys()) {
        const ways = this.beyond.get(id)!;
        for (const connector of ways.keys()) if (ways.get(connector)!.reading !== this.reading) ways.delete(connector);
        if (ways.size === 0) this.beyond.delete(id);
      }
      this.unchecked = false;
    }
    return out;
  }

  /** Whether every way beyond a route end the group's searches took is still the one the track gives. */
  private waysStand(links: GroupLinks, find: FindElement): boolean {
    if (links.reading === this.reading) return true;
    for (const way of links.taken) if (this.routesBeyond(way.pieceId, way.connector, find) !== way.routes) return false;
    links.reading = this.reading;
    return true;
  }

  /**
   * A pole's place: the kept one while the pole (or a copy of it) is anchored
   * at the same address of the same piece (or a copy of it) with the same
   * routes, for a copy named by the copy (and its path by the piece's copy);
   * else worked out again.
   */
  place(element: ParametricElement, find: FindElement): WiredPole | undefined {
    const anchor = anchorOf(element);
    const piece = anchor === undefined ? undefined : find(anchor.pieceId);
    const routes = piece instanceof RefExt ? piece.placedRoutes() : undefined;
    const kept = this.places.get(element.id);
    this.asked++;
    // Another element of the same id asked in this rebuild already (ids are unique in a plan): it keeps the place, this one is worked out alone.
    if (kept !== undefined && kept.round === this.round && kept.element !== element) return wiredPole(element, find);
    // The place is read from the anchor, the piece found by its id and the piece's routes alone: a copy with the same routes gives the same place.
    if (kept !== undefined && kept.pieceId === anchor?.pieceId && kept.address === anchor?.address && kept.routes === routes) {
      kept.round = this.round;
      const pole = kept.pole;
      if (kept.element !== element) {
        kept.element = element;
        // Kept links name the pole as it is now.
        if (pole !== undefined) pole.element = element;
      }
      if (kept.piece !== piece) {
        kept.piece = piece;
        // The same route, its frame read from the piece that stands now.
        if (pole !== undefined) pole.path = pathOn(piece, pole.path.entry, pole.path.exit) ?? pole.path;
      }
      return pole;
    }
    const pole = wiredPole(element, find);
    this.places.set(element.id, { element, pieceId: anchor?.pieceId, address: anchor?.address, piece, routes, pole, round: this.round });
    return pole;
  }

  /** The places were asked for once each: those of poles not asked for (deleted, unwired) are let go. */
  placesAsked(): void {
    if (this.places.size > this.asked) for (const [id, kept] of this.places) if (kept.round !== this.round) this.places.delete(id);
    this.round++;
    this.asked = 0;
  }

  /**
   * The routes beyond the connector of a piece, entered from the joint; the
   * same list as before while the joint and the neighbour's routes stand.
   */
  routesBeyond(pieceId: string, connector: string, find: FindElement): RouteBeyond[] {
    let ways = this.beyond.get(pieceId);
    if (ways === undefined) this.beyond.set(pieceId, (ways = new Map()));
    const kept = ways.get(connector);
    if (kept !== undefined && kept.reading === this.reading) return kept.routes;
    const joint = jointAt(pieceId, connector, find);
    const neighbourRoutes = joint?.neighbour.placedRoutes();
    if (kept !== undefined && kept.neighbourId === joint?.neighbour.id && kept.joined === joint?.joined && kept.neighbourRoutes === neighbourRoutes) {
      kept.reading = this.reading;
      return kept.routes;
    }
    const routes =
      joint === undefined
        ? []
        : pathsAt(joint.neighbour, joint.joined, true).map((route) => ({ path: route, key: routeKey(route.elementId, route.entry, route.exit), length: handleLength(route) }));
    ways.set(connector, { routes, neighbourId: joint?.neighbour.id, joined: joint?.joined, neighbourRoutes, reading: this.reading });
    return routes;
  }

  /** The reading of the track the kept ways stand in. */
  currentReading(): number {
    return this.reading;
  }

  /**
   * The spans (by the places of their poles) and parities made from the
   * groups' links last time, while the links are the same (each group's, in
   * the same order): they then link the same places, which name the poles as
   * they are now.
   */
  networkOf(links: readonly GroupLinks[]): { spans: readonly [WiredPole, WiredPole][]; parity: ReadonlyMap<string, 0 | 1> } | undefined {
    const last = this.lastNetwork;
    if (last === undefined || last.links.length !== links.length) return undefined;
    for (let i = 0; i < links.length; i++) if (links[i] !== last.links[i]) return undefined;
    return last;
  }

  keepNetwork(links: readonly GroupLinks[], spans: [WiredPole, WiredPole][], parity: ReadonlyMap<string, 0 | 1>): void {
    this.lastNetwork = { links, spans, parity };
  }

  private lastNetwork: { links: readonly GroupLinks[]; spans: readonly [WiredPole, WiredPole][]; parity: ReadonlyMap<string, 0 | 1> } | undefined;
}

/** Route key → its poles sorted by position, in the order the routes were first met. */
export function polesByRoute(
  poles: Iterable<ParametricElement>,
  find: FindElement,
  wired: (element: ParametricElement) => boolean,
  cache = new WireNetworkCache(),
): Map<string, WiredPole[]> {
  const groups = new Map<string, WiredPole[]>();
  for (const element of poles) {
    const pole = wired(element) ? cache.place(element, find) : undefined;
    if (pole === undefined) continue;
    const group = groups.get(pole.key);
    if (group === undefined) groups.set(pole.key, [pole]);
    else group.push(pole);
  }
  cache.placesAsked();
  for (const group of groups.values()) group.sort((a, b) => a.position - b.position);
  return groups;
}

/**
 * The poles a search leaving a piece by a connector offers within its budget:
 * on each route met, the one nearest to the entered end. Every route key met
 * is added to `visited`, its piece to `pieces`, each way beyond a route end
 * it takes to `taken`.
 */
function searchBeyond(
  pieceId: string,
  connector: string,
  budget: number,
  groups: ReadonlyMap<string, WiredPole[]>,
  find: FindElement,
  cache: WireNetworkCache,
  visited: Set<string>,
  pieces: Set<string>,
  taken: WayTaken[],
): WiredPole[] {
  const found: WiredPole[] = [];
  if (!(budget >= 0)) return found;
  const queue: { pieceId: string; connector: string; budget: number }[] = [{ pieceId, connector, budget }];
  for (let next = 0; next < queue.length; next++) {
    const visit = queue[next]!;
    const routes = cache.routesBeyond(visit.pieceId, visit.connector, find);
    taken.push({ pieceId: visit.pieceId, connector: visit.connector, routes });
    for (const { path: route, key, length } of routes) {
      if (visited.has(key)) continue;
      visited.add(key);
      pieces.add(route.elementId);
      const group = groups.get(key);
      if (group !== undefined) {
        const fromFirst = route.entry <= route.exit;
        const nearest = fromFirst ? group[0]! : group[group.length - 1]!;
        if ((fromFirst ? nearest.position : length - nearest.position) <= visit.budget) found.push(nearest);
      } else if (length < visit.budget) {
        queue.push({ pieceId: route.elementId, connector: route.exit, budget: visit.budget - length });
      }
    }
  }
  return found;
}

/** Whether a search met a route whose poles changed. */
function metChanged(visited: ReadonlySet<string>, changed: ReadonlySet<string>): boolean {
  if (changed.size === 0) return false;
  for (const key of visited) if (changed.has(key)) return true;
  return false;
}

function polesById(groups: ReadonlyMap<string, WiredPole[]>): Map<string, WiredPole> {
  const byId = new Map<string, WiredPole>();
  for (const group of groups.values()) for (const pole of group) byId.set(pole.element.id, pole);
  return byId;
}

/** Whether two lists of places are alike, place by place. */
function samePlaces(before: readonly WiredPole[], now: readonly WiredPole[]): boolean {
  if (before.length !== now.length) return false;
  for (let i = 0; i < before.length; i++) if (!samePlace(before[i]!, now[i]!)) return false;
  return true;
}

/** Whether two lists hold the same places. */
function samePoles(before: readonly WiredPole[], now: readonly WiredPole[]): boolean {
  if (before.length !== now.length) return false;
  for (let i = 0; i < before.length; i++) if (before[i] !== now[i]) return false;
  return true;
}

/** Whether two places are alike for linking: the same pole's id, route, position and route length. */
function samePlace(a: WiredPole, b: WiredPole): boolean {
  return a === b || (a.element.id === b.element.id && a.key === b.key && a.position === b.position && handleLength(a.path) === handleLength(b.path));
}

/** A route group's pairs: neighbours at most `limit` apart, then what the first pole's and the last pole's searches meet. */
function linkGroup(group: WiredPole[], limit: number, groups: ReadonlyMap<string, WiredPole[]>, find: FindElement, cache: WireNetworkCache): GroupLinks {
  const pairs: [WiredPole, WiredPole][] = [];
  for (let i = 1; i < group.length; i++) if (group[i]!.position - group[i - 1]!.position <= limit) pairs.push([group[i - 1]!, group[i]!]);
  const first = group[0]!;
  const last = group[group.length - 1]!;
  // Each search looks at every route once, its own route not at all.
  const backwards = new Set([first.key]);
  const forwards = new Set([last.key]);
  const pieces = new Set([first.path.elementId]);
  const taken: WayTaken[] = [];
  // Backwards out of the route's first connector, forwards out of its other one.
  for (const met of searchBeyond(first.path.elementId, first.path.entry, limit - first.position, groups, find, cache, backwards, pieces, taken)) pairs.push([first, met]);
  for (const met of searchBeyond(last.path.elementId, last.path.exit, limit - (handleLength(last.path) - last.position), groups, find, cache, forwards, pieces, taken)) {
    pairs.push([last, met]);
  }
  for (const key of forwards) backwards.add(key);
  return { poles: group, pairs, visited: backwards, pieces, taken, reading: cache.currentReading() };
}

/**
 * The network over the poles; `wired` says whether a pole takes part (its
 * wire system is not none); `cache` keeps the poles' places, the ways
 * beyond route ends and the groups' links for the next rebuild.
 */
export function wireNetwork(
  poles: Iterable<ParametricElement>,
  find: FindElement,
  planScale: number,
  wired: (element: ParametricElement) => boolean,
  cache = new WireNetworkCache(),
): WireNetwork {
  const limit = SPAN_LIMIT / (planScale > 0 ? planScale : 1);
  const groups = polesByRoute(poles, find, wired, cache);
  const links = cache.linksOf(groups, limit, find, (group) => linkGroup(group, limit, groups, find, cache));
  // Every group's links as last time, in the same order: the spans and parities are those of last time, named by the poles as they are now.
  const kept = cache.networkOf(links);
  if (kept !== undefined) return { spans: kept.spans.map(([a, b]): [ParametricElement, ParametricElement] => [a.element, b.element]), parity: new Map(kept.parity) };
  const spans: [ParametricElement, ParametricElement][] = [];
  const spanPoles: [WiredPole, WiredPole][] = [];
  const partners = new Map<ParametricElement, ParametricElement[]>();
  const partnersOf = (element: ParametricElement) => {
    let list = partners.get(element);
    if (list === undefined) partners.set(element, (list = []));
    return list;
  };
  const link = (a: WiredPole, b: WiredPole) => {
    const fromA = partnersOf(a.element);
    if (a.element === b.element || fromA.includes(b.element)) return;
    spans.push([a.element, b.element]);
    spanPoles.push([a, b]);
    fromA.push(b.element);
    partnersOf(b.element).push(a.element);
  };
  for (const { pairs } of links) for (const [a, b] of pairs) link(a, b);
  const parity = new Map<string, 0 | 1>();
  for (const group of groups.values()) {
    for (const start of group) {
      if (parity.has(start.element.id)) continue;
      parity.set(start.element.id, 0);
      const queue = [start.element];
      for (let taken = 0; taken < queue.length; taken++) {
        const pole = queue[taken]!;
        const next = parity.get(pole.id) === 0 ? 1 : 0;
        for (const partner of partners.get(pole) ?? []) {
          if (parity.has(partner.id)) continue;
          parity.set(partner.id, next);
          queue.push(partner);
        }
      }
    }
  }
  cache.keepNetwork(links, spanPoles, parity);
  return { spans, parity };
}

/** A pole's stagger sign: +1 for even parity, −1 for odd. */
export function staggerSign(network: WireNetwork, poleId: string): 1 | -1 {
  return network.parity.get(poleId) === 1 ? -1 : 1;
}
