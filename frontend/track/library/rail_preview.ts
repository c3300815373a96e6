// The small picture of a library rail for the inventory's rows and printout:
// its routes filled as bands of the bedding width in the foreground colour,
// written as inline SVG; a rail with nothing to draw gives a red cross.
import { Box2 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Path2d } from "../geometry/path2d";
import { strokeOutline } from "../geometry/stroke_outline";
import { StrokeStyle } from "../geometry/styles";
import type { Rail } from "../model/rail";

const SIZE = 50;
const MARGIN = 2;
const NOTHING = `<svg xmlns="http://www.w3.org/2000/svg" width="${SIZE}" height="${SIZE}" viewBox="0 0 ${SIZE} ${SIZE}"><path d="M5 5L45 45M45 5L5 45" stroke="red" stroke-width="4" fill="none"/></svg>`;

const number = (v: number) => String(Math.round(v * 100) / 100);

/** The rail as a 50 × 50 SVG whose view box is its drawing's bounds grown by 2 (y upwards in the plan, downwards in SVG). */
export function railPreviewSvg(rail: Rail | undefined): string {
  const routes = rail?.routes() ?? [];
  const width = Math.max(1, rail?.bedding ?? 0, rail?.gauge ?? 0);
  const style = new StrokeStyle({ lineWidth: width, cap: "butt", join: "round" });
  const loops = routes.flatMap((route) => strokeOutline(Path2d.of([route.curve.clone()]), style)).filter((loop) => loop.length >= 3 && loop.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y)));
  if (loops.length === 0) return NOTHING;
  const box = Box2.of(loops.flat().map((p) => new Vec2(p.x, -p.y)));
  const x = box.lower.x - MARGIN;
  const y = box.lower.y - MARGIN;
  const w = box.upper.x - box.lower.x + 2 * MARGIN;
  const h = box.upper.y - box.lower.y + 2 * MARGIN;
  const d = loops.map((loop) => loop.map((p, i) => `${i === 0 ? "M" : "L"}${number(p.x)} ${number(-p.y)}`).join("") + "Z").join("");
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${SIZE}" height="${SIZE}" viewBox="${number(x)} ${number(y)} ${number(w)} ${number(h)}"><path d="${d}" fill="currentColor" stroke="none" fill-rule="nonzero"/></svg>`;
}
