// `PlanScrollbars`: the scroll bars of the 2-D view. The range is the plan's
// bounds (the visible rectangle when the plan is empty) joined with the
// visible rectangle; the thumb shows the visible share (never shorter than 24
// pixels), dragging it moves the view centre, pressing the track pages by one
// visible length. The vertical bar runs with up as up.
import { tr } from "../../platform/i18n/page_translator";
import type { Box3 } from "../../platform/core/box";

export const MIN_THUMB = 24;
export const HIDE_TOOLTIP = "Hide the scrollbars. Settings, under “Appearance & Workspace”, brings them back.";

export interface Span {
  min: number;
  max: number;
}

export interface Thumb {
  start: number;
  length: number;
}

export function joined(a: Span, b: Span): Span {
  return { min: Math.min(a.min, b.min), max: Math.max(a.max, b.max) };
}

/** The thumb on a track of `track` pixels. */
export function thumbOf(range: Span, visible: Span, track: number): Thumb {
  const span = range.max - range.min;
  if (span <= 0 || track <= 0) return { start: 0, length: track };
  const length = Math.min(track, Math.max(MIN_THUMB, ((visible.max - visible.min) / span) * track));
  const free = track - length;
  const movable = span - (visible.max - visible.min);
  const start = movable <= 0 ? 0 : ((visible.min - range.min) / movable) * free;
  return { start: Math.min(free, Math.max(0, start)), length };
}

/** The centre change of a thumb moved by `pixels`. */
export function thumbDragDelta(range: Span, visible: Span, track: number, pixels: number): number {
  const thumb = thumbOf(range, visible, track);
  const free = track - thumb.length;
  const movable = range.max - range.min - (visible.max - visible.min);
  return free <= 0 || movable <= 0 ? 0 : (pixels / free) * movable;
}

/** The centre change of a press on the track at `pixel`: one visible length towards it, staying inside the range. */
export function pageDelta(range: Span, visible: Span, track: number, pixel: number): number {
  const thumb = thumbOf(range, visible, track);
  const size = visible.max - visible.min;
  if (pixel >= thumb.start && pixel <= thumb.start + thumb.length) return 0;
  if (pixel < thumb.start) return Math.max(range.min - visible.min, -size);
  return Math.min(range.max - visible.max, size);
}

export interface ScrollbarsHost {
  /** Moves the view centre by a model delta. */
  moveCenter(dx: number, dy: number): void;
  /** The "×" button: the scroll bars are turned off. */
  close(): void;
}

function span(box: Box3, axis: "x" | "y"): Span {
  return { min: box.lower[axis], max: box.upper[axis] };
}

export class PlanScrollbars {
  readonly horizontal: HTMLElement;
  readonly vertical: HTMLElement;
  private readonly hThumb: HTMLElement;
  private readonly vThumb: HTMLElement;
  private range: { x: Span; y: Span } = { x: { min: 0, max: 1 }, y: { min: 0, max: 1 } };
  private visible: { x: Span; y: Span } = { x: { min: 0, max: 1 }, y: { min: 0, max: 1 } };

  constructor(
    container: HTMLElement,
    private readonly host: ScrollbarsHost,
  ) {
    this.horizontal = this.bar("horizontal");
    this.vertical = this.bar("vertical");
    this.hThumb = this.horizontal.firstElementChild as HTMLElement;
    this.vThumb = this.vertical.firstElementChild as HTMLElement;
    const close = document.createElement("button");
    close.type = "button";
    close.className = "scroll-bar-close";
    close.textContent = "×";
    close.title = tr("scrollbars/hide", HIDE_TOOLTIP);
    close.addEventListener("click", () => this.host.close());
    this.horizontal.append(close);
    container.append(this.horizontal, this.vertical);
    this.wire(this.horizontal, this.hThumb, "x");
    this.wire(this.vertical, this.vThumb, "y");
  }

  private bar(orientation: "horizontal" | "vertical"): HTMLElement {
    const bar = document.createElement("div");
    bar.className = `scroll-bar scroll-bar-${orientation}`;
    const thumb = document.createElement("div");
    thumb.className = "scroll-bar-thumb";
    bar.append(thumb);
    return bar;
  }

  /** Pixels along the track (the vertical one measured upwards). */
  private along(bar: HTMLElement, axis: "x" | "y", event: PointerEvent): number {
    const rect = bar.getBoundingClientRect();
    return axis === "x" ? event.clientX - rect.left : rect.bottom - event.clientY;
  }

  private track(bar: HTMLElement, axis: "x" | "y"): number {
    return axis === "x" ? bar.clientWidth : bar.clientHeight;
  }

  private wire(bar: HTMLElement, thumb: HTMLElement, axis: "x" | "y"): void {
    let last: number | undefined;
    thumb.addEventListener("pointerdown", (event) => {
      event.stopPropagation();
      last = this.along(bar, axis, event);
      thumb.setPointerCapture?.(event.pointerId);
    });
    thumb.addEventListener("pointermove", (event) => {
      if (last === undefined) return;
      const now = this.along(bar, axis, event);
      const delta = thumbDragDelta(this.range[axis], this.visible[axis], this.track(bar, axis), now - last);
      last = now;
      if (delta !== 0) this.host.moveCenter(axis === "x" ? delta : 0, axis === "y" ? delta : 0);
    });
    thumb.addEventListener("pointerup", () => (last = undefined));
    bar.addEventListener("pointerdown", (event) => {
      if (event.target !== bar) return;
      const delta = pageDelta(this.range[axis], this.visible[axis], this.track(bar, axis), this.along(bar, axis, event));
      if (delta !== 0) this.host.moveCenter(axis === "x" ? delta : 0, axis === "y" ? delta : 0);
    });
  }

  /** The plan's bounds and the visible rectangle. */
  update(plan: Box3, visible: Box3): void {
    const planBox = plan.isEmpty() ? visible : plan;
    this.range = { x: joined(span(planBox, "x"), span(visible, "x")), y: joined(span(planBox, "y"), span(visible, "y")) };
    this.visible = { x: span(visible, "x"), y: span(visible, "y") };
    const h = thumbOf(this.range.x, this.visible.x, this.track(this.horizontal, "x"));
    const v = thumbOf(this.range.y, this.visible.y, this.track(this.vertical, "y"));
    Object.assign(this.hThumb.style, { left: `${h.start}px`, width: `${h.length}px` });
    Object.assign(this.vThumb.style, { bottom: `${v.start}px`, height: `${v.length}px` });
  }

  show(visible: boolean): void {
    this.horizontal.style.display = visible ? "" : "none";
    this.vertical.style.display = visible ? "" : "none";
  }

  destroy(): void {
    this.horizontal.remove();
    this.vertical.remove();
  }
}
