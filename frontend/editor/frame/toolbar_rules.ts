// The rules of the frame's panels: the left toolbar's three states and the
// handle that steps through them, and what the window width allows of the
// stored panel states.

/** 0 hidden, 1 small (drawing toolbar only), 2 big (drawing toolbar and left tools). */
export type LeftToolbarState = 0 | 1 | 2;

/** A stored value outside 0..2 reads as 2. */
export function readLeftToolbarState(value: number): LeftToolbarState {
  return value === 0 || value === 1 || value === 2 ? value : 2;
}

/**
 * The left handle's cycle: big → small → hidden → small → big → …; the
 * direction turns at big and at hidden.
 */
export class LeftToolbarCycle {
  private goingDown: boolean;

  constructor(public state: LeftToolbarState) {
    this.goingDown = state !== 0;
  }

  /** The state after the next press. */
  next(): LeftToolbarState {
    if (this.state === 2) return 1;
    if (this.state === 0) return 1;
    return this.goingDown ? 0 : 2;
  }

  step(): LeftToolbarState {
    const next = this.next();
    if (next === 0) this.goingDown = false;
    if (next === 2) this.goingDown = true;
    this.state = next;
    return next;
  }

  /** The handle's hint: it names the next step. */
  hint(): { key: string; text: string } {
    if (this.state === 2) return { key: "frame/collapse-small-toolbar", text: "Collapse to small toolbar" };
    if (this.state === 0) return { key: "frame/show-small-toolbar", text: "Show small toolbar" };
    return this.goingDown ? { key: "frame/hide-toolbar", text: "Hide toolbar" } : { key: "frame/show-big-toolbar", text: "Show big toolbar" };
  }
}

export interface PanelStates {
  left: LeftToolbarState;
  rightVisible: boolean;
}

/**
 * What the window width allows of the stored states: below 500 px the right
 * panel goes and the left toolbar is hidden below 350 px, else at most small;
 * below 900 px the right panel goes; from 900 px on both are as stored.
 */
export function panelsForWidth(width: number, stored: PanelStates): PanelStates {
  if (width < 500) return { left: width < 350 ? 0 : (Math.min(stored.left, 1) as LeftToolbarState), rightVisible: false };
  if (width < 900) return { left: stored.left, rightVisible: false };
  return { ...stored };
}
