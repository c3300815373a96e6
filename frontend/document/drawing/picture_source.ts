// Pictures carried in a plan: only PNG and JPEG data addresses are accepted;
// anything else gets an error text and is not drawn. Names that are not data
// addresses name textures of the plan's texture manager.
import { decodeBase64 } from "../../platform/core/base64";
import type { PositionedElement } from "../elements/positioned_element";

/** What drawings need of the context's "textureManager". */
export interface PictureLookup {
  isLoaded(name: string): boolean;
}

const DATA_ADDRESS = /^data:([^;,]*)(;base64)?,/i;
const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
const JPEG_SIGNATURE = [0xff, 0xd8, 0xff];

function startsWith(bytes: Uint8Array, signature: readonly number[]): boolean {
  return signature.every((b, i) => bytes[i] === b);
}

/** Why a picture source cannot be used, or undefined when it can (a texture name, or a PNG or JPEG data address). */
export function pictureSourceError(source: string): string | undefined {
  if (!/^data:/i.test(source)) return undefined;
  const match = DATA_ADDRESS.exec(source);
  if (match === null) return "picture: the data address has no header";
  const type = match[1]!.toLowerCase();
  if (type !== "image/png" && type !== "image/jpeg") return `picture: only PNG and JPEG pictures are accepted, not ${type === "" ? "untyped data" : type}`;
  if (match[2] === undefined) return "picture: the data address is not base64-encoded";
  let bytes: Uint8Array;
  try {
    bytes = decodeBase64(source.slice(match[0].length, match[0].length + 24));
  } catch (error) {
    return `picture: ${(error as Error).message}`;
  }
  if (!(type === "image/png" ? startsWith(bytes, PNG_SIGNATURE) : startsWith(bytes, JPEG_SIGNATURE))) return `picture: the data is not a ${type === "image/png" ? "PNG" : "JPEG"} picture`;
  return undefined;
}

/** Whether a picture can be drawn now: an accepted source that the texture manager has loaded. */
export function pictureReady(element: PositionedElement, source: string): boolean {
  if (source === "") return false;
  const error = pictureSourceError(source);
  if (error !== undefined) {
    console.warn(`${error} (element ${element.id})`);
    return false;
  }
  const manager = element.context?.data.get("textureManager") as Partial<PictureLookup> | undefined;
  return typeof manager?.isLoaded === "function" && manager.isLoaded(source);
}
