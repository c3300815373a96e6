// Levels of detail: how large a pixel is where a box is drawn, and which of an
// object's drawings serves at that size. An object names the pixel sizes from
// which its coarser drawings serve (`RenderObject.detailSizes`); a group of
// objects drawn as one takes, per level, the largest size any member names, so
// that no member loses a detail that would still show. Frames drawn while the
// camera moves count a pixel as a few pixels wide: details of less than that
// are left out and curves followed more loosely until the view settles.
import type { Box3 } from "../../platform/core/box";
import type { CameraState } from "./camera";

/** The drawing level for a pixel of this size: how many of the ascending sizes it reaches. */
export function detailLevel(sizes: readonly number[], pixel: number): number {
  let level = 0;
  while (level < sizes.length && pixel >= sizes[level]!) level += 1;
  return level;
}

/** The sizes a group of objects drawn as one may use: per level the largest of its members', as many levels as every member has. */
export function sharedDetailSizes(members: readonly { readonly detailSizes: readonly number[] }[]): number[] {
  if (members.length === 0) return [];
  const levels = Math.min(...members.map((member) => member.detailSizes.length));
  const sizes: number[] = [];
  for (let level = 0; level < levels; level++) sizes.push(Math.max(...members.map((member) => member.detailSizes[level]!)));
  return sizes;
}

/**
 * The size of a canvas pixel, in model units, at the box's point nearest the
 * eye: the same everywhere in orthographic views, growing with the distance in
 * perspective ones. Zero where the eye is inside the box.
 */
export function pixelSizeAt(camera: CameraState, box: Box3): number {
  const { settings } = camera;
  if (settings.orthographic) return 1 / Math.max(settings.zoom, 1e-12);
  if (box.isEmpty()) return 0;
  const eye = camera.eye;
  const dx = Math.max(box.lower.x - eye.x, 0, eye.x - box.upper.x);
  const dy = Math.max(box.lower.y - eye.y, 0, eye.y - box.upper.y);
  const dz = Math.max(box.lower.z - eye.z, 0, eye.z - box.upper.z);
  const distance = Math.hypot(dx, dy, dz);
  return (2 * distance * Math.tan((settings.fieldOfView * Math.PI) / 360)) / Math.max(1, settings.height);
}

/** How many pixels a pixel counts as while the camera moves (see `detailPixelAt`). */
export const MOVING_PIXEL_FACTOR = 4;

/** The pixel size a box's level is chosen by: `pixelSizeAt`, times `MOVING_PIXEL_FACTOR` in frames drawn while the camera moves. */
export function detailPixelAt(camera: CameraState, box: Box3, moving: boolean): number {
  const pixel = pixelSizeAt(camera, box);
  return moving ? pixel * MOVING_PIXEL_FACTOR : pixel;
}
