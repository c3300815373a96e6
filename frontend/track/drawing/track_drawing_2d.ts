// The flat drawing of a placed piece in its own frame: the bedding band,
// sleepers, centre, rail and bedding lines, separators at every connector,
// connection marks at joined ones, the rail's drawing children, and red bands
// where a reshaped piece is tighter than its smallest allowed radius.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { LINES, RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { splitDashes } from "../geometry/dashes";
import type { Polyline3d } from "../geometry/polyline3d";
import { TrackSegment } from "../model/track_segments";
import type { RefExt } from "../placed/ref_ext";
import {
  BEDDING_FILL,
  BEDDING_LINES,
  CENTER_LINE,
  CONNECTION_LINES,
  HIDE_MARKINGS,
  SEPARATOR_LINES,
  SLEEPERS,
  TRACK_LINES,
  type RailDisplay,
} from "./display_bits";
import { coarseRoute } from "./coarse_route";
import { pieceProfile } from "./piece_profile";

export const DEFAULT_BEDDING_FILL: Rgba = { r: 0.8, g: 0.78, b: 0.72, a: 1 };
export const DEFAULT_SLEEPER_COLOR: Rgba = { r: 0.5, g: 0.2, b: 0.2, a: 1 };
export const DEFAULT_LINE_COLOR: Rgba = { r: 0.1, g: 0.1, b: 0.1, a: 1 };
const TOO_TIGHT: Rgba = { r: 0.9, g: 0.05, b: 0.05, a: 0.8 };
const DASHES: Record<"solid" | "dashed" | "dotted", number[] | undefined> = { solid: undefined, dashed: [12, 8], dotted: [2, 6] };
/** Layers of the flat drawing, lifted a little each so that the lines sit above the band. */
const LIFT_SLEEPERS = 0.01;
const LIFT_LINES = 0.02;

export interface FlatDrawingOptions {
  bits: number;
  /** The plan's default fill for the bedding band. */
  beddingFill?: Rgba;
  /** The smallest allowed radius of reshaped pieces (plan property when the piece has none). */
  minRadius?: number;
  /** For a drawing seen small: its bands and lines follow each route through fewer points, none further than this from it. */
  chordTolerance?: number;
  /** For a drawing seen so small that the bedding is narrower than a pixel: its band and edge lines become one line along each route. */
  beddingAsLine?: boolean;
  /** The display overrides: the colours, line width and style they set replace the piece's own. */
  overrides?: RailDisplay;
}

/** Points moved sideways (to the left for positive offsets) in the x-y plane. */
export function sideways(polyline: Polyline3d, offset: number, lift = 0): Vec3[] {
  const tangents = polyline.vertexTangents();
  return polyline.points.map((p, i) => {
    const t = tangents[i]!;
    const side = new Vec3(-t.y, t.x, 0);
    const length = side.length();
    const moved = length > 1e-12 ? p.add(side.scale(offset / length)) : p;
    return new Vec3(moved.x, moved.y, moved.z + lift);
  });
}

function bandBetween(mesh: RenderMesh, left: readonly Vec3[], right: readonly Vec3[], color: Rgba): void {
  const l = left.map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  const r = right.map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  for (const v of [...l, ...r]) mesh.setNormal(v, 0, 0, 1);
  for (let i = 0; i + 1 < l.length; i++) {
    mesh.addTriangle(l[i]!, r[i]!, r[i + 1]!);
    mesh.addTriangle(l[i]!, r[i + 1]!, l[i + 1]!);
  }
}

function band(mesh: RenderMesh, polyline: Polyline3d, width: number, color: Rgba, lift = 0): void {
  bandBetween(mesh, sideways(polyline, width / 2, lift), sideways(polyline, -width / 2, lift), color);
}

/** A line: hairline without width, else a band of that width; dashed by the piece's style. */
function strokedLine(fills: RenderMesh, lines: RenderMesh, points: readonly Vec3[], color: Rgba, width: number, dashes: number[] | undefined): void {
  for (const piece of splitDashes(points, dashes)) {
    if (piece.length < 2) continue;
    if (width > 0) {
      const left: Vec3[] = [];
      const right: Vec3[] = [];
      for (let i = 0; i < piece.length; i++) {
        const a = piece[Math.max(0, i - 1)]!;
        const b = piece[Math.min(piece.length - 1, i + 1)]!;
        const t = b.sub(a);
        const side = new Vec3(-t.y, t.x, 0);
        const n = side.length() > 0 ? side.normalize().scale(width / 2) : side;
        left.push(piece[i]!.add(n));
        right.push(piece[i]!.sub(n));
      }
      bandBetween(fills, left, right, color);
      continue;
    }
    const indices = piece.map((p) => lines.addColoredVertex(p.x, p.y, p.z, color));
    for (let i = 0; i + 1 < indices.length; i++) lines.addLine(indices[i]!, indices[i + 1]!);
  }
}

function quad(mesh: RenderMesh, corners: readonly Vec3[], color: Rgba): void {
  const v = corners.map((p) => mesh.addColoredVertex(p.x, p.y, p.z, color));
  for (const i of v) mesh.setNormal(i, 0, 0, 1);
  mesh.addTriangle(v[0]!, v[1]!, v[2]!);
  mesh.addTriangle(v[0]!, v[2]!, v[3]!);
}

/** Radius of the circle through three points (infinite when they are in line). */
function circumradius(a: Vec3, b: Vec3, c: Vec3): number {
  const ab = a.distance(b);
  const bc = b.distance(c);
  const ca = c.distance(a);
  const cross = Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
  return cross < 1e-12 ? Infinity : (ab * bc * ca) / (2 * cross);
}

/** Half the length of the separator lines across the track (the connection marks are as long): the bedding's half width when its edge lines are drawn, else the gauge's. */
export function separatorHalf(bits: number, bedding: number, gauge: number): number {
  return bits & BEDDING_LINES ? bedding / 2 : gauge / 2;
}

export function sleeperCount(length: number, bedding: number): number {
  return Math.round(length / (3 * (bedding / 5)));
}

/** The flat drawing in the piece's frame; empty while the rail is unknown. */
export function flatDrawing(piece: RefExt, options: FlatDrawingOptions): RenderGroup {
  const fills = new RenderMesh(TRIANGLES);
  const sleeperMesh = new RenderMesh(TRIANGLES);
  const strokeFills = new RenderMesh(TRIANGLES);
  const lines = new RenderMesh(LINES);
  const rail = piece.sourceRail();
  if (rail === undefined) return new RenderGroup();
  const bits = options.bits;
  const gauge = rail.gauge;
  const bedding = rail.bedding;
  const overrides = options.overrides ?? {};
  const color = overrides.color ?? piece.lineColor ?? DEFAULT_LINE_COLOR;
  const width = overrides.lineWidth ?? piece.lineWidth;
  const dashes = DASHES[overrides.lineStyle ?? piece.lineStyle];
  const routes = piece.placedRoutes();
  const headWidth = bits & TRACK_LINES ? pieceProfile(piece).railHeadWidth : 0;
  const tolerance = options.chordTolerance;
  for (const route of routes) {
    const exact = route.polyline;
    const line = tolerance === undefined ? exact : coarseRoute(exact, tolerance);
    const beddingFill = overrides.beddingColor ?? piece.beddingColor ?? options.beddingFill ?? DEFAULT_BEDDING_FILL;
    if (options.beddingAsLine) {
      // The edge lines cover the narrow band where they are drawn; the centre line, drawn alike, stands for them.
      if (bits & BEDDING_LINES) {
        if (!(bits & CENTER_LINE)) strokedLine(strokeFills, lines, sideways(line, 0, LIFT_LINES), color, width, dashes);
      } else if (bits & BEDDING_FILL) strokedLine(strokeFills, lines, sideways(line, 0, LIFT_SLEEPERS), beddingFill, 0, undefined);
    } else if (bits & BEDDING_FILL) band(fills, line, bedding, beddingFill);
    if (bits & SLEEPERS) {
      const count = sleeperCount(line.length, bedding);
      const e = bedding / 5;
      const half = (bedding + gauge) / 4;
      for (let i = 0; i < count; i++) {
        const pose = line.poseAt(((i + 0.5) * line.length) / count);
        const d = new Vec3(pose.direction.x, pose.direction.y, 0).normalize().scale(e / 2);
        const s = new Vec3(-d.y, d.x, 0).normalize().scale(half);
        const p = pose.position.add(new Vec3(0, 0, LIFT_SLEEPERS));
        quad(sleeperMesh, [p.sub(d).sub(s), p.add(d).sub(s), p.add(d).add(s), p.sub(d).add(s)], overrides.sleeperColor ?? piece.sleeperColor ?? DEFAULT_SLEEPER_COLOR);
      }
    }
    if (bits & CENTER_LINE) strokedLine(strokeFills, lines, sideways(line, 0, LIFT_LINES), color, width, dashes);
    if (bits & TRACK_LINES) {
      const offset = gauge / 2 + headWidth / 2;
      strokedLine(strokeFills, lines, sideways(line, offset, LIFT_LINES), color, width, dashes);
      strokedLine(strokeFills, lines, sideways(line, -offset, LIFT_LINES), color, width, dashes);
    }
    if (bits & BEDDING_LINES && !options.beddingAsLine) {
      strokedLine(strokeFills, lines, sideways(line, bedding / 2, LIFT_LINES), color, width, dashes);
      strokedLine(strokeFills, lines, sideways(line, -bedding / 2, LIFT_LINES), color, width, dashes);
    }
    const limit = piece.modifiedRail === undefined ? undefined : (piece.minRadius ?? options.minRadius);
    if (limit !== undefined && limit > 0) tooTightBands(fills, exact, bedding, 0.999 * limit);
  }
  const half = separatorHalf(bits, bedding, gauge);
  for (const name of piece.connectorNames()) {
    const pose = piece.localConnectorPose(name);
    if (pose === undefined) continue;
    const d = new Vec3(pose.direction.x, pose.direction.y, 0).normalize();
    const side = new Vec3(-d.y, d.x, 0).scale(half);
    const p = pose.position.add(new Vec3(0, 0, LIFT_LINES));
    if (bits & SEPARATOR_LINES) strokedLine(strokeFills, lines, [p.add(side), p.sub(side)], color, width, undefined);
    if (bits & CONNECTION_LINES && piece.connections.get(name) !== undefined) strokedLine(strokeFills, lines, [p, p.sub(d.scale(half))], color, width, undefined);
  }
  if (!(bits & HIDE_MARKINGS)) {
    for (const child of rail.children ?? []) {
      if (!(child instanceof TrackSegment) || child.isTrack) continue;
      const points = child.polyline().points.map((p) => new Vec3(p.x, p.y, p.z + LIFT_LINES));
      strokedLine(strokeFills, lines, points, child.lineColor ?? { r: 0, g: 0, b: 0, a: 1 }, 0, undefined);
    }
  }
  return new RenderGroup([fills, sleeperMesh, strokeFills, lines].filter((mesh) => mesh.indexCount > 0));
}

/** Red bands of the bedding width where three consecutive route points lie on a circle tighter than the limit. */
function tooTightBands(mesh: RenderMesh, line: Polyline3d, bedding: number, limit: number): void {
  const points = line.points;
  for (let i = 1; i + 1 < points.length; i++) {
    if (circumradius(points[i - 1]!, points[i]!, points[i + 1]!) >= limit) continue;
    const stretch = line.subPolyline(line.lengths[i - 1]!, line.lengths[i + 1]!);
    band(mesh, stretch, bedding, TOO_TIGHT, LIFT_SLEEPERS);
  }
}
