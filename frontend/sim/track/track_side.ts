// The track-side lookups a running train asks each step: the speed-limit
// bands covering its leading axle, the nearest slower one ahead and the
// nearest signal ahead that is not clear; the tunnel it runs in and that
// tunnel's exit, for the follow camera; and the block bands that trains
// occupy. The tables are built on first use (the tunnel bands once per plan
// scale, which their sizes depend on) and dropped after every change of the
// plan; the legs of track the band walks took are kept while the
// track stands, so that an edit beside the track rebuilds them quickly, and
// after an edit of the track only what lies on the pieces it touched (an
// edit that does not say which has every piece read again for it).
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { Pose } from "../../platform/core/pose";
import { handleLength, poseOnHandle } from "../../track/placed/route_handle";
import { BandTrack, bandIntervals, bands, type BandIntervals, type Interval } from "./bands";
import { signalIndex, type TrackSignal } from "./signals";
import { AheadIndex } from "./ahead";
import { lookAhead } from "./look_ahead";
import { routeKey, sortedPosition } from "./route_keys";
import type { FindElement, RouteHandle } from "./track_paths";

/** How far ahead a train looks for signals and limits. */
export const LOOK_AHEAD = 5000;

export interface SpeedLimit {
  kmh: number;
  mandated: boolean;
}

export interface LimitAhead {
  distance: number;
  /** Model speed, mm per ms. */
  speed: number;
}

/** Model speed of a prototype speed in km/h. */
export function modelSpeed(kmh: number, prototypeFactor: number): number {
  return kmh / 3.6 / prototypeFactor;
}

export interface SignalAhead {
  distance: number;
  signal: TrackSignal;
}

/** Tunnel stretches this close together count as one tunnel. */
const TUNNEL_GAP = 1;

export interface TunnelExit {
  /** Along the track from the position asked for. */
  distance: number;
  /** At the exit, facing the way of travel. */
  pose: Pose;
  /** The tunnel's size across, model units. */
  size: number;
}

export interface Block {
  name: string;
  intervals: ReadonlyMap<string, Interval[]>;
}

export class TrackSide {
  private limits: BandIntervals<SpeedLimit> | undefined;
  private limitsAhead: AheadIndex<SpeedLimit> | undefined;
  private signals: Map<string, TrackSignal[]> | undefined;
  private signalsAhead: AheadIndex<TrackSignal> | undefined;
  private blockList: Block[] | undefined;
  /** Plan scale → the tunnel bands, each carrying its size. */
  private readonly tunnels = new Map<number, BandIntervals<number>>();
  private track: BandTrack | undefined;

  constructor(
    private readonly elements: () => Iterable<unknown>,
    private readonly find: FindElement,
    /** Whether a condition holds now (an empty one holds, an unreadable one does not). */
    private readonly holds: (condition: string) => boolean = (condition) => condition.trim() === "",
    /** The plan's model scale N (1:N). */
    private readonly planScale: () => number = () => 1,
  ) {}

  /**
   * The plan changed: the tables are built again when next asked. When the
   * track changed, the walked legs go too: given the ids of the elements
   * the change touched, only what lies on those pieces and the regions whose
   * walks went over them; without them, what lies on the pieces that no
   * longer read as their legs were made from (all of it when that is most).
   */
  drop(trackChanged = true, touched?: ReadonlySet<string>): void {
    this.limits = undefined;
    this.limitsAhead = undefined;
    this.signals = undefined;
    this.signalsAhead = undefined;
    this.blockList = undefined;
    this.tunnels.clear();
    if (!trackChanged) return;
    if (touched === undefined) {
      if (this.track?.recheck() !== true) this.track = undefined;
    } else this.track?.forget(touched);
  }

  private bandTrack(): BandTrack {
    this.track ??= new BandTrack(this.find);
    return this.track;
  }

  /** The block bands: one per group of "block" markers, named by their `regionId`. */
  blocks(): readonly Block[] {
    if (this.blockList !== undefined) return this.blockList;
    const groups = bands(this.elements(), "block", this.find, this.bandTrack());
    this.blockList = groups.map((group) => {
      const marker = this.find(group.anchorIds[0] ?? "");
      const name = marker instanceof TrackAnnotation ? (marker.parameters.get("regionId", "s") ?? "") : "";
      return { name, intervals: group.intervals };
    });
    return this.blockList;
  }

  /** The nearest signal within 5000 ahead that faces the way of travel and whose condition does not hold. */
  signalAhead(path: RouteHandle, s: number): SignalAhead | undefined {
    this.signals ??= signalIndex(this.elements(), this.find);
    const index = this.signals;
    if (index.size === 0) return undefined;
    this.signalsAhead ??= new AheadIndex<TrackSignal>(this.find, LOOK_AHEAD, (route, mark) => {
      for (const signal of index.get(routeKey(route.elementId, route.entry, route.exit)) ?? []) if (signal.path.exit === route.exit) mark(signal.s, signal);
    });
    const nearest = this.signalsAhead.nearest(path, s, (signal) => !this.holds(signal.clearWhen));
    return nearest === undefined ? undefined : { distance: nearest.distance, signal: nearest.value };
  }

  private limitTable(): BandIntervals<SpeedLimit> {
    this.limits ??= bandIntervals(bands(this.elements(), "speedLimit", this.find, this.bandTrack()), (ids) => this.limitOf(ids));
    return this.limits;
  }

  /** The limit of a band group: the first of its markers with a speed above 0. */
  private limitOf(ids: readonly string[]): SpeedLimit | undefined {
    for (const id of ids) {
      const marker = this.find(id);
      const kmh = marker instanceof TrackAnnotation ? (marker.parameters.get("speedKmh", "f") ?? 0) : 0;
      if (marker instanceof TrackAnnotation && kmh > 0) return { kmh: marker.speedKmh(), mandated: marker.parameters.get("mandatedSpeed", "b") === true };
    }
    return undefined;
  }

  /** The speed-limit bands whose interval holds the position. */
  speedLimitsHere(path: RouteHandle, s: number): SpeedLimit[] {
    const list = this.limitTable().get(routeKey(path.elementId, path.entry, path.exit));
    const at = sortedPosition(path.entry, path.exit, s, handleLength(path));
    return list.filter((interval) => at >= interval.min && at <= interval.max).map((interval) => interval.value);
  }

  /** The nearest band ahead within 5000 whose model speed is below `limit`: the distance to its near end and its speed. */
  speedLimitAhead(path: RouteHandle, s: number, limit: number, prototypeFactor: number): LimitAhead | undefined {
    const table = this.limitTable();
    if (table.isEmpty()) return undefined;
    // Both ends of every band on a route: whichever lies ahead and nearer is the band's near end.
    this.limitsAhead ??= new AheadIndex<SpeedLimit>(this.find, LOOK_AHEAD, (route, mark) => {
      const length = handleLength(route);
      for (const interval of table.get(routeKey(route.elementId, route.entry, route.exit))) {
        mark(sortedPosition(route.entry, route.exit, interval.min, length), interval.value);
        mark(sortedPosition(route.entry, route.exit, interval.max, length), interval.value);
      }
    });
    const nearest = this.limitsAhead.nearest(path, s, (value) => modelSpeed(value.kmh, prototypeFactor) < limit);
    return nearest === undefined ? undefined : { distance: nearest.distance, speed: modelSpeed(nearest.value.kmh, prototypeFactor) };
  }

  private tunnelTable(): BandIntervals<number> {
    const scale = this.planScale();
    let table = this.tunnels.get(scale);
    if (table === undefined) {
      table = bandIntervals(bands(this.elements(), "tunnel", this.find, this.bandTrack()), (ids) => this.tunnelSizeOf(ids, scale));
      this.tunnels.set(scale, table);
    }
    return table;
  }

  /** The size of a tunnel band group: from the first of its markers with a positive one. */
  private tunnelSizeOf(ids: readonly string[], scale: number): number | undefined {
    for (const id of ids) {
      const marker = this.find(id);
      if (!(marker instanceof TrackAnnotation)) continue;
      const f = (name: string) => marker.parameters.get(name, "f") ?? 0;
      const size = Math.max(f("innerWidth") + 2 * f("wallThickness"), f("height") + f("wallThickness")) / scale;
      if (size > 0) return size;
    }
    return undefined;
  }

  /** Whether a tunnel band holds the position. */
  tunnelHere(path: RouteHandle, s: number): boolean {
    const at = sortedPosition(path.entry, path.exit, s, handleLength(path));
    return this.tunnelTable()
      .get(routeKey(path.elementId, path.entry, path.exit))
      .some((interval) => at >= interval.min && at <= interval.max);
  }

  /**
   * Where the tunnel the position lies in ends, within 5000 ahead: the tunnel
   * stretches met from the position on, one after another with gaps of at
   * most 1 between them, make one tunnel, over as many routes as they
   * continue on. None when the position lies in no tunnel, or the tunnel runs
   * on beyond the reach, round a loop or to the end of the track.
   */
  tunnelExitAhead(path: RouteHandle, s: number): TunnelExit | undefined {
    const table = this.tunnelTable();
    if (table.isEmpty()) return undefined;
    // How far the tunnel reaches from the start so far, and where it ends there.
    let reach = 0;
    let end: { path: RouteHandle; at: number; size: number } | undefined;
    const exit = (): TunnelExit | null =>
      end === undefined || reach > LOOK_AHEAD ? null : { distance: reach, pose: poseOnHandle(end.path, end.at), size: end.size };
    const found = lookAhead<TunnelExit | null>(path, s, LOOK_AHEAD, this.find, (visit) => {
      const route = visit.path;
      const length = handleLength(route);
      const forward = route.entry <= route.exit;
      // The route's stretches in the way of travel, nearest first.
      const stretches = table
        .get(routeKey(route.elementId, route.entry, route.exit))
        .map((interval) => ({ from: forward ? interval.min : length - interval.max, to: forward ? interval.max : length - interval.min, size: interval.value }))
        .sort((a, b) => a.from - b.from);
      let extended = false;
      for (const stretch of stretches) {
        const to = visit.distanceTo(stretch.to);
        if (to < reach) continue;
        if (visit.distanceTo(stretch.from) > reach + TUNNEL_GAP) break;
        reach = to;
        end = { path: route, at: stretch.to, size: stretch.size };
        extended = true;
      }
      // No tunnel at the start: none at all on the first route; on a later one the tunnel ended at the joint before it.
      if (!extended) return exit();
      if (reach > LOOK_AHEAD) return null;
      return reach < visit.distanceTo(length) - TUNNEL_GAP ? exit() : undefined;
    });
    return found ?? undefined;
  }
}
