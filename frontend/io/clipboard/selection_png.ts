// The PNG picture of a selection: the scale that fits its 2-D bounds into the
// largest allowed picture, and the canvas drawing target the elements draw
// themselves into (centre on the bounds' centre, y pointing up).
import { Box2 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ElementKinds } from "../../editor/core/element_kinds";
import { cssColor, DEFAULT_FILL, DEFAULT_STROKE, type DrawingTarget, type HatchLook, type StrokeLook } from "../../editor/clipboard/drawing_target";

export interface PictureSize {
  width: number;
  height: number;
  /** Pixels per model unit. */
  scale: number;
}

export type PictureEncoder = (elements: readonly PositionedElement[], kinds: ElementKinds, box: Box2, size: PictureSize) => Promise<Uint8Array>;

/** The 2-D bounds of the elements. */
export function bounds2d(elements: readonly PositionedElement[], kinds: ElementKinds): Box2 {
  const box = new Box2();
  for (const element of elements) {
    const b = kinds.bounds(element);
    if (!b.isEmpty()) box.addPoint(new Vec2(b.lower.x, b.lower.y)).addPoint(new Vec2(b.upper.x, b.upper.y));
  }
  return box;
}

/** s = min(max width ÷ width, max height ÷ height); none when s is not finite. */
export function pictureSize(box: Box2, maxWidth: number, maxHeight: number): PictureSize | undefined {
  if (box.isEmpty()) return undefined;
  const size = box.size();
  const scale = Math.min(maxWidth / size.x, maxHeight / size.y);
  if (!Number.isFinite(scale)) return undefined;
  return { width: Math.max(1, Math.round(size.x * scale)), height: Math.max(1, Math.round(size.y * scale)), scale };
}

type Context2d = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Draws into a 2-D canvas context whose transform maps plan coordinates to pixels. */
export class CanvasDrawingTarget implements DrawingTarget {
  constructor(
    private readonly context: Context2d,
    /** Pixels per model unit (line widths and text sizes). */
    private readonly scale: number,
  ) {}

  private stroke(look: StrokeLook | undefined): void {
    const color = look?.color ?? DEFAULT_STROKE;
    if (color.a <= 0) return;
    this.context.strokeStyle = cssColor(color);
    this.context.lineWidth = look?.width !== undefined && look.width > 0 ? look.width : 1 / this.scale;
    this.context.stroke();
  }

  private trace(points: readonly Vec2[], close: boolean): void {
    const c = this.context;
    c.moveTo(points[0]!.x, points[0]!.y);
    for (let i = 1; i < points.length; i++) c.lineTo(points[i]!.x, points[i]!.y);
    if (close) c.closePath();
  }

  polyline(points: readonly Vec2[], stroke?: StrokeLook): void {
    if (points.length < 2) return;
    this.context.beginPath();
    this.trace(points, false);
    this.stroke(stroke);
  }

  polygon(points: readonly Vec2[], filled: boolean, fill?: Rgba, stroke?: StrokeLook): void {
    if (points.length < 2) return;
    this.context.beginPath();
    this.trace(points, true);
    if (filled) {
      this.context.fillStyle = cssColor(fill ?? DEFAULT_FILL);
      this.context.fill();
    }
    this.stroke(stroke);
  }

  path(loops: readonly (readonly Vec2[])[], fill: Rgba | undefined, stroke: StrokeLook | undefined, hatch?: HatchLook): void {
    const c = this.context;
    const outline = () => {
      c.beginPath();
      for (const loop of loops) if (loop.length >= 2) this.trace(loop, true);
    };
    if (fill !== undefined && fill.a > 0) {
      outline();
      c.fillStyle = cssColor(fill);
      c.fill("evenodd");
    }
    if (hatch !== undefined && hatch.color.a > 0) {
      c.save();
      c.lineCap = "butt";
      c.setLineDash([]);
      c.beginPath();
      for (const [a, b] of hatch.lines) {
        c.moveTo(a.x, a.y);
        c.lineTo(b.x, b.y);
      }
      c.strokeStyle = cssColor(hatch.color);
      c.lineWidth = hatch.width !== undefined && hatch.width > 0 ? hatch.width : 1 / this.scale;
      c.stroke();
      c.restore();
    }
    if (stroke !== undefined && (stroke.color ?? DEFAULT_STROKE).a > 0) {
      outline();
      this.stroke(stroke);
    }
  }

  arc(origin: Vec2, radius: number, angle: number, rotation: number, stroke?: StrokeLook): void {
    const c = this.context;
    const center = origin.add(new Vec2(0, radius).rotate(rotation));
    const start = rotation - Math.PI / 2;
    c.beginPath();
    c.arc(center.x, center.y, Math.abs(radius), start, start + angle, angle < 0);
    this.stroke(stroke);
  }

  /** The context's y points up; text is drawn with a local flip so that it stands upright. */
  text(text: string, position: Vec2, height: number, color?: Rgba): void {
    const c = this.context;
    c.save();
    c.translate(position.x, position.y);
    c.scale(1, -1);
    c.font = `${height}px Arial, sans-serif`;
    c.fillStyle = cssColor(color ?? DEFAULT_STROKE);
    c.fillText(text, 0, 0);
    c.restore();
  }

  picture(source: CanvasImageSource | string, lower: Vec2, upper: Vec2): void {
    if (typeof source === "string") return;
    const c = this.context;
    c.save();
    c.translate(lower.x, upper.y);
    c.scale(1, -1);
    c.drawImage(source, 0, 0, upper.x - lower.x, upper.y - lower.y);
    c.restore();
  }
}

/** Draws the elements on a canvas of the size and encodes it as PNG. */
export const encodeSelectionPng: PictureEncoder = async (elements, kinds, box, size) => {
  const canvas = document.createElement("canvas");
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext("2d");
  if (context === null) throw new Error("no 2-D canvas");
  const center = box.center();
  context.setTransform(size.scale, 0, 0, -size.scale, size.width / 2 - center.x * size.scale, size.height / 2 + center.y * size.scale);
  const target = new CanvasDrawingTarget(context, size.scale);
  for (const element of elements) for (const e of element.walk()) if (e instanceof PositionedElement) kinds.of(e).drawTo(e, target);
  const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
  if (blob === null) throw new Error("the canvas gave no picture");
  return new Uint8Array(await blob.arrayBuffer());
};
