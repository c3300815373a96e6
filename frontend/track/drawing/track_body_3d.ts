// The 3-D track body of a placed piece in its own frame: the ballast
// cross-section (solid or hollow trapezoid) swept along every route, sleepers
// by the sleeper rule (shared between routes where they coincide), the two
// rails with their head tops in their own material, and the centre conductor.
// The route line is the rail top; everything hangs below it by the track
// depth D = ballast height + sleeper height + rail height. Coarser bodies for
// pieces seen small leave details out (`BodyDetail`).
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, Z_AXIS } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { MaterialData } from "../../document/properties/material_value";
import { BuiltinMaterials } from "../../render/materials/builtin_materials";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import type { Polyline3d } from "../geometry/polyline3d";
import type { TrackProfileValues } from "../model/track_profile";
import type { RefExt } from "../placed/ref_ext";
import { coarseRoute } from "./coarse_route";
import { RUSTY_RAILS, RUSTY_RUNNING_SURFACE } from "./display_bits";
import { pieceProfile } from "./piece_profile";

interface Surface {
  color: Rgba;
  metalness: number;
  roughness: number;
}

/** A closed cross-section in the (side, up) plane, counter-clockwise, with the surface of each edge. */
interface CrossSection {
  points: Vec2[];
  surfaces: Surface[];
}

/** One sample of a route with its frame. */
interface RouteFrame {
  point: Vec3;
  tangent: Vec3;
  side: Vec3;
  up: Vec3;
}

export function surfaceOf(material: MaterialData | string): Surface {
  if (typeof material === "string" || material.id !== undefined) {
    const builtin = BuiltinMaterials.material(typeof material === "string" ? material : material.id!);
    if (builtin !== undefined) return { color: builtin.color, metalness: builtin.metalness, roughness: builtin.roughness };
  }
  const data = material as MaterialData;
  return { color: data.color, metalness: data.metalness, roughness: data.roughness };
}

/** The frames at the line's points; a coarser line takes its end tangents from the exact route, so that joints stay closed. */
function frames(line: Polyline3d, exact = line): RouteFrame[] {
  const tangents = line.vertexTangents();
  if (exact !== line) {
    const ends = exact.vertexTangents();
    tangents[0] = ends[0]!;
    tangents[tangents.length - 1] = ends[ends.length - 1]!;
  }
  let previousUp = Z_AXIS;
  return line.points.map((point, i) => {
    const tangent = tangents[i]!;
    const wanted = line.ups?.[i] ?? line.defaultUp;
    let up = wanted.sub(tangent.scale(wanted.dot(tangent)));
    if (up.length() < 1e-9) up = previousUp.sub(tangent.scale(previousUp.dot(tangent)));
    up = up.normalize();
    previousUp = up;
    return { point, tangent, up, side: up.cross(tangent).normalize() };
  });
}

function at(frame: RouteFrame, p: Vec2): Vec3 {
  return frame.point.add(frame.side.scale(p.x)).add(frame.up.scale(p.y));
}

/** The section swept along the frames, each edge with its own vertices (flat across, smooth along), ends capped. */
function sweep(mesh: RenderMesh, line: readonly RouteFrame[], section: CrossSection): void {
  const n = section.points.length;
  for (let e = 0; e < n; e++) {
    const a = section.points[e]!;
    const b = section.points[(e + 1) % n]!;
    const surface = section.surfaces[e]!;
    const edge = b.sub(a);
    const normal2 = new Vec2(edge.y, -edge.x).normalize();
    const strip: [number, number][] = line.map((frame) => {
      const normal = frame.side.scale(normal2.x).add(frame.up.scale(normal2.y));
      const pair = [a, b].map((p) => {
        const q = at(frame, p);
        const v = mesh.addColoredVertex(q.x, q.y, q.z, surface.color, surface.metalness, surface.roughness);
        mesh.setNormal(v, normal.x, normal.y, normal.z);
        return v;
      });
      return [pair[0]!, pair[1]!];
    });
    for (let i = 0; i + 1 < strip.length; i++) {
      const [a0, b0] = strip[i]!;
      const [a1, b1] = strip[i + 1]!;
      // The section's x runs to the left of travel, which mirrors it: wind the strip the other way round.
      mesh.addTriangle(a0, b1, a1);
      mesh.addTriangle(a0, b0, b1);
    }
  }
  if (n < 3) return;
  cap(mesh, line[0]!, section, true);
  cap(mesh, line[line.length - 1]!, section, false);
}

/** An end face of the sweep, fanned from its first point (the sections are convex or drawn as convex pieces). */
function cap(mesh: RenderMesh, frame: RouteFrame, section: CrossSection, start: boolean): void {
  const normal = start ? frame.tangent.negate() : frame.tangent;
  const surface = section.surfaces[0]!;
  const v = section.points.map((p) => {
    const q = at(frame, p);
    const i = mesh.addColoredVertex(q.x, q.y, q.z, surface.color, surface.metalness, surface.roughness);
    mesh.setNormal(i, normal.x, normal.y, normal.z);
    return i;
  });
  for (let i = 1; i + 1 < v.length; i++) {
    if (start) mesh.addTriangle(v[0]!, v[i + 1]!, v[i]!);
    else mesh.addTriangle(v[0]!, v[i]!, v[i + 1]!);
  }
}

function box(mesh: RenderMesh, centre: Vec3, along: Vec3, side: Vec3, up: Vec3, size: Vec3, surface: Surface): void {
  const corner = (i: number, j: number, k: number) =>
    centre.add(along.scale(((i * 2 - 1) * size.x) / 2)).add(side.scale(((j * 2 - 1) * size.y) / 2)).add(up.scale(((k * 2 - 1) * size.z) / 2));
  const faces: [Vec3, Vec3[]][] = [
    [up, [corner(0, 0, 1), corner(1, 0, 1), corner(1, 1, 1), corner(0, 1, 1)]],
    [up.negate(), [corner(0, 0, 0), corner(0, 1, 0), corner(1, 1, 0), corner(1, 0, 0)]],
    [along, [corner(1, 0, 0), corner(1, 1, 0), corner(1, 1, 1), corner(1, 0, 1)]],
    [along.negate(), [corner(0, 0, 0), corner(0, 0, 1), corner(0, 1, 1), corner(0, 1, 0)]],
    [side, [corner(0, 1, 0), corner(0, 1, 1), corner(1, 1, 1), corner(1, 1, 0)]],
    [side.negate(), [corner(0, 0, 0), corner(1, 0, 0), corner(1, 0, 1), corner(0, 0, 1)]],
  ];
  for (const [normal, corners] of faces) {
    const v = corners.map((p) => {
      const i = mesh.addColoredVertex(p.x, p.y, p.z, surface.color, surface.metalness, surface.roughness);
      mesh.setNormal(i, normal.x, normal.y, normal.z);
      return i;
    });
    mesh.addTriangle(v[0]!, v[1]!, v[2]!);
    mesh.addTriangle(v[0]!, v[2]!, v[3]!);
  }
}

export function trackDepth(profile: TrackProfileValues): number {
  return profile.ballastHeight + profile.sleeperHeight + profile.railHeight;
}

function intersect(p: Vec2, d: Vec2, q: Vec2, e: Vec2): Vec2 {
  const denominator = d.x * e.y - d.y * e.x;
  const t = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / denominator;
  return p.add(d.scale(t));
}

/**
 * The ballast trapezoid, or the hollow one (walls measured normal to the
 * slopes, open at the bottom); `kind` "solid" draws a hollow one solid, "top"
 * only a face of the bottom width at the top's height (both sides, the
 * section being two points).
 */
export function ballastSection(profile: TrackProfileValues, depth: number, surface: Surface, kind: BodyDetail["ballast"] = "section"): CrossSection[] {
  const bottom = -depth;
  const top = bottom + profile.ballastHeight;
  const bl = new Vec2(-profile.ballastBottomWidth / 2, bottom);
  const br = new Vec2(profile.ballastBottomWidth / 2, bottom);
  if (kind === "top") return [{ points: [new Vec2(-profile.ballastBottomWidth / 2, top), new Vec2(profile.ballastBottomWidth / 2, top)], surfaces: [surface, surface] }];
  const tr = new Vec2(profile.ballastTopWidth / 2, top);
  const tl = new Vec2(-profile.ballastTopWidth / 2, top);
  const wall = profile.ballastWallThickness;
  if (kind === "solid" || !profile.ballastHollow || !(wall > 0)) return [{ points: [bl, br, tr, tl], surfaces: [surface, surface, surface, surface] }];
  const inward = (a: Vec2, b: Vec2) => {
    const d = b.sub(a).normalize();
    return { p: a.add(new Vec2(-d.y, d.x).scale(wall)), d };
  };
  const right = inward(br, tr);
  const left = inward(tl, bl);
  const roof = { p: new Vec2(0, top - wall), d: new Vec2(1, 0) };
  const floor = { p: new Vec2(0, bottom), d: new Vec2(1, 0) };
  const ibr = intersect(right.p, right.d, floor.p, floor.d);
  const itr = intersect(right.p, right.d, roof.p, roof.d);
  const itl = intersect(left.p, left.d, roof.p, roof.d);
  const ibl = intersect(left.p, left.d, floor.p, floor.d);
  const piece = (points: Vec2[]): CrossSection => ({ points, surfaces: points.map(() => surface) });
  // Three convex pieces: the roof and the two walls.
  return [piece([itl, itr, tr, tl]), piece([ibr, br, tr, itr]), piece([bl, ibl, itl, tl])];
}

/** The rail cross-section (foot, web, head), or one block of the rail's height and head width, with its bottom at height `base`, centred at `offset`. */
export function railSections(profile: TrackProfileValues, offset: number, base: number, rail: Surface, top: Surface, block = false): CrossSection[] {
  const foot = profile.railFootHeight;
  const head = profile.railHeadHeight;
  const web = Math.max(0, profile.railHeight - foot - head);
  const box2 = (w: number, y0: number, h: number, topSurface: Surface): CrossSection => ({
    points: [new Vec2(offset - w / 2, y0), new Vec2(offset + w / 2, y0), new Vec2(offset + w / 2, y0 + h), new Vec2(offset - w / 2, y0 + h)],
    surfaces: [rail, rail, topSurface, rail],
  });
  if (block) return [box2(profile.railHeadWidth, base, profile.railHeight, top)];
  const sections = [box2(profile.railWidth, base, foot, rail), box2(profile.railHeadWidth, base + foot + web, head, top)];
  if (web > 0) sections.splice(1, 0, box2(profile.railWebThickness, base + foot, web, rail));
  return sections;
}

/** Sleeper distances along a route: several routes share n = max(1, floor(L/d)) at part centres; one route n = max(1, round(L/d)) spaced d, centred. */
export function sleeperPositions(length: number, spacing: number, routeCount: number): number[] {
  if (!(spacing > 0) || !(length > 0)) return [];
  if (routeCount > 1) {
    const n = Math.max(1, Math.floor(length / spacing));
    return Array.from({ length: n }, (_, i) => ((i + 0.5) * length) / n);
  }
  const n = Math.max(1, Math.round(length / spacing));
  const start = (length - (n - 1) * spacing) / 2;
  return Array.from({ length: n }, (_, i) => start + i * spacing);
}

/** A route sweeps only when no vertex turns tighter than half the widest section. */
function sweepable(line: Polyline3d, halfWidth: number): boolean {
  const p = line.points;
  for (let i = 1; i + 1 < p.length; i++) {
    const a = p[i - 1]!;
    const b = p[i]!;
    const c = p[i + 1]!;
    const cross = Math.abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    if (cross < 1e-12) continue;
    const radius = (a.distance(b) * b.distance(c) * c.distance(a)) / (2 * cross);
    if (radius < halfWidth) return false;
  }
  return true;
}

/**
 * What a coarser body, for a piece seen small, keeps: the routes followed to
 * within a tolerance, the sleepers or not, each rail as its profile, as one
 * block of the rail's height and head width or not at all (the centre
 * conductor goes with the rails), the ballast as its section, as the solid
 * trapezoid or as its top face only.
 */
export interface BodyDetail {
  chordTolerance?: number;
  sleepers: boolean;
  rails: "profile" | "block" | "none";
  ballast: "section" | "solid" | "top";
}

export const FULL_BODY: BodyDetail = { sleepers: true, rails: "profile", ballast: "section" };

export interface TrackBodyOptions {
  bits: number;
  /** Told once per piece when a route is left out. */
  warn?: (message: string) => void;
  /** Less of the body, for a piece seen small; the full body without. */
  detail?: BodyDetail;
}

/** The 3-D body in the piece's frame; empty while the rail is unknown. */
export function trackBody(piece: RefExt, options: TrackBodyOptions): RenderGroup {
  const rail = piece.sourceRail();
  if (rail === undefined) return new RenderGroup();
  const profile = pieceProfile(piece);
  const depth = trackDepth(profile);
  const ballast = surfaceOf(profile.ballastMaterial);
  const sleeper = surfaceOf(profile.sleeperMaterial);
  const railSurface = options.bits & RUSTY_RAILS ? surfaceOf("iron_rust") : surfaceOf(profile.railMaterial);
  const top = options.bits & RUSTY_RUNNING_SURFACE ? surfaceOf("iron_rust_light") : surfaceOf(profile.railTopMaterial);
  const mesh = new RenderMesh(TRIANGLES);
  const routes = piece.placedRoutes();
  const halfWidth = Math.max(profile.ballastBottomWidth, profile.sleeperLength) / 2;
  const placed: { point: Vec3; direction: Vec3 }[] = [];
  let warned = false;
  const railBase = profile.ballastHeight + profile.sleeperHeight - depth - 0.1;
  const offset = rail.gauge / 2 + profile.railHeadWidth / 2;
  const detail = options.detail ?? FULL_BODY;
  for (const route of routes) {
    const line = route.polyline;
    if (line.points.length < 2) continue;
    if (!sweepable(line, halfWidth)) {
      if (!warned) options.warn?.(`${piece.moduleName} / ${piece.railName}: a route is too tight for its profile to sweep, left out of the 3D body`);
      warned = true;
      continue;
    }
    const sampled = frames(detail.chordTolerance === undefined ? line : coarseRoute(line, detail.chordTolerance), line);
    for (const section of ballastSection(profile, depth, ballast, detail.ballast)) sweep(mesh, sampled, section);
    if (detail.rails !== "none") {
      for (const side of [offset, -offset]) for (const section of railSections(profile, side, railBase, railSurface, top, detail.rails === "block")) sweep(mesh, sampled, section);
    }
    if (profile.centerConductor === "continuous" && detail.rails !== "none") {
      const w = profile.centerConductorWidth / 2;
      const h = profile.centerConductorHeight;
      const points = [new Vec2(-w, railBase), new Vec2(w, railBase), new Vec2(w, railBase + h), new Vec2(-w, railBase + h)];
      sweep(mesh, sampled, { points, surfaces: points.map(() => railSurface) });
    }
    if (!(profile.sleeperHeight > 0) || !detail.sleepers) continue;
    const sleeperHeight = profile.ballastHeight - depth - 0.1 + profile.sleeperHeight / 2 + 0.05;
    for (const s of sleeperPositions(line.length, profile.sleeperDistance, routes.length)) {
      const pose = line.poseAt(s);
      const direction = pose.direction;
      const near = placed.some((other) => other.point.distance(pose.position) < 2.2 * (profile.sleeperWidth / 2) && Math.abs(other.direction.dot(direction)) > 0.98);
      if (near) continue;
      placed.push({ point: pose.position, direction });
      const up = pose.up;
      const side = up.cross(direction).normalize();
      const centre = pose.position.add(up.scale(sleeperHeight));
      box(mesh, centre, direction, side, up, new Vec3(profile.sleeperWidth, profile.sleeperLength, profile.sleeperHeight), sleeper);
      if (profile.centerConductor === "studs") {
        const stud = new Vec3(profile.centerConductorWidth, profile.centerConductorWidth, profile.centerConductorHeight);
        box(mesh, pose.position.add(up.scale(railBase + profile.centerConductorHeight / 2)), direction, side, up, stud, railSurface);
      }
    }
  }
  return new RenderGroup(mesh.indexCount > 0 ? [mesh] : []);
}
