// The track-side lookups a running train asks each step: the speed-limit
// bands covering its leading axle, the nearest slower one ahead and the
// nearest signal ahead that is not clear; and the block bands that trains
// occupy. The tables are built on first use and dropped after every change
// of the plan; the legs of track the band walks took are kept while the
// track stands, so that an edit beside the track rebuilds them quickly, and
// after an edit of the track only what lies on the pieces it touched.
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import { handleLength } from "../../track/placed/route_handle";
import { BandTrack, bandIntervals, bands, type BandIntervals, type Interval } from "./bands";
import { signalIndex, type TrackSignal } from "./signals";
import { AheadIndex } from "./ahead";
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
  private track: BandTrack | undefined;

  constructor(
    private readonly elements: () => Iterable<unknown>,
    private readonly find: FindElement,
    /** Whether a condition holds now (an empty one holds, an unreadable one does not). */
    private readonly holds: (condition: string) => boolean = (condition) => condition.trim() === "",
  ) {}

  /**
   * The plan changed: the tables are built again when next asked. When the
   * track changed, the walked legs go too: all of them, or, given the ids of
   * the elements the change touched, only what lies on those pieces and the
   * regions whose walks went over them.
   */
  drop(trackChanged = true, touched?: ReadonlySet<string>): void {
    this.limits = undefined;
    this.limitsAhead = undefined;
    this.signals = undefined;
    this.signalsAhead = undefined;
    this.blockList = undefined;
    if (!trackChanged) return;
    if (touched === undefined) this.track = undefined;
    else this.track?.forget(touched);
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
}
