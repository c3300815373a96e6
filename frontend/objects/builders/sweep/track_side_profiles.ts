// Profiles of the solids beside and under track: tunnel cross sections (closed
// and as an open lining), tunnel solids and tubes, cutting volumes and
// embankments with their track bed edge. Sharp corners are doubled so that
// sweeps crease there.
import { Vec2 } from "../../../platform/core/vec2";
import type { Material } from "../../../render/materials/material";
import type { Polyline3d } from "../../../track/geometry/polyline3d";
import type { MeshResult } from "./lathe";
import { sweep, type SweepOptions } from "./sweep";

/** "rect", "round", or any other text for an arch. */
export type TunnelShape = string;

export const DEFAULT_TUNNEL_BOTTOM = -2;

const doubled = (...points: Vec2[]) => points.flatMap((p) => [p, p]);

/** Points of the circle of radius a about (0, cy) at the angles k pi / 12 for the given k. */
function halfCircle(a: number, cy: number, ks: readonly number[]): Vec2[] {
  return ks.map((k) => new Vec2(a * Math.cos((k * Math.PI) / 12), cy + a * Math.sin((k * Math.PI) / 12)));
}

const range = (from: number, to: number) => Array.from({ length: Math.abs(to - from) + 1 }, (_, i) => (from <= to ? from + i : from - i));

/** The closed tunnel profile of half width a and height h over the bottom b. */
export function tunnelProfile(a: number, h: number, shape: TunnelShape, b = DEFAULT_TUNNEL_BOTTOM): Vec2[] {
  const floor = doubled(new Vec2(-a, b), new Vec2(a, b));
  if (shape === "rect") return [...floor, ...doubled(new Vec2(a, h), new Vec2(-a, h))];
  const spring = shape === "round" ? 0 : Math.max(0, h - a);
  return [...floor, new Vec2(a, spring), ...halfCircle(a, spring, range(1, 11)), new Vec2(-a, spring)];
}

/** The open lining profile: up the left wall, over the top and down the right wall to the bottom. */
export function liningProfile(a: number, h: number, shape: TunnelShape, b = DEFAULT_TUNNEL_BOTTOM): Vec2[] {
  if (shape === "rect") return [new Vec2(-a, b), ...doubled(new Vec2(-a, h), new Vec2(a, h)), new Vec2(a, b)];
  const spring = shape === "round" ? 0 : Math.max(0, h - a);
  const arc = halfCircle(a, spring, range(12, 0));
  return shape === "round"
    ? [new Vec2(-a, b), new Vec2(-a, 0), ...arc, new Vec2(a, b)]
    : [new Vec2(-a, b), new Vec2(-a, spring), ...arc, new Vec2(a, spring), new Vec2(a, b)];
}

/** The tunnel's closed profile swept with caps. */
export function tunnelSolid(path: Polyline3d, a: number, h: number, shape: TunnelShape, b = DEFAULT_TUNNEL_BOTTOM, options: SweepOptions = {}): MeshResult {
  return sweep(path, [{ outer: tunnelProfile(a, h, shape, b) }], { ...options, allowSelfIntersection: true, caps: true });
}

export interface TubeSection {
  halfWidth: number;
  height: number;
  shape: TunnelShape;
  bottom?: number;
}

/** The outer profile with the inner one as its hole, swept with caps. */
export function tube(path: Polyline3d, outer: TubeSection, inner: TubeSection, options: SweepOptions = {}): MeshResult {
  const loop = (s: TubeSection) => tunnelProfile(s.halfWidth, s.height, s.shape, s.bottom);
  return sweep(path, [{ outer: loop(outer), holes: [loop(inner)] }], { ...options, allowSelfIntersection: true, caps: true });
}

export interface SlopedSection {
  /** Track bed width. */
  width: number;
  /** Run per rise, at least 0.01. */
  slope: number;
  /** At least 1. */
  height: number;
}

function section(s: SlopedSection): { half: number; run: number; height: number } {
  const height = Math.max(1, s.height);
  return { half: s.width / 2, run: height / Math.max(0.01, s.slope), height };
}

/** The volume a cutting removes: from just below the track bed up to its height; the bottom edge is the track bed. */
export function cuttingProfile(s: SlopedSection): Vec2[] {
  const { half, run, height } = section(s);
  const d = 50 * Math.max(1e-15, 2e-5 * height);
  return doubled(new Vec2(-half, -d), new Vec2(half, -d), new Vec2(half + run, height), new Vec2(-half - run, height));
}

/** The embankment below the track bed; the third edge is the crown. */
export function embankmentProfile(s: SlopedSection): Vec2[] {
  const { half, run, height } = section(s);
  return doubled(new Vec2(-half - run, -height), new Vec2(half + run, -height), new Vec2(half, 0), new Vec2(-half, 0));
}

/** A closed profile with one material per edge, swept with caps. */
export function polygonSolid(path: Polyline3d, profile: readonly Vec2[], edgeMaterials: readonly Material[], options: SweepOptions = {}): MeshResult {
  return sweep(path, [{ outer: profile }], { ...options, edgeMaterials, caps: true });
}

/** The cutting volume along the path, its first edge in the track bed material. */
export function cuttingVolume(path: Polyline3d, s: SlopedSection, material: Material, trackBed: Material, options: SweepOptions = {}): MeshResult {
  return polygonSolid(path, cuttingProfile(s), [trackBed, material, material, material], options);
}

/** The embankment along the path, its crown in the track bed material. */
export function embankment(path: Polyline3d, s: SlopedSection, material: Material, trackBed: Material, options: SweepOptions = {}): MeshResult {
  return polygonSolid(path, embankmentProfile(s), [material, material, trackBed, material], options);
}
