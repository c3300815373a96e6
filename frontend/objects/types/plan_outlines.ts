// Plan shape pieces the building parts share: rectangles, outlines drawn
// as bands of a width, and the greys they are drawn in.
export const BLACK = { r: 0, g: 0, b: 0, a: 1 };
export const LIGHT_GREY = { r: 0.8, g: 0.8, b: 0.8, a: 1 };
export const MID_GREY = { r: 0.5, g: 0.5, b: 0.5, a: 1 };
export const DARK_GREY = { r: 0.25, g: 0.25, b: 0.25, a: 1 };

export type Point2 = { x: number; y: number };

export function rectangle(x0: number, y0: number, x1: number, y1: number): Point2[] {
  return [
    { x: x0, y: y0 },
    { x: x1, y: y0 },
    { x: x1, y: y1 },
    { x: x0, y: y1 },
  ];
}

/** A rectangle's outline as four bands of the width inside it, for outlines drawn that wide. */
export function outlineBands(x0: number, y0: number, x1: number, y1: number, width: number): Point2[][] {
  const w = Math.min(width, (x1 - x0) / 2, (y1 - y0) / 2);
  return [rectangle(x0, y0, x1, y0 + w), rectangle(x0, y1 - w, x1, y1), rectangle(x0, y0 + w, x0 + w, y1 - w), rectangle(x1 - w, y0 + w, x1, y1 - w)];
}

/** A band of the width along the segment from p to q; none for a point. */
export function band(p: Point2, q: Point2, width: number): Point2[] {
  const length = Math.hypot(q.x - p.x, q.y - p.y);
  if (!(length > 0)) return [];
  const nx = (-(q.y - p.y) / length) * (width / 2);
  const ny = ((q.x - p.x) / length) * (width / 2);
  return [
    { x: p.x + nx, y: p.y + ny },
    { x: q.x + nx, y: q.y + ny },
    { x: q.x - nx, y: q.y - ny },
    { x: p.x - nx, y: p.y - ny },
  ];
}
