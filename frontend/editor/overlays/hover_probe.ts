// `HoverProbe`: the pointer ray resolved to a world point (the nearest hit,
// else the work plane) at most once per 50 ms with the last ray winning,
// reported only when the point changed; leaving the canvas reports none.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec3 } from "../../platform/core/vec3";
import type { EditorClock, TimerHandle } from "../core/editor_clock";

export const HOVER_INTERVAL_MS = 50;

export class HoverProbe {
  private pending: Ray | undefined;
  private timer: TimerHandle | undefined;
  private last: Vec3 | undefined;
  private reported = false;
  private stopped = false;

  constructor(
    private readonly clock: EditorClock,
    private readonly resolve: (ray: Ray) => Vec3 | undefined,
    private readonly report: (point: Vec3 | undefined) => void,
  ) {}

  /** A new pointer ray; none = the pointer left the canvas. */
  probe(ray: Ray | undefined): void {
    if (this.stopped) return;
    if (ray === undefined) {
      this.pending = undefined;
      if (this.timer !== undefined) this.clock.clearTimeout(this.timer);
      this.timer = undefined;
      if (this.last !== undefined || !this.reported) this.deliver(undefined);
      return;
    }
    this.pending = ray;
    if (this.timer !== undefined) return;
    this.timer = this.clock.setTimeout(() => {
      this.timer = undefined;
      const next = this.pending;
      this.pending = undefined;
      if (next !== undefined && !this.stopped) this.deliver(this.resolve(next));
    }, HOVER_INTERVAL_MS);
  }

  private deliver(point: Vec3 | undefined): void {
    const same = point === undefined ? this.last === undefined : this.last !== undefined && point.equals(this.last);
    if (same && this.reported) return;
    this.last = point;
    this.reported = true;
    this.report(point);
  }

  stop(): void {
    this.stopped = true;
    if (this.timer !== undefined) this.clock.clearTimeout(this.timer);
    this.timer = undefined;
  }
}
