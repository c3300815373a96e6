// The solar roof's info sign: its peak power as "<n> kWp" on a goldenrod
// board with a white rounded panel. The page draws it as a 2048 x 2048
// picture: board and panel painted into a pixel buffer (the panel's rounded
// corners blended by how much of each pixel they cover), the lettering in the
// shipped Liberation Sans on top.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { PictureCanvas } from "../../render/textures/page_texture_manager";
import { blendFromCentre, createPixelBuffer, setPixel, type PixelBuffer } from "../builders/pixel_buffer";
import type { TexturePicture } from "../framework/parametric_type";

export const SIGN_PIXELS = 2048;
const KWP_PER_CELL = 0.78;
export const GOLDENROD: Rgba = { r: 0xda / 255, g: 0xa5 / 255, b: 0x20 / 255, a: 1 };
const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };
/** A white opaque pixel as one 32-bit word (every byte 255). */
const OPAQUE_WHITE = 0xffffffff;
/** The panel's inset from the board's edge and its corner radius, shares of the picture's side. */
const PANEL_INSET = 0.07;
const PANEL_CORNER = 0.1;
/** The lettering fills at most this share of the panel's width and of its height. */
const TEXT_WIDTH = 0.84;
const TEXT_HEIGHT = 0.42;
const FONT_FAMILY = '"Liberation Sans", sans-serif';
const font = (pixels: number) => `bold ${pixels}px ${FONT_FAMILY}`;

/** The sign's text: the peak power of that many cells, rounded, followed by " kWp". */
export function peakPowerText(cells: number): string {
  return `${Math.round(Math.max(0, cells) * KWP_PER_CELL)} kWp`;
}

/** The texture name of an element's sign: drawn again in place when its text changes. */
export function signTextureName(elementId: string): string {
  return `ephem_sign_${elementId}`;
}

/** Goldenrod all over with the white panel in the middle, its rounded edge anti-aliased. */
export function paintSignBoard(size = SIGN_PIXELS): PixelBuffer {
  const board = createPixelBuffer(size, size);
  const { bytes, width, height, stride } = board;
  // One goldenrod row, copied down.
  for (let x = 0; x < width; x++) setPixel(board, x, 0, GOLDENROD);
  for (let y = 1; y < height; y++) bytes.copyWithin(y * stride, 0, width * 4);
  const half = width / 2 - PANEL_INSET * width;
  const radius = PANEL_CORNER * width;
  const centre = Math.floor(width / 2);
  const edge = Math.ceil(half) + 1;
  const words = new Uint32Array(bytes.buffer, bytes.byteOffset, bytes.length >> 2);
  // Pixels addressed from the centre, x right and y up; each pixel's middle sits half a pixel right of and below its address.
  for (let y = Math.max(-edge, centre - height + 1); y <= Math.min(edge, centre); y++) {
    const qy = Math.abs(y - 0.5) - (half - radius);
    const row = (centre - y) * stride;
    for (let x = Math.max(-edge, -centre); x <= Math.min(edge, width - centre - 1); x++) {
      const qx = Math.abs(x + 0.5) - (half - radius);
      const [ox, oy] = [Math.max(qx, 0), Math.max(qy, 0)];
      const outside = Math.sqrt(ox * ox + oy * oy) + Math.min(Math.max(qx, qy), 0) - radius;
      const cover = 0.5 - outside;
      if (cover >= 1) words[(row >> 2) + centre + x] = OPAQUE_WHITE;
      else if (cover > 0) blendFromCentre(board, x, y, WHITE, cover);
    }
  }
  return board;
}

/**
 * The sign's picture: the board, then the text centred on the panel, as large
 * as fits. The board's face shows the picture's columns from bottom to top
 * and its rows from right to left (texture rows run upwards from v = 0 at
 * the last one), so the text is written up the picture with its top towards
 * the last column.
 */
export function signPicture(elementId: string, text: string): TexturePicture {
  return {
    name: signTextureName(elementId),
    key: text,
    width: SIGN_PIXELS,
    height: SIGN_PIXELS,
    font: font(100),
    draw(canvas: PictureCanvas) {
      const board = paintSignBoard();
      const image = canvas.createImageData(board.width, board.height);
      image.data.set(board.bytes);
      canvas.putImageData(image, 0, 0);
      const panel = SIGN_PIXELS * (1 - 2 * PANEL_INSET);
      canvas.font = font(100);
      const measured = Math.max(1, canvas.measureText(text).width);
      const pixels = Math.floor(Math.min((100 * TEXT_WIDTH * panel) / measured, TEXT_HEIGHT * panel));
      canvas.font = font(pixels);
      canvas.fillStyle = "#000000";
      canvas.textAlign = "center";
      canvas.textBaseline = "middle";
      // Text x along the picture's rows upwards, text down along its columns leftwards.
      canvas.translate(SIGN_PIXELS / 2, SIGN_PIXELS / 2);
      canvas.transform(0, -1, -1, 0, 0, 0);
      canvas.fillText(text, 0, 0);
    },
  };
}
