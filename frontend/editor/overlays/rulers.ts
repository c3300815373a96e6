// The rulers of the 2-D view: the horizontal one above the plan and the
// vertical one at its left, with grid ticks, labels, guideline markers, and the
// pointer rules that create, move, remove and open guidelines or pan the view.
import type { Rgba } from "../../document/syntax/attribute_texts";
import { cssColor } from "../clipboard/drawing_target";
import type { GuidelineLine } from "../snapping/snap_environment";

export type RulerOrientation = "horizontal" | "vertical";

export const RULER_THICKNESS = 20;
export const MIN_RULER_LENGTH = 99;
export const MARKER_HALF_WIDTH = 3;
export const MARKER_HIT = 6;
export const DOUBLE_PRESS_MS = 2000;
export const DOUBLE_PRESS_PIXELS = 5;
export const DRAG_PIXELS = 5;
export const ACROSS_COSINE = 0.8;
const LABEL_FONT = 15;
const LABEL_GROWTH = 1.3;

/** The view along one ruler: the model coordinate at the ruler's start and pixels per unit. */
export interface RulerView {
  /** Model coordinate at pixel 0 of the ruler. */
  origin: number;
  pixelsPerUnit: number;
  length: number;
}

export function toModel(view: RulerView, pixel: number): number {
  return view.origin + pixel / view.pixelsPerUnit;
}

export function toPixel(view: RulerView, value: number): number {
  return (value - view.origin) * view.pixelsPerUnit;
}

/** The multiples of the step that lie on the ruler, as model values. */
export function tickValues(view: RulerView, step: number): number[] {
  if (step <= 0 || view.pixelsPerUnit <= 0) return [];
  const out: number[] = [];
  const end = toModel(view, view.length);
  for (let v = Math.ceil(view.origin / step) * step; v <= end && out.length < 5000; v += step) out.push(v);
  return out;
}

/** The smallest power of ten, at least 10, whose on-screen width exceeds 1.3 times the wider of two label widths. */
export function labelStep(pixelsPerUnit: number, firstLabelWidth: number, lastLabelWidth: number): number {
  const needed = LABEL_GROWTH * Math.max(firstLabelWidth, lastLabelWidth);
  let step = 10;
  while (step * pixelsPerUnit <= needed && step < 1e12) step *= 10;
  return step;
}

/** The guidelines a ruler shows: the horizontal ruler those that run along y, the vertical one those along x. */
export function shownGuidelines(orientation: RulerOrientation, guidelines: readonly GuidelineLine[]): number[] {
  return guidelines.flatMap((line, i) => (line.horizontal === (orientation === "vertical") ? [i] : []));
}

/** A guideline on the grid step when grid snapping is on. */
export function snappedOffset(value: number, step: number, snap: boolean): number {
  return snap && step > 0 ? Math.round(value / step) * step : value;
}

/** What the ruler's pointer rules ask of the editor. */
export interface RulerActions {
  /** Adds a guideline (red, perpendicular to the ruler) and answers its index. */
  create(horizontal: boolean, offset: number): number | undefined;
  moveDragged(index: number, offset: number): void;
  commit(index: number, offset: number | undefined, color: Rgba | undefined): void;
  removeCreated(index: number): void;
  panAlong(deltaPixels: number): void;
  openPopup(index: number, along: number, across: number): void;
  editingAllowed(): boolean;
  snapStep(): number;
  snapToGrid(): boolean;
}

type RulerDrag =
  | { kind: "pending"; startAlong: number; startAcross: number; marker: number | undefined }
  | { kind: "guideline"; index: number; created: boolean }
  | { kind: "pan"; lastAlong: number };

/** The pointer rules of one ruler, in ruler pixels: along it, and across it (0 to its thickness on the ruler, more on the plan side). */
export class RulerInput {
  private lastPress: { time: number; along: number } | undefined;
  private drag: RulerDrag | undefined;

  constructor(
    readonly orientation: RulerOrientation,
    private readonly actions: RulerActions,
  ) {}

  /** The guideline orientation a drag from this ruler creates. */
  private get createsHorizontal(): boolean {
    return this.orientation === "vertical";
  }

  markerAt(view: RulerView, guidelines: readonly GuidelineLine[], along: number, across: number): number | undefined {
    if (across < RULER_THICKNESS / 2) return undefined;
    for (const index of shownGuidelines(this.orientation, guidelines)) {
      if (Math.abs(toPixel(view, guidelines[index]!.offset) - along) <= MARKER_HIT) return index;
    }
    return undefined;
  }

  cursor(view: RulerView, guidelines: readonly GuidelineLine[], along: number, across: number): string {
    if (this.markerAt(view, guidelines, along, across) === undefined) return "pointer";
    return this.orientation === "horizontal" ? "ew-resize" : "ns-resize";
  }

  private offsetAt(view: RulerView, along: number): number {
    return snappedOffset(toModel(view, along), this.actions.snapStep(), this.actions.snapToGrid());
  }

  press(view: RulerView, guidelines: readonly GuidelineLine[], along: number, across: number, time: number): void {
    const marker = this.markerAt(view, guidelines, along, across);
    const last = this.lastPress;
    this.lastPress = { time, along };
    if (marker === undefined && last !== undefined && time - last.time <= DOUBLE_PRESS_MS && Math.abs(along - last.along) <= DOUBLE_PRESS_PIXELS && this.actions.editingAllowed()) {
      const index = this.actions.create(this.createsHorizontal, this.offsetAt(view, along));
      this.lastPress = undefined;
      if (index !== undefined) this.drag = { kind: "guideline", index, created: true };
      return;
    }
    this.drag = { kind: "pending", startAlong: along, startAcross: across, marker };
  }

  move(view: RulerView, along: number, across: number): void {
    const drag = this.drag;
    if (drag === undefined) return;
    if (drag.kind === "pending") {
      const da = along - drag.startAlong;
      const dc = across - drag.startAcross;
      const length = Math.hypot(da, dc);
      if (length < DRAG_PIXELS) return;
      if (drag.marker !== undefined) {
        this.drag = { kind: "guideline", index: drag.marker, created: false };
      } else if (Math.abs(dc) / length > ACROSS_COSINE && this.actions.editingAllowed()) {
        const index = this.actions.create(this.createsHorizontal, this.offsetAt(view, along));
        this.drag = index === undefined ? undefined : { kind: "guideline", index, created: true };
        return;
      } else {
        this.drag = { kind: "pan", lastAlong: drag.startAlong };
      }
    }
    const current = this.drag;
    if (current?.kind === "guideline") this.actions.moveDragged(current.index, this.offsetAt(view, along));
    else if (current?.kind === "pan") {
      this.actions.panAlong(along - current.lastAlong);
      current.lastAlong = along;
    }
  }

  release(view: RulerView, along: number, across: number): void {
    const drag = this.drag;
    this.drag = undefined;
    if (drag === undefined) return;
    if (drag.kind === "pending") {
      if (drag.marker !== undefined) this.actions.openPopup(drag.marker, along, across);
      return;
    }
    if (drag.kind !== "guideline") return;
    const onRuler = across >= 0 && across <= RULER_THICKNESS;
    if (drag.created && onRuler) this.actions.removeCreated(drag.index);
    else this.actions.commit(drag.index, this.offsetAt(view, along), undefined);
  }
}

/** What ruler drawing needs of a 2-D canvas context. */
type RulerContext = Pick<CanvasRenderingContext2D, "fillStyle" | "strokeStyle" | "font" | "textAlign" | "lineWidth" | "fillRect" | "beginPath" | "moveTo" | "lineTo" | "stroke" | "fillText" | "measureText" | "save" | "restore" | "translate" | "rotate" | "clearRect">;

export interface RulerPaint {
  view: RulerView;
  gridStep: number;
  guidelines: readonly GuidelineLine[];
  guidelineColors: readonly Rgba[];
  background: string;
  foreground: string;
  deviceScale: number;
}

/** Ticks from 3/4 of the width to the edge, labels at the label step, and the guideline markers; nothing below 99 pixels. */
export function paintRuler(context: RulerContext, orientation: RulerOrientation, paint: RulerPaint): void {
  const { view } = paint;
  const thickness = RULER_THICKNESS * paint.deviceScale;
  const horizontal = orientation === "horizontal";
  const width = horizontal ? view.length : thickness;
  const height = horizontal ? thickness : view.length;
  context.clearRect(0, 0, width, height);
  if (view.length < MIN_RULER_LENGTH) return;
  context.fillStyle = paint.background;
  context.fillRect(0, 0, width, height);
  context.strokeStyle = paint.foreground;
  context.fillStyle = paint.foreground;
  context.lineWidth = 1;
  context.beginPath();
  /** The vertical ruler's pixels run from its bottom up, the canvas from its top down. */
  const place = (value: number) => (horizontal ? toPixel(view, value) : view.length - toPixel(view, value));
  for (const value of tickValues(view, paint.gridStep)) {
    const p = place(value);
    if (horizontal) {
      context.moveTo(p, thickness * 0.75);
      context.lineTo(p, thickness);
    } else {
      context.moveTo(thickness * 0.75, p);
      context.lineTo(thickness, p);
    }
  }
  context.stroke();
  context.font = `${LABEL_FONT * paint.deviceScale}px Arial`;
  context.textAlign = "center";
  const text = (value: number) => String(Math.round(value));
  const first = context.measureText(text(toModel(view, 0))).width;
  const last = context.measureText(text(toModel(view, view.length))).width;
  for (const value of tickValues(view, labelStep(view.pixelsPerUnit, first, last))) {
    const p = place(value);
    if (horizontal) context.fillText(text(value), p, thickness - 8 * paint.deviceScale);
    else {
      context.save();
      context.translate(13 * paint.deviceScale, p);
      context.rotate(-Math.PI / 2);
      context.fillText(text(value), 0, 0);
      context.restore();
    }
  }
  for (const index of shownGuidelines(orientation, paint.guidelines)) {
    const p = place(paint.guidelines[index]!.offset);
    context.fillStyle = cssColor(paint.guidelineColors[index] ?? { r: 1, g: 0, b: 0, a: 1 });
    const w = 2 * MARKER_HALF_WIDTH + 1;
    if (horizontal) context.fillRect(p - MARKER_HALF_WIDTH, thickness / 2, w, thickness / 2);
    else context.fillRect(thickness / 2, p - MARKER_HALF_WIDTH, thickness / 2, w);
  }
}
