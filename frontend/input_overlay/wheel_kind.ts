// Whether a wheel event came from a trackpad: a pinch (Ctrl held), a
// fractional delta, or both deltas small; and what it shows.

export interface WheelLike {
  deltaX: number;
  deltaY: number;
  ctrlKey: boolean;
}

const SMALL_DELTA = 50;

export function isTrackpad(event: WheelLike): boolean {
  if (event.ctrlKey) return true;
  if (!Number.isInteger(event.deltaX) || !Number.isInteger(event.deltaY)) return true;
  return Math.abs(event.deltaX) < SMALL_DELTA && Math.abs(event.deltaY) < SMALL_DELTA;
}

/** The trackpad's symbol: pinch out, pinch in, or the scroll direction. */
export function trackpadSymbol(event: WheelLike): { symbol: string; pinch: boolean } {
  if (event.ctrlKey) return { symbol: event.deltaY < 0 ? "⊕" : "⊙", pinch: true };
  return { symbol: event.deltaY < 0 ? "↑" : "↓", pinch: false };
}
