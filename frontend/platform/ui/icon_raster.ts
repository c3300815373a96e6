// Icon rasterisation: an icon given as SVG path data on a 100 × 100 design is
// stroked on a canvas larger than the target by a supersampling factor, then
// drawn down to the target size with high-quality smoothing; the result is the
// RGBA pixel data of the target size.

const DESIGN_SIZE = 100;

/** What rasterising needs of a 2-D drawing context. */
export interface IconContext {
  lineWidth: number;
  lineCap: CanvasLineCap;
  lineJoin: CanvasLineJoin;
  strokeStyle: string | CanvasGradient | CanvasPattern;
  imageSmoothingEnabled: boolean;
  imageSmoothingQuality: ImageSmoothingQuality;
  scale(x: number, y: number): void;
  stroke(path: Path2D): void;
  drawImage(image: CanvasImageSource, dx: number, dy: number, dw: number, dh: number): void;
  getImageData(x: number, y: number, width: number, height: number): { data: Uint8ClampedArray };
}

export interface IconCanvas {
  getContext(kind: "2d"): IconContext | null;
}

export interface IconRasterOptions {
  /** Stroke width on the 100 × 100 design; 3 by default. */
  strokeWidth?: number;
  /** Round caps and joins (the look of the toolkit's icons) instead of butt caps and miter joins. */
  round?: boolean;
  /** How many times larger the stroked canvas is; 4 by default. */
  supersampling?: number;
  /** Stroke colour as a CSS colour; black by default. */
  color?: string;
  /** Makes a canvas of a size; a DOM canvas by default. */
  createCanvas?: (width: number, height: number) => IconCanvas;
  /** Makes the path of the path data; the browser's `Path2D` by default. */
  createPath?: (pathData: string) => Path2D;
}

function domCanvas(width: number, height: number): IconCanvas {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas as unknown as IconCanvas;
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
  highContext.lineCap = options.round ? "round" : "butt";
  highContext.lineJoin = options.round ? "round" : "miter";
  highContext.stroke((options.createPath ?? ((data) => new Path2D(data)))(pathData));
  const final = createCanvas(target, target);
  const finalContext = final.getContext("2d");
  if (finalContext === null) throw new Error("Could not get final canvas context");
  finalContext.imageSmoothingEnabled = true;
  finalContext.imageSmoothingQuality = "high";
  finalContext.drawImage(high as unknown as CanvasImageSource, 0, 0, target, target);
  return finalContext.getImageData(0, 0, target, target).data;
}
