// Icon rasterisation: an icon given as SVG path data on a 100 × 100 design is
// stroked on a canvas larger than the target by a supersampling factor, then
// drawn down to the target size with high-quality smoothing; the result is the
// RGBA pixel data of the target size.
import { CubicSegment, QuadSegment } from "./bezier_segments";
import { parsePathData } from "./svg_path_data";

const DESIGN_SIZE = 100;

/** What rasterising needs of a 2-D drawing context. */
export interface IconContext {
  lineWidth: number;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  imageSmoothingEnabled: boolean;
  imageSmoothingQuality: ImageSmoothingQuality;
  scale(x: number, y: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  quadraticCurveTo(cx: number, cy: number, x: number, y: number): void;
  bezierCurveTo(c1x: number, c1y: number, c2x: number, c2y: number, x: number, y: number): void;
  closePath(): void;
  stroke(): void;
  drawImage(image: CanvasImageSource, dx: number, dy: number, dw: number, dh: number): void;
  getImageData(x: number, y: number, width: number, height: number): { data: Uint8ClampedArray };
}

export interface IconCanvas {
  getContext(kind: "2d"): IconContext | null;
}

export interface IconRasterOptions {
  /** Stroke width on the 100 × 100 design; 3 by default. */
  strokeWidth?: number;
  /** How many times larger the stroked canvas is; 4 by default. */
  supersampling?: number;
  /** Stroke colour as a CSS colour; black by default. */
  color?: string;
  /** Makes a canvas of a size; a DOM canvas by default. */
  createCanvas?: (width: number, height: number) => IconCanvas;
}

function domCanvas(width: number, height: number): IconCanvas {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas as unknown as IconCanvas;
}

/** Traces the path data into the context: lines and Beziers as they are, arcs as cubics. */
function tracePath(context: IconContext, pathData: string): void {
  context.beginPath();
  for (const subPath of parsePathData(pathData).subPaths) {
    const start = subPath.start;
    if (start === undefined) continue;
    context.moveTo(start.x, start.y);
    for (const segment of subPath.arcsToCubics().segments) {
      if (segment.kind === "close") context.closePath();
      else if (segment instanceof CubicSegment) context.bezierCurveTo(segment.c1.x, segment.c1.y, segment.c2.x, segment.c2.y, segment.b.x, segment.b.y);
      else if (segment instanceof QuadSegment) context.quadraticCurveTo(segment.c.x, segment.c.y, segment.b.x, segment.b.y);
      else context.lineTo(segment.b.x, segment.b.y);
    }
  }
}

/** The RGBA pixels (size × size × 4) of the icon stroked at the target size. */
export function rasterizeIcon(pathData: string, size: number, options: IconRasterOptions = {}): Uint8ClampedArray {
  const createCanvas = options.createCanvas ?? domCanvas;
  const factor = Math.max(1, Math.round(options.supersampling ?? 4));
  const target = Math.max(1, Math.round(size));
  const highSize = target * factor;
  const high = createCanvas(highSize, highSize);
  const highContext = high.getContext("2d");
  if (highContext === null) throw new Error("Could not get high-res canvas context");
  highContext.scale(highSize / DESIGN_SIZE, highSize / DESIGN_SIZE);
  highContext.lineWidth = options.strokeWidth ?? 3;
  highContext.strokeStyle = options.color ?? "#000000";
  tracePath(highContext, pathData);
  highContext.stroke();
  const final = createCanvas(target, target);
  const finalContext = final.getContext("2d");
  if (finalContext === null) throw new Error("Could not get final canvas context");
  finalContext.imageSmoothingEnabled = true;
  finalContext.imageSmoothingQuality = "high";
  finalContext.drawImage(high as unknown as CanvasImageSource, 0, 0, target, target);
  return finalContext.getImageData(0, 0, target, target).data;
}
