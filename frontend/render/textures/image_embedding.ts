// Preparing an image for embedding in a document of a given printed size: no
// more pixels than 300 dots per inch need, redrawn with high-quality smoothing
// when scaled, and a JPEG copy of a fully opaque image when asked.
import type { TextureCanvas, TextureHost, TextureImage } from "./texture_host";

const DOTS_PER_INCH = 300;
const MM_PER_INCH = 25.4;
const JPEG_QUALITY = 0.9;

export interface EmbeddedImage {
  width: number;
  height: number;
  /** The image as drawn for the document (the original when not scaled). */
  image: TextureImage;
  scale: number;
  /** JPEG data URL of a fully opaque image, when asked for. */
  jpeg?: string;
}

/** min(1, mm x 300/25.4 / pixels) over both sides; a factor above 0.98 counts as 1. */
export function embeddingScale(pixelWidth: number, pixelHeight: number, widthMm: number, heightMm: number): number {
  const perMm = DOTS_PER_INCH / MM_PER_INCH;
  const scale = Math.min(1, (widthMm * perMm) / pixelWidth, (heightMm * perMm) / pixelHeight);
  return scale > 0.98 ? 1 : scale;
}

function context2d(canvas: TextureCanvas): CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D {
  const context = canvas.getContext("2d") as CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null;
  if (!context) throw new Error("No 2D context");
  return context;
}

function fullyOpaque(canvas: TextureCanvas): boolean {
  const data = context2d(canvas).getImageData(0, 0, canvas.width, canvas.height).data;
  for (let i = 3; i < data.length; i += 4) if (data[i] !== 255) return false;
  return true;
}

export function prepareImageForEmbedding(host: TextureHost, image: TextureImage, widthMm: number, heightMm: number, withJpeg = false): EmbeddedImage {
  const scale = embeddingScale(image.width, image.height, widthMm, heightMm);
  const width = Math.max(1, Math.round(image.width * scale));
  const height = Math.max(1, Math.round(image.height * scale));
  let drawn: TextureImage = image;
  let canvas: TextureCanvas | undefined;
  if (scale < 1 || withJpeg) {
    canvas = host.createCanvas(width, height);
    const context = context2d(canvas);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "high";
    context.drawImage(image, 0, 0, width, height);
    if (scale < 1) drawn = canvas;
  }
  const result: EmbeddedImage = { width, height, image: drawn, scale };
  if (withJpeg && canvas && "toDataURL" in canvas && fullyOpaque(canvas)) result.jpeg = canvas.toDataURL("image/jpeg", JPEG_QUALITY);
  return result;
}
