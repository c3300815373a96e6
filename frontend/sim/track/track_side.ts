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

export interface Block {
  name: string;
  intervals: ReadonlyMap<string, Interval[]>;
}

export class TrackSide {
  private limits: BandIntervals<SpeedLimit> | undefined;
  private signals: Map<string, TrackSignal[]> | undefined;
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
    this.signals = undefined;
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
    return lookAhead(path, s, LOOK_AHEAD, this.find, (visit) => {
      let best: SignalAhead | undefined;
      for (const signal of index.get(routeKey(visit.path.elementId, visit.path.entry, visit.path.exit)) ?? []) {
        if (signal.path.exit !== visit.path.exit) continue;
        const distance = visit.distanceTo(signal.s);
        if (distance < 0 || distance > LOOK_AHEAD || this.holds(signal.clearWhen)) continue;
        if (best === undefined || distance < best.distance) best = { distance, signal };
      }
      return best;
    });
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
    return lookAhead(path, s, LOOK_AHEAD, this.find, (visit) => {
      const length = handleLength(visit.path);
      let best: LimitAhead | undefined;
      for (const interval of table.get(routeKey(visit.path.elementId, visit.path.entry, visit.path.exit))) {
        const speed = modelSpeed(interval.value.kmh, prototypeFactor);
        if (speed >= limit) continue;
        const ends = [interval.min, interval.max].map((x) => visit.distanceTo(sortedPosition(visit.path.entry, visit.path.exit, x, length))).filter((d) => d >= 0);
        const distance = Math.min(...ends);
        if (distance <= LOOK_AHEAD && (best === undefined || distance < best.distance)) best = { distance, speed };
      }
      return best;
    });
  }
}
