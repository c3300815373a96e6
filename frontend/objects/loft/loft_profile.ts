// The cross-section profile of a lofted body: the `profile` path data read
// into loops, grouped into outer loops with their holes (a loop inside an odd
// number of others is a hole of the smallest one around it) and normalised to
// the unit box; loops thinner than 1e-9 are dropped. The section family's
// outline written back as path data with five decimals.
import { Vec2 } from "../../platform/core/vec2";
import { parseSvgPath } from "../../document/drawing/svg_path";
import { signedArea } from "../../track/geometry/polygon_set";
import { normalisedRegions } from "../builders/lofted_body";
import { roundedSectionOutline, type RoundedSection } from "../builders/rounded_section";

export interface ProfileLoops {
  regions: { outer: Vec2[]; holes: Vec2[][] }[];
}

const THIN = 1e-9;

function isThin(loop: readonly Vec2[]): boolean {
  const xs = loop.map((p) => p.x);
  const ys = loop.map((p) => p.y);
  return Math.max(...xs) - Math.min(...xs) < THIN || Math.max(...ys) - Math.min(...ys) < THIN;
}

/** Even-odd containment of a point in a loop. */
function inside(point: Vec2, loop: readonly Vec2[]): boolean {
  let odd = false;
  for (let i = 0, j = loop.length - 1; i < loop.length; j = i++) {
    const a = loop[i]!;
    const b = loop[j]!;
    if (a.y > point.y !== b.y > point.y && point.x < ((b.x - a.x) * (point.y - a.y)) / (b.y - a.y) + a.x) odd = !odd;
  }
  return odd;
}

/** The loops of path data as regions in the unit box; a text naming the fault when the data cannot be read. */
export function profileRegions(data: string): ProfileLoops | string {
  const parsed = parseSvgPath(data);
  if (typeof parsed === "string") return parsed;
  const loops = parsed.map((sub) => sub.points).filter((loop) => loop.length >= 3 && loop.every((p) => Number.isFinite(p.x) && Number.isFinite(p.y)) && !isThin(loop));
  if (loops.length === 0) return "the profile has no loops";
  const containing = loops.map((loop, i) => loops.filter((other, j) => j !== i && inside(loop[0]!, other)));
  const regions: { outer: Vec2[]; holes: Vec2[][] }[] = [];
  const outerOf = new Map<Vec2[], { outer: Vec2[]; holes: Vec2[][] }>();
  loops.forEach((loop, i) => {
    if (containing[i]!.length % 2 === 0) {
      const region = { outer: loop, holes: [] };
      regions.push(region);
      outerOf.set(loop, region);
    }
  });
  loops.forEach((loop, i) => {
    if (containing[i]!.length % 2 === 0) return;
    const around = containing[i]!.filter((other) => outerOf.has(other)).sort((a, b) => Math.abs(signedArea(a)) - Math.abs(signedArea(b)))[0];
    if (around !== undefined) outerOf.get(around)!.holes.push(loop);
  });
  return { regions: normalisedRegions(regions) };
}

function fixed(value: number): string {
  const text = value.toFixed(5).replace(/\.?0+$/, "");
  return text === "-0" ? "0" : text;
}

/** Closed loops as path data with five decimals. */
export function loopsPathData(loops: readonly (readonly Vec2[])[]): string {
  return loops.map((loop) => loop.map((p, i) => `${i === 0 ? "M" : "L"}${fixed(p.x)},${fixed(p.y)}`).join("") + "Z").join("");
}

/** The family's outline (width 2, height 1) as closed path data. */
export function sectionPathData(section: RoundedSection): string {
  return loopsPathData([roundedSectionOutline(section)]);
}
