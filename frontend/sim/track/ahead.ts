// What lies ahead of a route, for the lookups a train makes every step: one
// walk on from the route's entry gathers the marks met within reach (signals,
// ends of speed-limit bands) with their distances, nearest first, so that a
// train asking from anywhere on that route filters a short list instead of
// walking the track again. A list is kept while the plan stands (the owner
// drops the index on every change), unless the walk crossed a piece that
// moves, whose routes may lead elsewhere the next moment.
import { RefExt } from "../../track/placed/ref_ext";
import { handleLength } from "../../track/placed/route_handle";
import { lookAhead } from "./look_ahead";
import type { FindElement, RouteHandle } from "./track_paths";

/** Gives each mark on a route taken in the way of travel: its distance from the route's entry and its value. */
export type MarksOn<T> = (path: RouteHandle, mark: (position: number, value: T) => void) => void;

interface MarkAhead<T> {
  /** Distance from the entry of the route the walk started on. */
  at: number;
  /** Where the route holding the mark starts, from the same entry (0 on the starting route). */
  routeStart: number;
  value: T;
}

export interface Nearest<T> {
  distance: number;
  value: T;
}

export class AheadIndex<T> {
  private readonly routes = new Map<RouteHandle, MarkAhead<T>[]>();

  constructor(
    private readonly find: FindElement,
    /** How far ahead of a position marks count. */
    private readonly reach: number,
    private readonly marksOn: MarksOn<T>,
  ) {}

  /**
   * The nearest mark that `accept` takes, at least 0 and at most the reach
   * ahead of `s` on `path`, as the look-ahead walk from there meets it (the
   * walk ends where the track ends or a route comes round again, and enters
   * no route that begins the whole reach away).
   */
  nearest(path: RouteHandle, s: number, accept: (value: T) => boolean): Nearest<T> | undefined {
    for (const mark of this.marksAhead(path)) {
      const distance = mark.at - s;
      if (distance < 0) continue;
      if (distance > this.reach) break;
      if (mark.routeStart > 0 && mark.routeStart - s >= this.reach) continue;
      if (accept(mark.value)) return { distance, value: mark.value };
    }
    return undefined;
  }

  private marksAhead(path: RouteHandle): readonly MarkAhead<T>[] {
    const known = this.routes.get(path);
    if (known !== undefined) return known;
    const marks: MarkAhead<T>[] = [];
    // Beyond the starting route every mark lies ahead of any position on it, so
    // only the nearest mark of each value can answer there: a band running on
    // over many routes is kept once, not at both ends of every route.
    const seen = new Set<T>();
    let lasting = true;
    // From the entry, the walk reaches the reach beyond any position on the route.
    lookAhead(path, 0, this.reach + handleLength(path), this.find, (visit) => {
      const piece = this.find(visit.path.elementId);
      if (piece instanceof RefExt && piece.isMoving()) lasting = false;
      const first = visit.path === path;
      const nearest = new Map<T, number>();
      this.marksOn(visit.path, (position, value) => {
        if (first) marks.push({ at: visit.distanceTo(position), routeStart: 0, value });
        else if (!seen.has(value)) nearest.set(value, Math.min(position, nearest.get(value) ?? Infinity));
      });
      for (const [value, position] of nearest) {
        seen.add(value);
        marks.push({ at: visit.distanceTo(position), routeStart: visit.covered, value });
      }
      return undefined;
    });
    // Stable: marks at the same distance keep the order the walk met them in.
    marks.sort((a, b) => a.at - b.at);
    if (lasting) this.routes.set(path, marks);
    return marks;
  }
}
