// Drawing a 2-D path on a canvas with a stroke style: visible stroke and fill
// colours, cap, join, miter limit, width and dashes; lines, quadratic and cubic
// Beziers, elliptical arcs about their centre, and closing edges.

interface PointLike {
  readonly x: number;
  readonly y: number;
}

/** The centre form of an elliptical arc. */
export interface ArcCentreLike {
  cx: number;
  cy: number;
  rx: number;
  ry: number;
  rotation: number;
  startAngle: number;
  sweepAngle: number;
}

/** A curve segment: "line", "close", "quad" (c), "cubic" (c1, c2) or "arc" (centre()). */
export interface DrawableSegment {
  readonly kind: string;
  readonly a: PointLike;
  readonly b: PointLike;
  readonly c?: PointLike;
  readonly c1?: PointLike;
  readonly c2?: PointLike;
  centre?(): ArcCentreLike | undefined;
}

export interface DrawablePath {
  readonly subPaths: readonly { readonly segments: readonly DrawableSegment[] }[];
}

interface ColorLike {
  isVisible(): boolean;
  toCss(): string;
}

export interface DrawableStyle {
  readonly lineColor: ColorLike;
  readonly fillColor: ColorLike;
  readonly lineWidth: number;
  readonly cap: CanvasLineCap;
  readonly join: CanvasLineJoin;
  readonly miterLimit: number;
  readonly dashes?: readonly number[] | undefined;
  readonly dashOffset: number;
}

type PathContext = Pick<
  CanvasRenderingContext2D,
  | "beginPath"
  | "moveTo"
  | "lineTo"
  | "quadraticCurveTo"
  | "bezierCurveTo"
  | "ellipse"
  | "closePath"
  | "fill"
  | "stroke"
  | "setLineDash"
  | "strokeStyle"
  | "fillStyle"
  | "lineWidth"
  | "lineCap"
  | "lineJoin"
  | "miterLimit"
  | "lineDashOffset"
>;

const RETURN_TOLERANCE = 1e-6;

/** Traces the path's segments into the context's current path. */
export function tracePath(context: PathContext, path: DrawablePath): void {
  context.beginPath();
  for (const sub of path.subPaths) {
    const segments = sub.segments;
    const first = segments[0];
    if (!first) continue;
    context.moveTo(first.a.x, first.a.y);
    for (let i = 0; i < segments.length; i++) {
      const s = segments[i]!;
      const next = segments[i + 1];
      if (s.kind === "close") {
        context.closePath();
        continue;
      }
      const returnsToStart = Math.abs(s.b.x - first.a.x) <= RETURN_TOLERANCE && Math.abs(s.b.y - first.a.y) <= RETURN_TOLERANCE;
      if (s.kind === "line" && next?.kind === "close" && returnsToStart) continue;
      traceSegment(context, s);
    }
  }
}

function traceSegment(context: PathContext, s: DrawableSegment): void {
  if (s.kind === "quad" && s.c) context.quadraticCurveTo(s.c.x, s.c.y, s.b.x, s.b.y);
  else if (s.kind === "cubic" && s.c1 && s.c2) context.bezierCurveTo(s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.b.x, s.b.y);
  else if (s.kind === "arc" && s.centre?.()) {
    const c = s.centre()!;
    context.ellipse(c.cx, c.cy, c.rx, c.ry, c.rotation, c.startAngle, c.startAngle + c.sweepAngle, c.sweepAngle < 0);
  } else context.lineTo(s.b.x, s.b.y);
}

/** Fills (when the fill colour is visible) and strokes (when the line colour is) the path. */
export function drawPath(context: PathContext, path: DrawablePath, style: DrawableStyle): void {
  tracePath(context, path);
  if (style.fillColor.isVisible()) {
    context.fillStyle = style.fillColor.toCss();
    context.fill();
  }
  if (style.lineColor.isVisible()) {
    context.strokeStyle = style.lineColor.toCss();
    context.lineCap = style.cap;
    context.lineJoin = style.join;
    context.miterLimit = style.miterLimit;
    context.lineWidth = style.lineWidth;
    context.setLineDash(style.dashes ? [...style.dashes] : []);
    context.lineDashOffset = style.dashOffset;
    context.stroke();
  }
}
