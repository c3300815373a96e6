// Small image utilities next to the texture store: an image's pixels as RGBA
// bytes, images and pixel data as PNG data URLs, and a generated picture painted
// into a canvas.
import type { TexturePixels } from "../scene/texture_source";
import type { GeneratedImage } from "./generators/generators";
import type { TextureCanvas, TextureHost, TextureImage } from "./texture_host";

type Context2d = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

function context2d(canvas: TextureCanvas): Context2d {
  const context = canvas.getContext("2d") as Context2d | null;
  if (!context) throw new Error("No 2D context");
  return context;
}

function isCanvas(image: TextureImage): image is HTMLCanvasElement | OffscreenCanvas {
  return typeof (image as Partial<HTMLCanvasElement>).getContext === "function";
}

/** The RGBA pixels of an image: from a canvas's own 2-D context, else drawn into a new canvas. */
export function imagePixels(host: TextureHost, image: TextureImage): TexturePixels {
  const { width, height } = image;
  const own = isCanvas(image) ? (image.getContext("2d") as Context2d | null) : null;
  const context = own ?? context2d(host.createCanvas(width, height));
  if (!own) context.drawImage(image, 0, 0);
  const data = context.getImageData(0, 0, width, height).data;
  return { width, height, data };
}

/** A PNG data URL of an image or of pixel data. */
export function pngDataUrl(host: TextureHost, source: TextureImage | TexturePixels): string {
  const canvas = host.createCanvas(source.width, source.height);
  const context = context2d(canvas);
  if ("data" in source) {
    const image = context.createImageData(source.width, source.height);
    image.data.set(source.data);
    context.putImageData(image, 0, 0);
  } else {
    context.drawImage(source, 0, 0);
  }
  return canvasDataUrl(canvas);
}

/** The canvas as a PNG data URL; an offscreen canvas has none (empty text). */
export function canvasDataUrl(canvas: TextureCanvas): string {
  return "toDataURL" in canvas ? canvas.toDataURL("image/png") : "";
}

/** A generated picture in a new canvas (alpha 255 for three channels), with its RGBA pixels. */
export function paintGenerated(host: TextureHost, picture: GeneratedImage): { canvas: TextureCanvas; pixels: TexturePixels } {
  const { width, height, channels, bytes } = picture;
  const canvas = host.createCanvas(width, height);
  const context = context2d(canvas);
  const image = context.createImageData(width, height);
  const rgba = image.data;
  for (let i = 0, o = 0; i < width * height; i++, o += 4) {
    rgba[o] = bytes[i * channels]!;
    rgba[o + 1] = bytes[i * channels + 1]!;
    rgba[o + 2] = bytes[i * channels + 2]!;
    rgba[o + 3] = channels === 4 ? bytes[i * channels + 3]! : 255;
  }
  context.putImageData(image, 0, 0);
  return { canvas, pixels: { width, height, data: new Uint8ClampedArray(rgba) } };
}
