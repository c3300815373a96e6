// Auto-pan of the 2-D view while elements or a selection rectangle are
// dragged: a pointer outside the canvas pans the view by its overshoot per
// axis (at most 50 pixels) at once and again every "panningTimeout" seconds
// until it is back inside or the drag ends.
import { Vec2 } from "../../platform/core/vec2";
import type { EditorClock, TimerHandle } from "../core/editor_clock";

export const MAX_OVERSHOOT = 50;

/** How far a point lies outside the canvas per axis, clamped to 50 pixels (0 inside). */
export function overshoot(point: Vec2, width: number, height: number): Vec2 {
  const axis = (v: number, size: number) => Math.max(-MAX_OVERSHOOT, Math.min(MAX_OVERSHOOT, v < 0 ? v : v > size ? v - size : 0));
  return new Vec2(axis(point.x, width), axis(point.y, height));
}

export class AutoPan {
  private timer: TimerHandle | undefined;
  private current = new Vec2();

  constructor(
    private readonly clock: EditorClock,
    /** Seconds between steps. */
    private readonly interval: () => number,
    /** Pans the view by a screen delta (device pixels) and moves the drag along. */
    private readonly pan: (delta: Vec2) => void,
  ) {}

  /** The pointer moved during a drag. */
  update(point: Vec2, width: number, height: number): void {
    this.current = overshoot(point, width, height);
    if (this.current.x === 0 && this.current.y === 0) {
      this.stop();
      return;
    }
    if (this.timer !== undefined) return;
    this.step();
  }

  private step(): void {
    this.pan(this.current);
    this.timer = this.clock.setTimeout(() => {
      this.timer = undefined;
      if (this.current.x !== 0 || this.current.y !== 0) this.step();
    }, this.interval() * 1000);
  }

  stop(): void {
    if (this.timer !== undefined) this.clock.clearTimeout(this.timer);
    this.timer = undefined;
    this.current = new Vec2();
  }

  get running(): boolean {
    return this.timer !== undefined;
  }
}
