// The page's side of the PDF pictures: texts rendered on a canvas and pictures
// prepared for their printed size, as the pixels (or JPEG data) the writer
// embeds, each within the picture cap.
import { decodeBase64 } from "../../platform/core/base64";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { embeddingScale, prepareImageForEmbedding } from "../../render/textures/image_embedding";
import { browserTextureHost, type TextureHost, type TextureImage } from "../../render/textures/texture_host";
import type { PdfPicture } from "./pdf_document";
import type { PictureReader, TextRasterizer } from "./pdf_drawing";
import { TEXT_DESCENT, TEXT_PICTURE_PIXELS } from "./pdf_drawing";

/** The font texts are drawn in, as on the plan's canvas pictures. */
const TEXT_FONT = "Arial, sans-serif";
/** 300 dots per inch. */
const PIXELS_PER_MM = 300 / 25.4;

type Context2d = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function context(width: number, height: number): Context2d | undefined {
  const canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(width, height) : Object.assign(document.createElement("canvas"), { width, height });
  return (canvas.getContext("2d", { willReadFrequently: true }) as Context2d | null) ?? undefined;
}

/** The size scaled down, aspect kept, until it holds at most `maxPixels` pixels (each side at least 1). */
export function fitPixels(width: number, height: number, maxPixels: number): { width: number; height: number } {
  const shrink = Math.min(1, Math.sqrt(maxPixels / (width * height)));
  const fit = (value: number) => Math.max(1, Math.floor(value * shrink));
  return { width: fit(width), height: fit(height) };
}

/** The colour for every pixel, the coverage as alpha: texts keep their exact colour at any edge. */
export const canvasTextRasterizer: TextRasterizer = (text: string, pixelHeight: number, color: Rgba, maxPixels: number) => {
  const measure = context(1, 1);
  if (measure === undefined) return undefined;
  measure.font = `${pixelHeight}px ${TEXT_FONT}`;
  const wanted = { width: Math.max(1, Math.ceil(measure.measureText(text).width)), height: Math.ceil(pixelHeight * (1 + TEXT_DESCENT)) };
  const { width, height } = fitPixels(wanted.width, wanted.height, maxPixels);
  const c = context(width, height);
  if (c === undefined) return undefined;
  c.scale(width / wanted.width, height / wanted.height);
  c.font = `${pixelHeight}px ${TEXT_FONT}`;
  c.fillStyle = "#000";
  // The baseline lies the descenders' depth above the picture's foot.
  c.fillText(text, 0, pixelHeight);
  const data = c.getImageData(0, 0, width, height).data;
  const rgb = new Uint8Array(width * height * 3);
  const alpha = new Uint8Array(width * height);
  const channel = (value: number) => Math.round(Math.min(1, Math.max(0, value)) * 255);
  const [r, g, b] = [channel(color.r), channel(color.g), channel(color.b)];
  for (let i = 0; i < alpha.length; i++) {
    rgb[i * 3] = r;
    rgb[i * 3 + 1] = g;
    rgb[i * 3 + 2] = b;
    alpha[i] = Math.round(data[i * 4 + 3]! * Math.min(1, Math.max(0, color.a)));
  }
  return { width, height, rgb, alpha };
};

export interface PictureOptions {
  /** Pictures without transparency go in as JPEG (`printImagesJpeg`). */
  jpeg: boolean;
  /** Pictures with more pixels than 300 dpi of their printed size are reduced to it (`printImagesDownsample`). */
  downsample: boolean;
}

/** A source's own size in pixels; nothing for one without a size. */
function naturalSize(source: CanvasImageSource): { width: number; height: number } | undefined {
  const sized = source as { naturalWidth?: number; naturalHeight?: number; videoWidth?: number; videoHeight?: number; width?: unknown; height?: unknown };
  const width = sized.naturalWidth || sized.videoWidth || (typeof sized.width === "number" ? sized.width : 0);
  const height = sized.naturalHeight || sized.videoHeight || (typeof sized.height === "number" ? sized.height : 0);
  return width > 0 && height > 0 ? { width, height } : undefined;
}

/** The source as an image whose width and height are its pixels (a shown picture's are its shown size: redrawn). */
function pixelImage(host: TextureHost, source: CanvasImageSource, own: { width: number; height: number }): TextureImage | undefined {
  const sized = source as Partial<TextureImage>;
  if (sized.width === own.width && sized.height === own.height) return source as TextureImage;
  const canvas = host.createCanvas(own.width, own.height);
  const c = canvas.getContext("2d") as Context2d | null;
  if (c === null) return undefined;
  c.drawImage(source, 0, 0, own.width, own.height);
  return canvas;
}

/**
 * Reads pictures for their printed size: prepared for embedding (no more pixels
 * than 300 dpi need when downsampling, JPEG for opaque ones when asked), within
 * the picture cap. A picture named by its address is read from `loaded` (see
 * `loadPictures`); one not there answers nothing.
 */
export function canvasPictureReader(options: PictureOptions, loaded: ReadonlyMap<string, CanvasImageSource>, host: TextureHost = browserTextureHost()): PictureReader {
  return (source, widthMm, heightMm): PdfPicture | undefined => {
    const found = typeof source === "string" ? loaded.get(source) : source;
    const own = found === undefined ? undefined : naturalSize(found);
    const image = found === undefined || own === undefined ? undefined : pixelImage(host, found, own);
    if (image === undefined || own === undefined) return undefined;
    // The share of its own pixels the picture keeps: 300 dpi of the printed size (when downsampling), then the cap.
    const kept = Math.min(options.downsample ? embeddingScale(own.width, own.height, widthMm, heightMm) : 1, Math.sqrt(TEXT_PICTURE_PIXELS / (own.width * own.height)));
    const embedded = prepareImageForEmbedding(host, image, (own.width * kept) / PIXELS_PER_MM, (own.height * kept) / PIXELS_PER_MM, options.jpeg);
    const { width, height } = embedded;
    if (embedded.jpeg !== undefined) return { width, height, jpeg: decodeBase64(embedded.jpeg.slice(embedded.jpeg.indexOf(",") + 1)) };
    const c = context(width, height);
    if (c === undefined) return undefined;
    c.drawImage(embedded.image, 0, 0, width, height);
    const data = c.getImageData(0, 0, width, height).data;
    let opaque = true;
    for (let i = 3; i < data.length && opaque; i += 4) opaque = data[i] === 255;
    const rgb = new Uint8Array(width * height * 3);
    for (let i = 0; i < width * height; i++) {
      rgb[i * 3] = data[i * 4]!;
      rgb[i * 3 + 1] = data[i * 4 + 1]!;
      rgb[i * 3 + 2] = data[i * 4 + 2]!;
    }
    if (opaque) return { width, height, rgb };
    const alpha = new Uint8Array(width * height);
    for (let i = 0; i < alpha.length; i++) alpha[i] = data[i * 4 + 3]!;
    return { width, height, rgb, alpha };
  };
}

/**
 * Loads the pictures named by a data address or a texture name (through
 * `address`); one that fails or has no address is left out (it prints as
 * nothing) with a warning.
 */
export async function loadPictures(sources: Iterable<string>, address: (texture: string) => string | undefined): Promise<Map<string, CanvasImageSource>> {
  const loaded = new Map<string, CanvasImageSource>();
  await Promise.all(
    [...new Set(sources)].map(async (source) => {
      const src = /^data:/i.test(source) ? source : address(source);
      if (src === undefined) {
        console.warn("Printing: a picture has no address:", source.slice(0, 80));
        return;
      }
      const image = new Image();
      image.src = src;
      try {
        await image.decode();
        loaded.set(source, image);
      } catch (error) {
        console.warn("Printing: a picture could not be read:", source.slice(0, 80), error);
      }
    }),
  );
  return loaded;
}
