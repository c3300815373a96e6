// The kit of railway buildings: wall frames (placements between two plan
// points, the wall on the left of A -> B), plain wall runs, walls with
// openings and their glass panes, evenly spaced windows, gable walls, door
// leaves with their swinging pose, door surrounds and tower bodies. All
// lengths are prototype millimetres, z up.
import { Mat4 } from "../../platform/core/mat4";
import type { Point2Like } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { pyramidFrustum } from "../builders/pyramid_frustum";
import { lyingCylinder } from "../builders/revolved_solids";

/** A rectangle in a wall frame; a door gets no glass pane. */
export interface Opening {
  x0: number;
  x1: number;
  bottom: number;
  top: number;
  door?: boolean;
}

export type LeafSide = "left" | "right";

/** Glass panes stand 50 beyond their opening on every side and are 30 thick. */
const PANE_MARGIN = 50;
const PANE_THICKNESS = 30;
/** An opening edge on the wall's outline moves this far inward, so that the outline stays one loop. */
const EDGE_INSET = 1;
/** The lower edge of a gable wall lies this far below its eaves. */
const GABLE_FOOT = 50;

/** The placement of a wall frame from A to B: x along A -> B, y to its left, origin A, z up. */
export function wallFrame(a: Point2Like, b: Point2Like): Mat4 {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  const dx = length > 0 ? (b.x - a.x) / length : 1;
  const dy = length > 0 ? (b.y - a.y) / length : 0;
  return Mat4.fromRows([
    [dx, -dy, 0, a.x],
    [dy, dx, 0, a.y],
    [0, 0, 1, 0],
    [0, 0, 0, 1],
  ]);
}

/** A box from (x0, 0, 0) of max(1, x1 - x0) x t x max(1, h). */
export function wallRun(x0: number, x1: number, h: number, t: number, material: Material): TriMesh {
  return boxFromRanges(x0, x0 + Math.max(1, x1 - x0), 0, t, 0, Math.max(1, h), material);
}

/** The openings clipped to the wall, the empty ones dropped. */
function clippedOpenings(x0: number, x1: number, h: number, openings: readonly Opening[]): Opening[] {
  return openings
    .map((o) => ({ ...o, x0: Math.max(x0, o.x0), x1: Math.min(x1, o.x1), bottom: Math.max(0, o.bottom), top: Math.min(h, o.top) }))
    .filter((o) => o.x1 > o.x0 && o.top > o.bottom);
}

/** Where a run of openings can be cut apart: the middle of the first gap along the axis between the ones before and after it. */
function gapBetween(openings: readonly Opening[], low: (o: Opening) => number, high: (o: Opening) => number): number | undefined {
  const sorted = [...openings].sort((a, b) => low(a) - low(b));
  let reach = high(sorted[0]!);
  for (const o of sorted.slice(1)) {
    if (low(o) >= reach) return (reach + low(o)) / 2;
    reach = Math.max(reach, high(o));
  }
  return undefined;
}

/**
 * The wall's rectangle (x0..x1 by z0..z1 of its frame) with its openings as
 * holes, t thick: cut between openings into pieces of one opening each
 * where their ranges leave a gap, since a face with a row of holes does not
 * triangulate reliably; the pieces meet face to face and unite.
 */
function wallPieces(x0: number, x1: number, z0: number, z1: number, t: number, material: Material, openings: readonly Opening[]): TriMesh[] {
  if (openings.length > 1) {
    const x = gapBetween(openings, (o) => o.x0, (o) => o.x1);
    if (x !== undefined) {
      return [...wallPieces(x0, x, z0, z1, t, material, openings.filter((o) => o.x1 <= x)), ...wallPieces(x, x1, z0, z1, t, material, openings.filter((o) => o.x0 >= x))];
    }
    const z = gapBetween(openings, (o) => o.bottom, (o) => o.top);
    if (z !== undefined) {
      return [...wallPieces(x0, x1, z0, z, t, material, openings.filter((o) => o.top <= z)), ...wallPieces(x0, x1, z, z1, t, material, openings.filter((o) => o.bottom >= z))];
    }
  }
  if (openings.length === 0) return [boxFromRanges(x0, x1, 0, t, z0, z1, material)];
  const inset = (value: number, low: number, high: number) => Math.min(high - EDGE_INSET, Math.max(low + EDGE_INSET, value));
  const holes = openings.map((o) => {
    const a = inset(o.x0, x0, x1);
    const b = inset(o.x1, x0, x1);
    const bottom = inset(o.bottom, z0, z1);
    const top = inset(o.top, z0, z1);
    return [new Vec3(a, 0, bottom), new Vec3(b, 0, bottom), new Vec3(b, 0, top), new Vec3(a, 0, top)];
  });
  const outline = [new Vec3(x0, 0, z0), new Vec3(x1, 0, z0), new Vec3(x1, 0, z1), new Vec3(x0, 0, z1)];
  return [prism(outline, holes, t, new Vec3(0, 1, 0), material)];
}

/**
 * A wall from x0 to x1, h high and t thick in its frame, with the openings
 * as holes (a wall run when none is left) and a glass pane in each opening
 * that is not a door.
 */
export function wallWithOpenings(x0: number, x1: number, h: number, t: number, material: Material, openings: readonly Opening[], glass?: Material): TriMesh[] {
  const kept = clippedOpenings(x0, x1, h, openings);
  if (kept.length === 0) return [wallRun(x0, x1, h, t, material)];
  const parts = wallPieces(x0, x1, 0, h, t, material, kept);
  for (const o of kept) {
    if (o.door === true || glass === undefined) continue;
    const y = (t - PANE_THICKNESS) / 2;
    parts.push(boxFromRanges(o.x0 - PANE_MARGIN, o.x1 + PANE_MARGIN, y, y + PANE_THICKNESS, Math.max(0, o.bottom - PANE_MARGIN), o.top + PANE_MARGIN, glass));
  }
  return parts;
}

/** floor(L / P) windows of the width along a run of length L (none when L < P), centred at L (i + 0.5) / n, from the sill up by the height. */
export function evenlySpacedWindows(length: number, pitch: number, width: number, sill: number, height: number): Opening[] {
  const n = pitch > 0 && length >= pitch ? Math.floor(length / pitch) : 0;
  return Array.from({ length: n }, (_, i) => {
    const c = (length * (i + 0.5)) / n;
    return { x0: c - width / 2, x1: c + width / 2, bottom: sill, top: sill + height };
  });
}

/** A plain wall t thick in its frame from x = 0 to `length`, h0 high at its start and h1 at its end. */
export function trapezoidWall(length: number, h0: number, h1: number, t: number, material: Material): TriMesh {
  const outline = [new Vec3(0, 0, 0), new Vec3(length, 0, 0), new Vec3(length, 0, Math.max(1, h1)), new Vec3(0, 0, Math.max(1, h0))];
  return prism(outline, [], t, new Vec3(0, 1, 0), material);
}

/**
 * The gable between plan points A and B with its apex over C: the pentagon
 * A at the eaves, A and B 50 below, B at the eaves and C at the ridge, t
 * thick on the left of A -> B.
 */
export function gableWall(a: Point2Like, b: Point2Like, apex: Point2Like, eaves: number, ridge: number, t: number, material: Material): TriMesh {
  const outline = [
    new Vec3(a.x, a.y, eaves),
    new Vec3(a.x, a.y, eaves - GABLE_FOOT),
    new Vec3(b.x, b.y, eaves - GABLE_FOOT),
    new Vec3(b.x, b.y, eaves),
    new Vec3(apex.x, apex.y, ridge),
  ];
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  const left = length > 0 ? new Vec3(-(b.y - a.y) / length, (b.x - a.x) / length, 0) : new Vec3(0, 1, 0);
  return prism(outline, [], t, left, material);
}

/**
 * A door leaf w wide, h high and d thick from its hinge at x = 0: (w + 1.5 o)
 * x d x (h + o + s) from z = -s; a left leaf reaches from -o to w + 0.5 o, a
 * right one from -(w + 0.5 o) to o.
 */
export function doorLeaf(w: number, h: number, d: number, side: LeafSide, material: Material, overlap = 0, sink = 0): TriMesh {
  const [x0, x1] = side === "left" ? [-overlap, w + 0.5 * overlap] : [-(w + 0.5 * overlap), overlap];
  return boxFromRanges(x0, x1, 0, d, -sink, h + overlap, material);
}

/**
 * Where a leaf of thickness d hinged at x stands in a wall t thick, opened
 * by u (0..1): centred in the wall and turned about its hinge line, a left
 * leaf by -u x 90 degrees and a right one by +u x 90, so both swing towards -y.
 */
export function leafPose(x: number, t: number, d: number, u: number, side: LeafSide): Mat4 {
  const opened = Math.min(1, Math.max(0, Number.isFinite(u) ? u : 0));
  const angle = ((side === "left" ? -1 : 1) * opened * Math.PI) / 2;
  const y = (t - d) / 2;
  const hinge = Mat4.translation(x, y + d / 2, 0);
  return hinge.multiply(Mat4.rotationZ(angle)).multiply(Mat4.translation(0, -d / 2, 0));
}

export interface DoorSurround {
  centre: number;
  width: number;
  height: number;
  /** The y of the leaf's and the surround's back. */
  back: number;
  surroundFront: number;
  leafFront: number;
  jamb: number;
  head: number;
  leafMaterial: Material;
  surroundMaterial: Material;
}

/** A door leaf between two jambs under a head, all from the same back. */
export function doorSurround(door: DoorSurround): TriMesh[] {
  const { centre: c, width: w, height: h, back: b, surroundFront: f, leafFront: g, jamb: j, head: k } = door;
  const [sy0, sy1] = [Math.min(b, f), Math.max(b, f)];
  return [
    boxFromRanges(c - w / 2, c + w / 2, Math.min(b, g), Math.max(b, g), 0, h, door.leafMaterial),
    boxFromRanges(c - w / 2 - j, c - w / 2, sy0, sy1, 0, h, door.surroundMaterial),
    boxFromRanges(c + w / 2, c + w / 2 + j, sy0, sy1, 0, h, door.surroundMaterial),
    boxFromRanges(c - w / 2 - j, c + w / 2 + j, sy0, sy1, h, h + k, door.surroundMaterial),
  ];
}

/** A flat polygon (plan points at their heights) raised by `thickness`: a roof plane or slab. */
export function raisedPlane(points: readonly Point2Like[], heights: readonly number[], thickness: number, material: Material): TriMesh {
  return prism(
    points.map((p, i) => new Vec3(p.x, p.y, heights[i] ?? 0)),
    [],
    thickness,
    new Vec3(0, 0, 1),
    material,
  );
}

export type TowerRoof = "pyramid" | "flat" | "none";

export interface TowerBody {
  x0: number;
  y0: number;
  /** Width along x and depth along y. */
  sx: number;
  sy: number;
  height: number;
  roof: TowerRoof;
  overhang: number;
  roofHeight: number;
  /** The string course's height; 0 for none. */
  stringCourse: number;
  /** The wall thickness; 0 for a solid body. */
  wallThickness: number;
  /** The dials' radius; 0 for none. */
  dialRadius: number;
  materials: { wall: Material; trim: Material; roof: Material; dial: Material };
}

/** Dials are discs of this many segments, this thick, sunk this far into their face. */
const DIAL_SEGMENTS = 24;
const DIAL_THICKNESS = 110;
const DIAL_SINK = 50;
/** Walls overlap each other and the floor by this much, so that they unite. */
const WALL_OVERLAP = 50;
const TOWER_FLOOR = 200;

/** The height of a tower's dial centres: 1.6 dial radii (at least 1) under the top. */
export function dialCentreHeight(body: TowerBody): number {
  return body.height - 1.6 * Math.max(1, body.dialRadius);
}

/** The walls and floor of a hollow tower (walls at most a third of the smaller side), or one solid block. */
function towerShell(body: TowerBody): TriMesh[] {
  const { x0, y0, sx, sy, height: H } = body;
  const [x1, y1] = [x0 + sx, y0 + sy];
  const { wall, trim } = body.materials;
  if (body.wallThickness <= 0) return [boxFromRanges(x0, x1, y0, y1, 0, H, wall)];
  const w = Math.min(body.wallThickness, Math.min(sx, sy) / 3);
  const inset = w - WALL_OVERLAP;
  return [
    boxFromRanges(x0, x1, y0, y0 + w, 0, H, wall),
    boxFromRanges(x0, x1, y1 - w, y1, 0, H, wall),
    boxFromRanges(x0, x0 + w, y0 + inset, y1 - inset, 0, H, wall),
    boxFromRanges(x1 - w, x1, y0 + inset, y1 - inset, 0, H, wall),
    boxFromRanges(x0 + inset, x1 - inset, y0 + inset, y1 - inset, 0, TOWER_FLOOR, trim),
  ];
}

/** A dial on each face, centred at the dial height and sunk into the face. */
function towerDials(body: TowerBody): TriMesh[] {
  const d = body.dialRadius;
  if (d <= 0) return [];
  const { x0, y0, sx, sy } = body;
  const [cx, cy, z] = [x0 + sx / 2, y0 + sy / 2, dialCentreHeight(body)];
  const reach = DIAL_THICKNESS - DIAL_SINK;
  // A disc along +y from the origin, turned to face each side: front (-y), back (+y), left (-x), right (+x).
  const disc = lyingCylinder(d, DIAL_THICKNESS, DIAL_SEGMENTS, undefined, body.materials.dial);
  return [
    disc.transformed(Mat4.translation(cx, y0 - reach, z)),
    disc.transformed(Mat4.translation(cx, y0 + sy - DIAL_SINK, z)),
    disc.transformed(Mat4.translation(x0 - reach, cy, z).multiply(Mat4.rotationZ(-Math.PI / 2))),
    disc.transformed(Mat4.translation(x0 + sx - DIAL_SINK, cy, z).multiply(Mat4.rotationZ(-Math.PI / 2))),
  ];
}

/** The roof over the body grown by the overhang, from 50 under the top: a pyramid with a 1 x 1 top, or a roof slab under a trim slab. */
function towerRoof(body: TowerBody): TriMesh[] {
  const { x0, y0, sx, sy, height: H, overhang: o } = body;
  const [gx0, gx1, gy0, gy1] = [x0 - o, x0 + sx + o, y0 - o, y0 + sy + o];
  switch (body.roof) {
    case "pyramid":
      return [pyramidFrustum(sx + 2 * o, sy + 2 * o, 1, 1, Math.max(1, body.roofHeight), body.materials.roof).transformed(Mat4.translation(x0 + sx / 2, y0 + sy / 2, H - 50))];
    case "flat":
      return [boxFromRanges(gx0, gx1, gy0, gy1, H - 50, H + 120, body.materials.roof), boxFromRanges(gx0, gx1, gy0, gy1, H + 70, H + 310, body.materials.trim)];
    case "none":
      return [];
  }
}

/** A tower body: its shell, the string course 100 proud on every side under the dials, the dials and the roof. */
export function towerBody(body: TowerBody): TriMesh[] {
  const parts = towerShell(body);
  if (body.stringCourse > 0) {
    const z = dialCentreHeight(body) - Math.max(1, body.dialRadius) - 400;
    parts.push(boxFromRanges(body.x0 - 100, body.x0 + body.sx + 100, body.y0 - 100, body.y0 + body.sy + 100, z, z + body.stringCourse, body.materials.trim));
  }
  return [...parts, ...towerDials(body), ...towerRoof(body)];
}
