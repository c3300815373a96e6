// A drawing target that places what is drawn into it: every point passes the
// plan-plane part of a rigid placement (rotation, translation, possibly a
// mirror) before it reaches the wrapped target. Texts and pictures stay
// upright, only their place moves; an arc keeps its radius and, under a
// mirror, sweeps the other way.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { DrawingTarget, HatchLook } from "../clipboard/drawing_target";

export function placedDrawingTarget(target: DrawingTarget, placement: Mat4): DrawingTarget {
  const m = placement.m;
  const [xx, xy, yx, yy, tx, ty] = [m[0]!, m[1]!, m[4]!, m[5]!, m[12]!, m[13]!];
  const place = (p: Vec2) => new Vec2(xx * p.x + yx * p.y + tx, xy * p.x + yy * p.y + ty);
  const placeAll = (points: readonly Vec2[]) => points.map(place);
  const mirrored = xx * yy - xy * yx < 0;
  // The turn of the placement's x axis (for a mirror: of R in R · diag(1, -1)).
  const turn = Math.atan2(xy, xx);
  const placeHatch = (hatch: HatchLook | undefined): HatchLook | undefined =>
    hatch === undefined ? undefined : { ...hatch, lines: hatch.lines.map(([a, b]) => [place(a), place(b)] as const) };
  return {
    polyline: (points, stroke) => target.polyline(placeAll(points), stroke),
    polygon: (points, filled, fill, stroke) => target.polygon(placeAll(points), filled, fill, stroke),
    path: (loops, fill, stroke, hatch) => target.path(loops.map(placeAll), fill, stroke, placeHatch(hatch)),
    arc: (origin, radius, angle, rotation, stroke) =>
      mirrored ? target.arc(place(origin), radius, -angle, turn - rotation + Math.PI, stroke) : target.arc(place(origin), radius, angle, rotation + turn, stroke),
    text: (text, position, height, color) => target.text(text, place(position), height, color),
    picture: (source, lower, upper) => {
      const [a, b] = [place(lower), place(upper)];
      target.picture(source, new Vec2(Math.min(a.x, b.x), Math.min(a.y, b.y)), new Vec2(Math.max(a.x, b.x), Math.max(a.y, b.y)));
    },
  };
}
