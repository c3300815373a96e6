// `ParamViaduct`: a viaduct along one or more paths — a deck (with cornice
// and parapet) carried either on piers ("pillars") or on one continuous wall
// with arch openings cut out from below ("arches"), with arch rings,
// pilasters at the piers and plinths. Paths may be offset sideways first.
// Everything is built in plan units.
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { Polyline3d } from "../../track/geometry/polyline3d";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import { sweep } from "../builders/sweep/sweep";
import { declare } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";
import { familySweep, isPathFamilyParameterShown, lineStyleOf, PATH_TOLERANCE, pathMirrorFix, planLength, planStrips, readPaths, withPathFamily } from "./path_family";
import { offsetPath, PathAxis, positiveStretches } from "./path_geometry";
import { pathWall, type WallStation } from "./path_wall";
import { archCurve, fitArch, pierLayout, type Arch, type ArchShape, type PierLayout } from "./viaduct_layout";

export const VIADUCT_TYPE = "ParamViaduct";

const percent = { role: "percent" as const };

export const VIADUCT_DECLARATIONS = withPathFamily([
  declare.choice("style", "Style", ["arches", "pillars"], "arches"),
  declare.section("spans", "Spans"),
  declare.length("spanLength", "Span length", 20000, { min: 500, max: 1e6 }),
  declare.section("deck", "Deck"),
  declare.length("deckWidth", "Deck width", 5600, { min: 500, max: 100000 }),
  declare.length("deckThickness", "Deck thickness", 800, { min: 50, max: 20000 }),
  declare.length("verticalOffset", "Vertical offset", 0, { min: -1e7, max: 1e7 }),
  declare.length("parapetHeight", "Parapet height", 1100, { min: 0, max: 5000, step: 50 }),
  declare.length("parapetThickness", "Parapet thickness", 400, { min: 20, max: 2000, details: true }),
  declare.length("corniceHeight", "Cornice height", 400, { min: 0, max: 20000, step: 50 }),
  declare.length("corniceProjection", "Cornice projection", 250, { min: 0, max: 5000, step: 50, details: true }),
  declare.length("lateralOffset", "Lateral offset", 0, { min: -100000, max: 100000, details: true }),
  declare.section("supports", "Supports"),
  declare.length("pierThickness", "Pier thickness", 3000, { min: 100, max: 50000 }),
  declare.length("pierWidth", "Pier width", 0, { min: 0, max: 100000, details: true }),
  declare.length("pierOffset", "Pier offset", 0, { min: -1e6, max: 1e6, step: 500 }),
  declare.bool("abutments", "Abutments", true),
  declare.scalar("pierBatter", "Pier batter", 0.03, { min: 0, max: 0.3, step: 0.01, ...percent }),
  declare.length("pierProjection", "Pier projection", 150, { min: 0, max: 5000, step: 50 }),
  declare.length("plinthHeight", "Plinth height", 0, { min: 0, max: 100000, step: 100 }),
  declare.length("plinthProjection", "Plinth projection", 250, { min: 0, max: 5000, step: 50, details: true }),
  declare.length("level", "Level height", 0, { min: -1e7, max: 1e7 }),
  declare.section("arches", "Arches"),
  declare.choice("archShape", "Arch shape", ["round", "segmental", "pointed"], "round"),
  declare.scalar("riseRatio", "Rise ratio", 0.35, { min: 0.05, max: 1, step: 0.01, ...percent }),
  declare.length("ringThickness", "Ring thickness", 900, { min: 100, max: 10000 }),
  declare.length("ringProjection", "Ring projection", 100, { min: 0, max: 5000, step: 50 }),
  declare.section("materials", "Materials"),
  declare.material("structureMaterial", "Structure material", "stone_ashlar"),
  declare.material("deckMaterial", "Deck material", "stone_ashlar"),
  declare.material("pierMaterial", "Pier material", "stone_ashlar"),
  declare.material("plinthMaterial", "Plinth material", "stone_rubble"),
  declare.material("ringMaterial", "Ring material", "stone_ashlar"),
  declare.bool("ground", "Ground", false, { details: true }),
]);

/** The derived sizes, plan units. */
export interface Viaduct {
  scale: number;
  style: "arches" | "pillars";
  span: number;
  deckWidth: number;
  deckThickness: number;
  verticalOffset: number;
  parapetHeight: number;
  parapetThickness: number;
  corniceHeight: number;
  corniceProjection: number;
  lateralOffset: number;
  pierThickness: number;
  pierWidth: number;
  pierOffset: number;
  abutments: boolean;
  batter: number;
  pierProjection: number;
  plinthHeight: number;
  plinthProjection: number;
  level: number;
  archShape: ArchShape;
  riseRatio: number;
  ringThickness: number;
  ringProjection: number;
}

export function viaductOf(view: ParameterView, scale = 1): Viaduct {
  const length = (name: string) => planLength(view, name, scale);
  return {
    scale,
    style: view.choice("style") === "pillars" ? "pillars" : "arches",
    span: length("spanLength"),
    deckWidth: Math.max(1 / scale, length("deckWidth")),
    deckThickness: Math.max(1 / scale, length("deckThickness")),
    verticalOffset: length("verticalOffset"),
    parapetHeight: length("parapetHeight"),
    parapetThickness: length("parapetThickness"),
    corniceHeight: length("corniceHeight"),
    corniceProjection: length("corniceProjection"),
    lateralOffset: length("lateralOffset"),
    pierThickness: Math.max(1 / scale, length("pierThickness")),
    pierWidth: length("pierWidth"),
    pierOffset: length("pierOffset"),
    abutments: view.bool("abutments"),
    batter: view.boundedFloat("pierBatter"),
    pierProjection: length("pierProjection"),
    plinthHeight: length("plinthHeight"),
    plinthProjection: length("plinthProjection"),
    level: length("level"),
    archShape: view.choice("archShape") as ArchShape,
    riseRatio: view.boundedFloat("riseRatio"),
    ringThickness: length("ringThickness"),
    ringProjection: length("ringProjection"),
  };
}

interface Materials {
  structure: Material;
  deck: Material;
  pier: Material;
  plinth: Material;
  ring: Material;
}

function materialsOf(view: ParameterView): Materials {
  return {
    structure: view.material("structureMaterial"),
    deck: view.material("deckMaterial"),
    pier: view.material("pierMaterial"),
    plinth: view.material("plinthMaterial"),
    ring: view.material("ringMaterial"),
  };
}

/** A rectangle of the cross-section (x across, y up from the deck top), counter-clockwise. */
function rectangle(x0: number, x1: number, y0: number, y1: number): Vec2[] {
  return [new Vec2(x0, y0), new Vec2(x1, y0), new Vec2(x1, y1), new Vec2(x0, y1)];
}

/**
 * The deck's cross-section about the path as overlapping rectangles: the
 * slab, a cornice on each edge and a parapet on each edge. Each is swept on
 * its own and the union joins them, so no sweep has to cap a polygon with
 * collinear corners.
 */
export function deckProfiles(v: Viaduct): Vec2[][] {
  const half = v.deckWidth / 2;
  const D = v.deckThickness;
  const ch = Math.min(v.corniceHeight, D);
  const cp = v.corniceProjection;
  const pt = Math.min(Math.max(0, v.parapetThickness), 0.4 * half);
  const profiles = [rectangle(-half, half, -D, 0)];
  for (const side of [-1, 1]) {
    const span = (inner: number, outer: number): [number, number] => (side > 0 ? [inner, outer] : [-outer, -inner]);
    if (cp > 0 && ch > 0) profiles.push(rectangle(...span(half - Math.min(cp, half / 2), half + cp), -ch, 0));
    if (v.parapetHeight > 0 && pt > 0) profiles.push(rectangle(...span(half - pt, half), -Math.min(D / 2, ch > 0 && cp > 0 ? ch / 2 : D / 2), v.parapetHeight));
  }
  return profiles;
}

/** The layout of a path, plan units. */
export function layoutOf(axis: PathAxis, v: Viaduct): PierLayout {
  return pierLayout({ length: axis.length, closed: axis.closed, span: v.span, pierThickness: v.pierThickness, pierOffset: v.pierOffset, abutments: v.abutments, tolerance: PATH_TOLERANCE });
}

function sweptDeck(path: Polyline3d, v: Viaduct, material: Material): TriMesh[] {
  const options = { ...familySweep(material, v.scale), profileOffset: { x: 0, y: v.verticalOffset } };
  return deckProfiles(v).flatMap((profile) => {
    const result = sweep(path, [{ outer: profile }], options);
    return result.ok ? [result.mesh] : [];
  });
}

/** The deck's underside at a distance, absolute height. */
function undersideAt(axis: PathAxis, v: Viaduct): (s: number) => number {
  return (s) => axis.height(s) + v.verticalOffset - v.deckThickness;
}

/** A block about a point of the path, turned with it: base a (along) x b (across) at z0, top c x d at z1. */
function blockAt(axis: PathAxis, s: number, a: number, b: number, c: number, d: number, z0: number, z1: number, material: Material): TriMesh {
  const p = axis.position(s);
  const t = axis.tangent(s);
  return pyramidFrustum(a, b, c, d, z1 - z0, material).transformed(Mat4.translation(p.x, p.y, z0).multiply(Mat4.rotationZ(Math.atan2(t.y, t.x))));
}

/** A pier or pilaster from z1 down to the level, spread by the batter, standing on a plinth when there is room for one. */
function pierWithPlinth(axis: PathAxis, s: number, along: number, across: number, top: number, v: Viaduct, m: Materials, parts: TriMesh[]): void {
  const height = top - v.level;
  if (!(height > PATH_TOLERANCE)) return;
  const spread = (h: number) => 2 * h * v.batter;
  const plinth = v.plinthHeight > 0 && height > v.plinthHeight + v.plinthProjection;
  const bottom = plinth ? v.level + v.plinthHeight / 2 : v.level;
  const h = top - bottom;
  parts.push(blockAt(axis, s, along + spread(h), across + spread(h), along, across, bottom, top, m.pier));
  if (plinth) {
    const grow = 2 * v.plinthProjection + spread(height);
    parts.push(blockAt(axis, s, along + grow, across + grow, along + grow, across + grow, v.level, v.level + v.plinthHeight, m.plinth));
  }
}

function pillarsAlong(path: Polyline3d, v: Viaduct, m: Materials, parts: TriMesh[]): void {
  const axis = new PathAxis(path);
  const underside = undersideAt(axis, v);
  const distances = axis.vertexDistances();
  for (const [from, to] of positiveStretches(distances, (s) => underside(s) - v.level)) {
    const whole = from <= PATH_TOLERANCE && to >= axis.length - PATH_TOLERANCE;
    parts.push(...sweptDeck(whole ? path : path.subPolyline(from, to), v, m.deck));
  }
  const W = v.deckWidth;
  const D = v.deckThickness;
  const pierWidth = v.pierWidth > 0 ? Math.min(v.pierWidth, W - D / 2) : W - D / 2;
  const margin = (W - pierWidth) / 2;
  const midDeck = (s: number) => axis.height(s) + v.verticalOffset - D / 2;
  for (let [a, b] of layoutOf(axis, v).piers) {
    if (!axis.closed) {
      a = Math.max(a, margin);
      b = Math.min(b, axis.length - margin);
    }
    if (!(b - a > PATH_TOLERANCE) || !(midDeck(a) > v.level && midDeck(b) > v.level)) continue;
    const centre = (a + b) / 2;
    pierWithPlinth(axis, centre, b - a, pierWidth, Math.min(midDeck(a), midDeck(b)), v, m, parts);
  }
}

/** The arches of the layout's openings that fit under the deck; a closed path's wrap-around opening may end past the length. */
export function viaductArches(axis: PathAxis, v: Viaduct, layout: PierLayout): Arch[] {
  const underside = undersideAt(axis, v);
  const wrap = (s: number) => (axis.closed && s > axis.length ? s - axis.length : s);
  const above = (s: number) => underside(wrap(s)) - v.level;
  const arches: Arch[] = [];
  for (const [a, b] of layout.openings) {
    const arch = fitArch(a, b, { shape: v.archShape, riseRatio: v.riseRatio, ringThickness: v.ringThickness, underside: above });
    if (arch) arches.push(arch);
  }
  return arches;
}

/** The soffit curve of every arch as (distance, height above the level) points, wrapped into [0, L] on a closed path. */
function soffitPieces(axis: PathAxis, arches: readonly Arch[]): [number, number][][] {
  const pieces: [number, number][][] = [];
  for (const arch of arches) {
    const curve = archCurve(arch).map(([s, z]): [number, number] => [s, Math.max(0, z)]);
    if (!axis.closed || arch.end <= axis.length) {
      pieces.push(curve);
      continue;
    }
    // Split at the closing point: the height there ends one piece and starts the other.
    const L = axis.length;
    const k = curve.findIndex(([s]) => s >= L);
    const [s0, z0] = curve[k - 1]!;
    const [s1, z1] = curve[k]!;
    const atSeam = z0 + ((z1 - z0) * (L - s0)) / (s1 - s0 || 1);
    const before = [...curve.slice(0, k), [L, atSeam] as [number, number]];
    const after = [[0, atSeam] as [number, number], ...curve.slice(k).filter(([s]) => s > L).map(([s, z]): [number, number] => [s - L, z])];
    pieces.push(before, after);
  }
  return pieces;
}

function interpolate(curve: readonly [number, number][], s: number): number {
  for (let i = 0; i + 1 < curve.length; i++) {
    const a = curve[i]!;
    const b = curve[i + 1]!;
    const s0 = a[0];
    const s1 = b[0];
    if (s >= s0 && s <= s1) return s1 > s0 ? a[1] + ((b[1] - a[1]) * (s - s0)) / (s1 - s0) : Math.max(a[1], b[1]);
  }
  return 0;
}

/** Whether each piece ends where or before the next one starts (then at most one piece holds a distance). */
function runInOrder(pieces: readonly (readonly [number, number][])[]): boolean {
  for (let i = 0; i + 1 < pieces.length; i++) {
    const piece = pieces[i]!;
    if (!(piece[piece.length - 1]![0] <= pieces[i + 1]![0]![0])) return false;
  }
  return true;
}

/**
 * The first piece holding s: after its start and up to its end when `entering`,
 * else from its start and before its end (1e-9 either way). Pieces in order are
 * searched by halving (one piece at most can hold s), others one by one.
 */
function pieceHolding(pieces: readonly (readonly [number, number][])[], ordered: boolean, s: number, entering: boolean): readonly [number, number][] | undefined {
  const holds = (p: readonly [number, number][]) => (entering ? s > p[0]![0] + 1e-9 && s <= p[p.length - 1]![0] + 1e-9 : s >= p[0]![0] - 1e-9 && s < p[p.length - 1]![0] - 1e-9);
  if (!ordered) return pieces.find(holds);
  // The last piece starting before s (as the test reads the start); only it can hold s.
  let low = 0;
  let high = pieces.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    const start = pieces[middle]![0]![0];
    if (entering ? s > start + 1e-9 : s >= start - 1e-9) {
      found = middle;
      low = middle + 1;
    } else high = middle - 1;
  }
  return found >= 0 && holds(pieces[found]!) ? pieces[found] : undefined;
}

/** Sorted distances without near repeats. */
function uniqueSorted(values: number[], from: number, to: number): number[] {
  const sorted = values.filter((s) => s >= from && s <= to).sort((a, b) => a - b);
  const out: number[] = [];
  for (const s of sorted) if (out.length === 0 || s - out[out.length - 1]! > 1e-9) out.push(s);
  return out;
}

function archesWall(path: Polyline3d, v: Viaduct, m: Materials, parts: TriMesh[]): void {
  const axis = new PathAxis(path);
  const underside = undersideAt(axis, v);
  const layout = layoutOf(axis, v);
  const arches = viaductArches(axis, v, layout);
  const pieces = soffitPieces(axis, arches);
  const W = v.deckWidth;
  // The wall stays a hair inside the deck's faces so that their union has no coincident faces.
  const wallHalf = (v.pierWidth > 0 ? Math.min(v.pierWidth, W) : W) / 2 - 0.005 * W;
  // The piers batter below the lowest springing; above it the faces stand upright, so the rings project evenly.
  const lowestSpringing = arches.length > 0 ? v.level + Math.min(...arches.map((arch) => arch.springing)) : undefined;
  const halfWidth = (s: number, z: number) => wallHalf + v.batter * Math.max(0, (lowestSpringing ?? underside(s)) - z);
  const top = (s: number) => underside(s) + v.deckThickness / 2;
  const stretches = positiveStretches(axis.vertexDistances(), (s) => underside(s) - v.level);
  for (const [from, to] of stretches) {
    const whole = axis.closed && from <= PATH_TOLERANCE && to >= axis.length - PATH_TOLERANCE;
    const inside = pieces.filter((piece) => piece[0]![0] >= from - 1e-9 && piece[piece.length - 1]![0] <= to + 1e-9);
    const distances = uniqueSorted([from, to, ...axis.vertexDistances(), ...inside.flatMap((piece) => piece.map(([s]) => s))], from, to);
    const ordered = runInOrder(inside);
    const heightIn = (s: number) => {
      const p = pieceHolding(inside, ordered, s, true);
      return p === undefined ? 0 : interpolate(p, s);
    };
    const heightOut = (s: number) => {
      const p = pieceHolding(inside, ordered, s, false);
      return p === undefined ? 0 : interpolate(p, s);
    };
    const stations: WallStation[] = distances.map((s) => {
      const t = top(s);
      const bottom = (h: number) => Math.min(v.level + h, t - PATH_TOLERANCE);
      return { s, top: t, bottomIn: bottom(heightIn(s)), bottomOut: bottom(heightOut(s)) };
    });
    const first = stations[0]!;
    const last = stations[stations.length - 1]!;
    if (!whole) {
      first.bottomIn = first.bottomOut;
      last.bottomOut = last.bottomIn;
    } else {
      first.bottomIn = last.bottomIn;
      last.bottomOut = first.bottomOut;
    }
    parts.push(pathWall(axis, stations, { halfWidth, material: m.structure, textureScale: 0.001 * v.scale, closed: whole }));
  }
  archRings(axis, v, m, arches, layout, wallHalf, parts);
  for (const [a, b] of layout.piers) {
    if (v.pierProjection <= 0) continue;
    const centre = (a + b) / 2;
    const along = b - a + 2 * v.pierProjection;
    const across = 2 * wallHalf + 2 * v.pierProjection;
    pierWithPlinth(axis, centre, along, across, underside(centre) + v.deckThickness / 4, v, m, parts);
  }
}

/** The heights above the level of the ring round an arch at a distance: its lower edge and its outer edge, none outside it. */
function ringBand(arch: Arch, t: number): { from: number; to: number; lower: (s: number) => number; upper: (s: number) => number } {
  const h = (arch.end - arch.start) / 2;
  const mid = arch.start + h;
  const sp = arch.springing;
  const curve = archCurve(arch);
  const lowerInside = (s: number) => interpolate(curve, s);
  if (arch.shape === "pointed" && arch.rise >= h) {
    const R = (h * h + arch.rise * arch.rise) / (2 * h);
    const circle = (centre: number) => (s: number) => sp + Math.sqrt(Math.max(0, (R + t) ** 2 - (s - centre) ** 2));
    const left = circle(arch.start + R);
    const right = circle(arch.end - R);
    return { from: arch.start - t, to: arch.end + t, lower: (s) => (s < arch.start || s > arch.end ? sp : lowerInside(s)), upper: (s) => (s <= mid ? left(s) : right(s)) };
  }
  const R = Math.max(arch.rise, (h * h + arch.rise * arch.rise) / (2 * arch.rise));
  const cz = sp + arch.rise - R;
  const reach = (t * h) / R;
  const endRise = (t * (sp - cz)) / R;
  const lower = (s: number) => {
    if (s < arch.start) return sp + (endRise * (arch.start - s)) / reach;
    if (s > arch.end) return sp + (endRise * (s - arch.end)) / reach;
    return lowerInside(s);
  };
  return { from: arch.start - reach, to: arch.end + reach, lower, upper: (s) => cz + Math.sqrt(Math.max(0, (R + t) ** 2 - (s - mid) ** 2)) };
}

function archRings(axis: PathAxis, v: Viaduct, m: Materials, arches: readonly Arch[], layout: PierLayout, wallHalf: number, parts: TriMesh[]): void {
  const k = v.ringProjection;
  if (!(k >= 4 * PATH_TOLERANCE)) return;
  const largest = Math.max(0, ...layout.openings.map(([a, b]) => b - a));
  const t = Math.min(v.ringThickness - k, largest / 2 - PATH_TOLERANCE);
  if (!(t > PATH_TOLERANCE)) return;
  const underside = undersideAt(axis, v);
  const vertices = axis.vertexDistances();
  for (const arch of arches) {
    const touchesEnd = !axis.closed && (arch.start <= PATH_TOLERANCE || arch.end >= axis.length - PATH_TOLERANCE);
    if (touchesEnd || (axis.closed && arch.end > axis.length)) continue;
    const band = ringBand(arch, t);
    if (band.from < 0 || band.to > axis.length) continue;
    // The ring's soffit sits a little above the wall's so that the two never share a face.
    const lift = 0.1 * t;
    // The ring's stations are the wall's (its arch and the path's vertices) and its two ends, so that both follow a curve by the same chords.
    const distances = uniqueSorted([band.from, band.to, ...archCurve(arch).map(([s]) => s), ...vertices.filter((s) => s >= band.from && s <= band.to)], band.from, band.to);
    const stations: WallStation[] = distances.map((s, i) => {
      const lower = v.level + band.lower(s) + lift;
      // The ends keep a tenth of the thickness: a knife edge would leave the union with a pinched corner.
      const upper = Math.max(lower + 0.1 * t, Math.min(v.level + band.upper(s), underside(s) - k));
      return { s, top: upper, bottomIn: lower, bottomOut: lower };
    });
    const halfWidth = () => wallHalf + k;
    parts.push(pathWall(axis, stations, { halfWidth, material: m.ring, textureScale: 0.001 * v.scale, closed: false }));
  }
}

function buildParts(view: ParameterView, scale = 1): TriMesh[] {
  const v = viaductOf(view, scale);
  const m = materialsOf(view);
  const parts: TriMesh[] = [];
  for (const original of readPaths(view)) {
    const path = offsetPath(original, v.lateralOffset);
    if (v.style === "pillars") {
      pillarsAlong(path, v, m, parts);
      continue;
    }
    parts.push(...sweptDeck(path, v, m.deck));
    archesWall(path, v, m, parts);
  }
  return parts;
}

function planShapes(view: ParameterView, scale = 1): PlanShape[] {
  const v = viaductOf(view, scale);
  const paths = readPaths(view).map((path) => offsetPath(path, v.lateralOffset));
  const half = v.deckWidth / 2;
  const shapes = planStrips(view, paths, half, half);
  const color = lineStyleOf(view).styleLineColor ?? { r: 0.25, g: 0.25, b: 0.25, a: 1 };
  for (const path of paths) {
    const axis = new PathAxis(path);
    for (const [a, b] of layoutOf(axis, v).piers) {
      const corner = (s: number, side: number) => {
        const p = axis.beside(Math.min(s, axis.length), side * half, 0);
        return { x: p.x, y: p.y };
      };
      shapes.push({ points: [corner(a, -1), corner(b, -1), corner(b, 1), corner(a, 1)], color, dash: [0.3 * half, 0.2 * half] });
    }
  }
  return shapes;
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const arches = view.choice("style") === "arches";
  switch (name) {
    case "arches":
    case "archShape":
    case "ringThickness":
    case "ringProjection":
    case "ringMaterial":
      return arches;
    case "riseRatio":
      return arches && view.choice("archShape") !== "round";
    case "plinthProjection":
    case "plinthMaterial":
      return view.float("plinthHeight") > 0;
    default:
      return isPathFamilyParameterShown(name);
  }
}

export const VIADUCT: ParametricType = {
  typeName: VIADUCT_TYPE,
  kinds: [{ id: "viaduct", label: "Viaduct", declarations: VIADUCT_DECLARATIONS }],
  solid: true,
  planUnits: true,
  buildsByUnion: true,
  buildParts,
  isParameterShown,
  planShapes,
  mirrorFix: (view) => pathMirrorFix(view, (v) => v.parameters.set("lateralOffset", "f", -v.float("lateralOffset"))),
};
