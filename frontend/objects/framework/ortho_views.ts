// Three orthographic views of an element in its own frame (millimetres):
// side (x against z), front (y against z) and top (x against y), each a
// canvas in a 2 x 2 grid with a labelled grid (steps of 1, 2 or 5 times a
// power of ten, at least 48 device pixels apart, the zero line stronger),
// its caption, the lines its source gives and the element's handles as
// markers (diamond, square or round, radius 5 device pixels; the one under
// the pointer or being dragged in the selection colour). Dragging a marker
// moves its handle in the view's plane; a click hands the point to the
// source (a station picked near its line); dragging empty space pans and the
// wheel zooms by 1.15 a step about the pointer. Opening frames the three on
// their common bounds with a 12 % margin.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";

export type OrthoViewName = "side" | "front" | "top";

export const ORTHO_VIEWS: readonly OrthoViewName[] = ["side", "front", "top"];

export interface OrthoLine {
  points: readonly Vec2[];
  closed: boolean;
  /** Drawn stronger (the selected station). */
  strong?: boolean;
  /** Line width in device pixels at scale 1 (default 2 strong, else 1) and opacity (default 1). */
  width?: number;
  alpha?: number;
}

export type MarkerShape = "diamond" | "square" | "round";

export interface OrthoMarker {
  at: Vec3;
  shape: MarkerShape;
}

/** What the views show and how their input goes back to the element. */
export interface OrthoSource {
  lines(view: OrthoViewName): OrthoLine[];
  markers(): OrthoMarker[];
  /** A marker drag begins, moves the handle to the point (element frame) and ends (one undo step). */
  beginDrag(marker: number): void;
  drag(marker: number, to: Vec3): void;
  endDrag(): void;
  /** A click in a view at a point of its plane, with the tolerance in millimetres; true when it picked something. */
  click(view: OrthoViewName, at: Vec2, tolerance: number): boolean;
}

const MARKER_RADIUS = 5;
const MIN_GRID_PIXELS = 48;
const ZOOM_STEP = 1.15;
const MIN_ZOOM = 1e-5;
const MAX_ZOOM = 1e4;
const MARGIN = 0.12;
const CLICK_PIXELS = 5;
const PICK_PIXELS = 12;
const LINE_COLOR = "#3a4250";
const STRONG_COLOR = "#2678ff";
const MARKER_COLOR = "#ff8c1a";
const ACTIVE_MARKER_COLOR = "#2678ff";

/** The two frame axes a view shows, horizontal then vertical. */
function viewAxes(view: OrthoViewName): ["x" | "y", "y" | "z"] {
  return view === "side" ? ["x", "z"] : view === "front" ? ["y", "z"] : ["x", "y"];
}

/** A point of the frame as the view's plane point. */
export function projected(view: OrthoViewName, point: Vec3): Vec2 {
  const [h, v] = viewAxes(view);
  return new Vec2(point[h], point[v]);
}

/** The frame point with the view's two coordinates from the plane point and the third from `depth`. */
export function unprojected(view: OrthoViewName, plane: Vec2, depth: Vec3): Vec3 {
  if (view === "side") return new Vec3(plane.x, depth.y, plane.y);
  if (view === "front") return new Vec3(depth.x, plane.x, plane.y);
  return new Vec3(plane.x, plane.y, depth.z);
}

/** The grid step: 1, 2 or 5 times a power of ten, at least `minimum` long. */
export function gridStep(minimum: number): number {
  if (!(minimum > 0) || !Number.isFinite(minimum)) return 1;
  const power = 10 ** Math.floor(Math.log10(minimum));
  for (const factor of [1, 2, 5, 10]) if (factor * power >= minimum) return factor * power;
  return 10 * power;
}

function viewCaption(view: OrthoViewName): string {
  const unit = "(mm)";
  switch (view) {
    case "side":
      return `${tr("ortho-views/side", "Side")} ${unit}`;
    case "front":
      return `${tr("ortho-views/front", "Front")} ${unit}`;
    default:
      return `${tr("ortho-views/top", "Top")} ${unit}`;
  }
}

interface Camera {
  /** The plane point at the canvas centre. */
  center: Vec2;
  /** Device pixels per millimetre. */
  zoom: number;
}

/** One view: its canvas, camera and pointer handling. */
class OrthoCanvas {
  readonly canvas = element("canvas", "ortho-view");
  camera: Camera = { center: new Vec2(0, 0), zoom: 1 };
  private hovered = -1;
  private dragging: { marker: number; last: Vec2 } | { pan: Vec2; start: Vec2; moved: boolean } | undefined;

  constructor(
    readonly name: OrthoViewName,
    private readonly source: OrthoSource,
    private readonly scale: () => number,
    private readonly changed: () => void,
  ) {
    this.canvas.dataset.view = name;
    this.canvas.addEventListener("pointerdown", (event) => this.down(event));
    this.canvas.addEventListener("pointermove", (event) => this.move(event));
    this.canvas.addEventListener("pointerup", (event) => this.up(event));
    this.canvas.addEventListener("lostpointercapture", () => this.cancel());
    this.canvas.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
  }

  private devicePoint(event: PointerEvent | WheelEvent): Vec2 {
    const box = this.canvas.getBoundingClientRect();
    const s = this.scale();
    return new Vec2((event.clientX - box.left) * s, (event.clientY - box.top) * s);
  }

  toScreen(p: Vec2): Vec2 {
    return new Vec2(this.canvas.width / 2 + (p.x - this.camera.center.x) * this.camera.zoom, this.canvas.height / 2 - (p.y - this.camera.center.y) * this.camera.zoom);
  }

  toPlane(p: Vec2): Vec2 {
    return new Vec2(this.camera.center.x + (p.x - this.canvas.width / 2) / this.camera.zoom, this.camera.center.y - (p.y - this.canvas.height / 2) / this.camera.zoom);
  }

  /** The marker under the device point, -1 for none. */
  private markerAt(point: Vec2): number {
    const reach = (MARKER_RADIUS + 2) * this.scale();
    let best = -1;
    let bestDistance = reach;
    this.source.markers().forEach((marker, index) => {
      const d = this.toScreen(projected(this.name, marker.at)).distance(point);
      if (d <= bestDistance) {
        best = index;
        bestDistance = d;
      }
    });
    return best;
  }

  private down(event: PointerEvent): void {
    if (event.button !== 0) return;
    const point = this.devicePoint(event);
    this.canvas.setPointerCapture?.(event.pointerId);
    const marker = this.markerAt(point);
    if (marker >= 0) {
      this.dragging = { marker, last: point };
      this.source.beginDrag(marker);
    } else {
      this.dragging = { pan: point, start: point, moved: false };
    }
    event.preventDefault();
  }

  private move(event: PointerEvent): void {
    const point = this.devicePoint(event);
    const drag = this.dragging;
    if (drag === undefined) {
      const hovered = this.markerAt(point);
      if (hovered !== this.hovered) {
        this.hovered = hovered;
        this.canvas.style.cursor = hovered >= 0 ? "pointer" : "";
        this.draw();
      }
      return;
    }
    if ("marker" in drag) {
      const marker = this.source.markers()[drag.marker];
      if (marker === undefined) return;
      this.source.drag(drag.marker, unprojected(this.name, this.toPlane(point), marker.at));
      this.changed();
      return;
    }
    if (!drag.moved && drag.start.distance(point) < CLICK_PIXELS * this.scale()) return;
    drag.moved = true;
    const delta = point.sub(drag.pan);
    drag.pan = point;
    this.camera = { ...this.camera, center: this.camera.center.add(new Vec2(-delta.x / this.camera.zoom, delta.y / this.camera.zoom)) };
    this.draw();
  }

  private up(event: PointerEvent): void {
    const drag = this.dragging;
    this.dragging = undefined;
    if (drag === undefined) return;
    if ("marker" in drag) {
      this.source.endDrag();
      this.changed();
      return;
    }
    if (!drag.moved && this.source.click(this.name, this.toPlane(this.devicePoint(event)), (PICK_PIXELS * this.scale()) / this.camera.zoom)) this.changed();
  }

  private cancel(): void {
    const drag = this.dragging;
    this.dragging = undefined;
    if (drag !== undefined && "marker" in drag) {
      this.source.endDrag();
      this.changed();
    }
  }

  private wheel(event: WheelEvent): void {
    event.preventDefault();
    const point = this.devicePoint(event);
    const before = this.toPlane(point);
    const zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, this.camera.zoom * (event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP)));
    this.camera = { ...this.camera, zoom };
    const after = this.toPlane(point);
    this.camera = { ...this.camera, center: this.camera.center.add(before.sub(after)) };
    this.draw();
  }

  /** Sizes the canvas to its box in device pixels. */
  fit(width: number, height: number): void {
    this.canvas.width = Math.max(1, Math.round(width));
    this.canvas.height = Math.max(1, Math.round(height));
  }

  draw(): void {
    const context = this.canvas.getContext("2d");
    if (context === null) return;
    const { width, height } = this.canvas;
    const s = this.scale();
    context.clearRect(0, 0, width, height);
    context.fillStyle = "#f7f8fa";
    context.fillRect(0, 0, width, height);
    this.drawGrid(context, s);
    for (const line of this.source.lines(this.name)) {
      if (line.points.length < 2) continue;
      context.beginPath();
      line.points.forEach((p, i) => {
        const q = this.toScreen(p);
        if (i === 0) context.moveTo(q.x, q.y);
        else context.lineTo(q.x, q.y);
      });
      if (line.closed) context.closePath();
      context.strokeStyle = line.strong === true ? STRONG_COLOR : LINE_COLOR;
      context.lineWidth = (line.width ?? (line.strong === true ? 2 : 1)) * s;
      context.globalAlpha = line.alpha ?? 1;
      context.stroke();
      context.globalAlpha = 1;
    }
    const active = this.dragging !== undefined && "marker" in this.dragging ? this.dragging.marker : this.hovered;
    this.source.markers().forEach((marker, index) => {
      const q = this.toScreen(projected(this.name, marker.at));
      const r = MARKER_RADIUS * s;
      context.beginPath();
      if (marker.shape === "round") context.arc(q.x, q.y, r, 0, 2 * Math.PI);
      else if (marker.shape === "square") context.rect(q.x - r, q.y - r, 2 * r, 2 * r);
      else {
        context.moveTo(q.x, q.y - r);
        context.lineTo(q.x + r, q.y);
        context.lineTo(q.x, q.y + r);
        context.lineTo(q.x - r, q.y);
        context.closePath();
      }
      context.fillStyle = index === active ? ACTIVE_MARKER_COLOR : MARKER_COLOR;
      context.fill();
    });
    // The caption on a plate of the background, above the grid's labels.
    const caption = viewCaption(this.name);
    context.font = `${12 * s}px sans-serif`;
    context.textBaseline = "top";
    context.fillStyle = "#f7f8fa";
    context.fillRect(2 * s, 2 * s, context.measureText(caption).width + 8 * s, 18 * s);
    context.fillStyle = "#20242b";
    context.fillText(caption, 6 * s, 5 * s);
  }

  private drawGrid(context: CanvasRenderingContext2D, s: number): void {
    const step = gridStep((MIN_GRID_PIXELS * s) / this.camera.zoom);
    const low = this.toPlane(new Vec2(0, this.canvas.height));
    const high = this.toPlane(new Vec2(this.canvas.width, 0));
    context.font = `${10 * s}px sans-serif`;
    context.fillStyle = "#6b7380";
    context.textBaseline = "bottom";
    for (let i = Math.ceil(low.x / step); i * step <= high.x; i++) {
      const x = this.toScreen(new Vec2(i * step, 0)).x;
      context.strokeStyle = i === 0 ? "#9aa3b0" : "#dde1e7";
      context.lineWidth = (i === 0 ? 1.5 : 1) * s;
      context.beginPath();
      context.moveTo(x, 0);
      context.lineTo(x, this.canvas.height);
      context.stroke();
      context.fillText(String(i * step), x + 2 * s, this.canvas.height - 2 * s);
    }
    for (let j = Math.ceil(low.y / step); j * step <= high.y; j++) {
      const y = this.toScreen(new Vec2(0, j * step)).y;
      context.strokeStyle = j === 0 ? "#9aa3b0" : "#dde1e7";
      context.lineWidth = (j === 0 ? 1.5 : 1) * s;
      context.beginPath();
      context.moveTo(0, y);
      context.lineTo(this.canvas.width, y);
      context.stroke();
      context.fillText(String(j * step), 2 * s, y - 2 * s);
    }
  }
}

export class OrthoViews {
  readonly element = element("div", "ortho-views");
  private readonly views: OrthoCanvas[];

  constructor(
    private readonly source: OrthoSource,
    private readonly onChanged: () => void = () => {},
  ) {
    const scale = () => globalThis.devicePixelRatio || 1;
    this.views = ORTHO_VIEWS.map((name) => new OrthoCanvas(name, source, scale, () => this.changed()));
    this.element.append(...this.views.map((view) => view.canvas));
  }

  private changed(): void {
    this.draw();
    this.onChanged();
  }

  /** Sizes the canvases to the grid's cells and frames the three views on their common bounds. */
  open(width: number, height: number): void {
    const s = globalThis.devicePixelRatio || 1;
    for (const view of this.views) view.fit(((width - 6) / 2) * s, ((height - 6) / 2) * s);
    this.frame();
    this.draw();
  }

  /** One zoom for all three, so that every view's lines fit with the margin; each view centred on its own lines. */
  frame(): void {
    let zoom = Infinity;
    const centers: Vec2[] = [];
    for (const view of this.views) {
      const points = [...this.source.lines(view.name).flatMap((line) => line.points), ...this.source.markers().map((m) => projected(view.name, m.at))];
      if (points.length === 0) {
        centers.push(new Vec2(0, 0));
        continue;
      }
      const lowX = Math.min(...points.map((p) => p.x));
      const highX = Math.max(...points.map((p) => p.x));
      const lowY = Math.min(...points.map((p) => p.y));
      const highY = Math.max(...points.map((p) => p.y));
      centers.push(new Vec2((lowX + highX) / 2, (lowY + highY) / 2));
      const fitX = view.canvas.width / Math.max(1e-9, (highX - lowX) * (1 + 2 * MARGIN));
      const fitY = view.canvas.height / Math.max(1e-9, (highY - lowY) * (1 + 2 * MARGIN));
      zoom = Math.min(zoom, fitX, fitY);
    }
    if (!Number.isFinite(zoom)) zoom = 1;
    zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
    this.views.forEach((view, i) => (view.camera = { center: centers[i]!, zoom }));
  }

  draw(): void {
    for (const view of this.views) view.draw();
  }
}
