// `PointerCanvas`: the one way the page's canvases receive pointer input.
// It normalises mouse, pen and touch (canvas points in device pixels, y up
// from the bottom by default), keeps pointer capture, turns two fingers into
// pinch and pan gestures evaluated once per animation frame, and turns the
// wheel into zoom or pan gestures.
import { Vec2 } from "../../platform/core/vec2";

export interface PointerDetails {
  event: Event;
  client: Vec2;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/** Answers true to stop the handlers after it. */
export type PointerHandler = (positions: Vec2[], button: number, details: PointerDetails, touch: boolean) => boolean | void;
export type GestureHandler = (scale: number | undefined, zoom: number | undefined, center: Vec2, pan: Vec2, rotation: number, touch: boolean, ctrl: boolean) => boolean | void;
export type ResizeHandler = (width: number, height: number) => boolean | void;

export interface PointerCanvasOptions {
  /** The device pixel ratio, or 1 when high-DPI is off. */
  deviceScale?: () => number;
  fixedSize?: { width: number; height: number };
  flipY?: boolean;
  capture?: boolean;
  wheel?: boolean;
  wheelZooms?: boolean;
  /** Runs a callback on the next animation frame. */
  requestFrame?: (callback: () => void) => void;
}

/** Pixels the distance between two fingers must change before a pinch zooms. */
export const PINCH_START_PIXELS = 12;
export const LINE_PIXELS = 40;
export const PAGE_PIXELS = 800;
const PAN_FACTOR = 5;

interface Tracked {
  position: Vec2;
  button: number;
  type: string;
  captured: boolean;
}

interface Gesture {
  start: [Vec2, Vec2];
  previous: [Vec2, Vec2];
  lastDistance: number;
  zooming: boolean;
  moved: Set<number>;
  evaluations: number;
  scheduled: boolean;
}

export function wheelUnit(deltaMode: number): number {
  return deltaMode === 1 ? LINE_PIXELS : deltaMode === 2 ? PAGE_PIXELS : 1;
}

export class PointerCanvas {
  readonly container: HTMLElement;
  canvas: HTMLCanvasElement;
  overlay: HTMLCanvasElement | undefined;
  flipY: boolean;
  capture: boolean;
  wheel: boolean;
  wheelZooms: boolean;
  private readonly deviceScale: () => number;
  private readonly fixedSize: { width: number; height: number } | undefined;
  private readonly requestFrame: (callback: () => void) => void;
  readonly pressHandlers: PointerHandler[] = [];
  readonly moveHandlers: PointerHandler[] = [];
  readonly releaseHandlers: PointerHandler[] = [];
  readonly gestureHandlers: GestureHandler[] = [];
  readonly resizeHandlers: ResizeHandler[] = [];
  private readonly active = new Map<number, Tracked>();
  private gesture: Gesture | undefined;
  private readonly removers: (() => void)[] = [];
  /** The size `resize` took last, in device pixels. */
  private taken: { width: number; height: number } | undefined;

  constructor(container: HTMLElement, options: PointerCanvasOptions = {}) {
    this.container = container;
    this.flipY = options.flipY ?? true;
    this.capture = options.capture ?? false;
    this.wheel = options.wheel ?? true;
    this.wheelZooms = options.wheelZooms ?? false;
    this.deviceScale = options.deviceScale ?? (() => (typeof window !== "undefined" ? window.devicePixelRatio || 1 : 1));
    this.fixedSize = options.fixedSize;
    this.requestFrame = options.requestFrame ?? ((callback) => (typeof requestAnimationFrame === "function" ? requestAnimationFrame(() => callback()) : setTimeout(callback, 16)));
    this.canvas = this.makeCanvas();
    container.append(this.canvas);
    this.listen(this.canvas);
  }

  private makeCanvas(): HTMLCanvasElement {
    const canvas = document.createElement("canvas");
    Object.assign(canvas.style, { position: "absolute", left: "0", top: "0", width: "100%", height: "100%", touchAction: "none", userSelect: "none" });
    canvas.style.setProperty("-webkit-touch-callout", "none");
    canvas.style.setProperty("-webkit-user-select", "none");
    return canvas;
  }

  private listen(canvas: HTMLCanvasElement): void {
    const on = <K extends keyof HTMLElementEventMap>(type: K, handler: (event: HTMLElementEventMap[K]) => void) => {
      canvas.addEventListener(type, handler as EventListener, { passive: false });
      this.removers.push(() => canvas.removeEventListener(type, handler as EventListener));
    };
    on("pointerdown", (e) => this.onDown(e));
    on("pointermove", (e) => this.onMove(e));
    on("pointerup", (e) => this.onUp(e));
    on("pointercancel", (e) => this.onUp(e));
    on("lostpointercapture", (e) => this.forget(e.pointerId));
    on("wheel", (e) => this.onWheel(e));
    on("contextmenu", (e) => e.preventDefault());
    on("auxclick", (e) => e.preventDefault());
  }

  /** The canvas point of a client point: device pixels, y up when flipped. */
  canvasPoint(clientX: number, clientY: number): Vec2 {
    const rect = this.canvas.getBoundingClientRect();
    const scale = this.deviceScale();
    const x = (clientX - rect.left) * scale;
    const y = (clientY - rect.top) * scale;
    return new Vec2(x, this.flipY ? this.canvas.height - y : y);
  }

  private details(event: PointerEvent | WheelEvent): PointerDetails {
    return { event, client: new Vec2(event.clientX, event.clientY), ctrlKey: event.ctrlKey, shiftKey: event.shiftKey, altKey: event.altKey, metaKey: event.metaKey };
  }

  private positions(): Vec2[] {
    return [...this.active.values()].map((t) => t.position);
  }

  private buttonOf(event: PointerEvent, tracked?: Tracked): number {
    if (event.pointerType === "touch") return Math.max(0, this.active.size - 1);
    return tracked?.button ?? event.button;
  }

  private run(handlers: PointerHandler[], positions: Vec2[], button: number, details: PointerDetails, touch: boolean): void {
    for (const handler of handlers) if (handler(positions, button, details, touch) === true) break;
  }

  private onDown(event: PointerEvent): void {
    event.preventDefault();
    if (this.active.size >= 2 && !this.active.has(event.pointerId)) return;
    const tracked: Tracked = { position: this.canvasPoint(event.clientX, event.clientY), button: event.button, type: event.pointerType, captured: false };
    if (this.capture) {
      try {
        this.canvas.setPointerCapture(event.pointerId);
        tracked.captured = true;
      } catch {
        tracked.captured = false;
      }
      if (event.pointerType !== "mouse") document.body.classList.add("no-hover");
    }
    this.active.set(event.pointerId, tracked);
    if (this.active.size === 2) this.startGesture();
    else this.gesture = undefined;
    const touch = event.pointerType === "touch";
    this.run(this.pressHandlers, this.positions(), this.buttonOf(event), this.details(event), touch);
  }

  private onMove(event: PointerEvent): void {
    const tracked = this.active.get(event.pointerId);
    if (tracked === undefined && this.active.size > 0) return;
    const position = this.canvasPoint(event.clientX, event.clientY);
    if (tracked !== undefined) tracked.position = position;
    const touch = event.pointerType === "touch";
    if (this.active.size === 2 && this.gesture !== undefined) {
      this.gesture.moved.add(event.pointerId);
      this.scheduleGesture(touch, event.ctrlKey);
      return;
    }
    this.run(this.moveHandlers, tracked === undefined ? [position] : this.positions(), this.buttonOf(event, tracked), this.details(event), touch);
  }

  private onUp(event: PointerEvent): void {
    const tracked = this.active.get(event.pointerId);
    if (tracked === undefined) return;
    if (tracked.captured) {
      try {
        this.canvas.releasePointerCapture(event.pointerId);
      } catch {
        // The capture is already gone.
      }
    }
    this.forget(event.pointerId);
    const touch = event.pointerType === "touch";
    this.run(this.releaseHandlers, [tracked.position], touch ? 0 : tracked.button, this.details(event), touch);
  }

  private forget(id: number): void {
    this.active.delete(id);
    if (this.active.size < 2) this.gesture = undefined;
    if (![...this.active.values()].some((t) => t.captured)) document.body.classList.remove("no-hover");
  }

  private pair(): [Vec2, Vec2] {
    const [a, b] = this.positions();
    return [a!, b!];
  }

  private startGesture(): void {
    const pair = this.pair();
    this.gesture = { start: pair, previous: pair, lastDistance: pair[0].distance(pair[1]), zooming: false, moved: new Set(), evaluations: 0, scheduled: false };
  }

  private scheduleGesture(touch: boolean, ctrl: boolean): void {
    const gesture = this.gesture;
    if (gesture === undefined || gesture.scheduled) return;
    gesture.scheduled = true;
    this.requestFrame(() => {
      gesture.scheduled = false;
      if (this.gesture === gesture && this.active.size === 2) this.evaluateGesture(touch, ctrl);
    });
  }

  /** One evaluation of a two-finger gesture. */
  evaluateGesture(touch: boolean, ctrl: boolean): void {
    const gesture = this.gesture;
    if (gesture === undefined) return;
    gesture.evaluations++;
    const p = this.pair();
    const q = gesture.previous;
    if (gesture.moved.size < 2 && gesture.evaluations % 2 === 1) return;
    gesture.moved.clear();
    const center = p[0].lerp(p[1], 0.5);
    const previousCenter = q[0].lerp(q[1], 0.5);
    const distance = p[0].distance(p[1]);
    const startDistance = gesture.start[0].distance(gesture.start[1]);
    if (!gesture.zooming && Math.abs(distance - startDistance) > PINCH_START_PIXELS) gesture.zooming = true;
    const scale = gesture.zooming && gesture.lastDistance > 0 ? distance / gesture.lastDistance : 1;
    const before = q[1].sub(q[0]);
    const after = p[1].sub(p[0]);
    const rotation = Math.atan2(before.cross(after), before.dot(after));
    gesture.previous = p;
    gesture.lastDistance = distance;
    for (const handler of this.gestureHandlers) if (handler(scale, undefined, center, center.sub(previousCenter), rotation, touch, ctrl) === true) break;
  }

  private onWheel(event: WheelEvent): void {
    if (!this.wheel) return;
    event.preventDefault();
    const unit = wheelUnit(event.deltaMode);
    const center = this.canvasPoint(event.clientX, event.clientY);
    const scale = this.deviceScale();
    for (const handler of this.gestureHandlers) {
      const stop =
        event.ctrlKey || this.wheelZooms
          ? handler(undefined, event.deltaY * unit, center, new Vec2(), 0, false, event.ctrlKey)
          : handler(undefined, undefined, center, new Vec2((-PAN_FACTOR * event.deltaX * unit) / scale, ((this.flipY ? PAN_FACTOR : -PAN_FACTOR) * event.deltaY * unit) / scale), 0, false, event.ctrlKey);
      if (stop === true) break;
    }
  }

  /**
   * Takes the container's size (or the fixed size) in device pixels; answers
   * whether it changed since the size taken last. The canvas itself is no
   * measure of that: a viewer drawing into it may have given it the new size
   * already, and the handlers must still hear of it.
   */
  resize(notify = true): boolean {
    const scale = this.deviceScale();
    const width = Math.round(this.fixedSize?.width ?? this.container.clientWidth * scale);
    const height = Math.round(this.fixedSize?.height ?? this.container.clientHeight * scale);
    if (width === this.taken?.width && height === this.taken.height) return false;
    this.taken = { width, height };
    for (const canvas of [this.canvas, this.overlay]) {
      if (canvas === undefined) continue;
      // Setting a canvas's size clears it, even to the size it has.
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
    }
    if (notify) for (const handler of this.resizeHandlers) if (handler(width, height) === true) break;
    return true;
  }

  addOverlay(): HTMLCanvasElement {
    if (this.overlay === undefined) {
      this.overlay = this.makeCanvas();
      this.overlay.style.pointerEvents = "none";
      this.overlay.width = this.canvas.width;
      this.overlay.height = this.canvas.height;
      this.container.append(this.overlay);
    }
    return this.overlay;
  }

  removeOverlay(): void {
    this.overlay?.remove();
    this.overlay = undefined;
  }

  /** A new canvas in place of the old one; the pointer state starts afresh. */
  replaceCanvas(canvas: HTMLCanvasElement): void {
    for (const remove of this.removers.splice(0)) remove();
    this.active.clear();
    this.gesture = undefined;
    canvas.width = this.canvas.width;
    canvas.height = this.canvas.height;
    this.canvas.replaceWith(canvas);
    this.canvas = canvas;
    this.listen(canvas);
  }

  setCursor(cursor: string): void {
    if (this.canvas.style.cursor !== cursor) this.canvas.style.cursor = cursor;
  }

  get activePointers(): number {
    return this.active.size;
  }

  destroy(): void {
    for (const remove of this.removers.splice(0)) remove();
    this.active.clear();
    this.removeOverlay();
    this.canvas.remove();
  }
}
