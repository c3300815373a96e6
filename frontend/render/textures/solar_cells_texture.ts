// The picture of the solar roof's panels, the texture folder's "cells.png":
// a panel of 6 x 10 dark blue cells with cut corners, three thin silver
// busbars along each, the white backsheet showing between them and an
// aluminium frame (a textured surface shows the picture's own colours).
// Drawn by the generators' painter; used by the asset tool
// make_texture_assets.mjs.
import { Painter, type GeneratedImage } from "./generators/painter";

const COLUMNS = 6;
const ROWS = 10;
/** Units of the picture: a cell pitch is 100 across and 100 down. */
const FRAME = 12;
const GAP = 6;
const CORNER = 14;
const BUSBARS = 3;
const BUSBAR = 2.5;

type Colour = readonly [number, number, number];
const CELL: Colour = [0x0e / 255, 0x2a / 255, 0x57 / 255];
const BUSBAR_COLOUR: Colour = [0.55, 0.58, 0.62];
const BACKSHEET: Colour = [0.86, 0.88, 0.9];
const FRAME_COLOUR: Colour = [0.68, 0.7, 0.73];

export function solarCells(): GeneratedImage {
  const width = COLUMNS * 100 + 2 * FRAME;
  const height = ROWS * 100 + 2 * FRAME;
  const painter = new Painter(width, height);
  painter.everyPixel((px, py, x, y) => {
    const [u, v] = [x - FRAME, y - FRAME];
    let f = FRAME_COLOUR;
    if (u >= 0 && v >= 0 && u < COLUMNS * 100 && v < ROWS * 100) {
      const [cu, cv] = [u % 100, v % 100];
      const inset = Math.min(cu, 100 - cu, cv, 100 - cv);
      const corner = Math.min(cu, 100 - cu) + Math.min(cv, 100 - cv);
      if (inset < GAP / 2 || corner < GAP + CORNER) f = BACKSHEET;
      else f = [...Array(BUSBARS).keys()].some((i) => Math.abs(cu - (100 * (i + 1)) / (BUSBARS + 1)) < BUSBAR / 2) ? BUSBAR_COLOUR : CELL;
    }
    painter.set(px, py, f[0], f[1], f[2]);
  });
  return painter.result();
}
