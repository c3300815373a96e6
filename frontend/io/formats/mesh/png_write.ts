// Decoded pictures become PNG data URLs.
import { encodePng } from "../../../platform/archive/png_write";
import { encodeBase64 } from "../../../platform/core/base64";

export function pngDataUrl(width: number, height: number, rgba: Uint8ClampedArray | Uint8Array): string {
  return `data:image/png;base64,${encodeBase64(encodePng(width, height, rgba))}`;
}
