// Banks that join a track bed standing above the ground to a level plane:
// stations from the ribbon of the bed, the runs of stations above the plane,
// feet pushed outward by the slope's run (capped on the inner side of bends,
// never stepping backwards), banks whose outline crosses itself split where
// they turn by more than a quarter turn or where a foot becomes held, and per
// bank a closed solid of bed (flat, or the strips of a cross profile),
// slopes (with an optional ditch step), base (its normals averaged across
// gentle kinks) and end faces.
import { Vec2, type Point2Like } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { defaultMaterial, type Material } from "../../../render/materials/material";
import { faceNormal } from "../../../render/mesh/face_normal";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import type { Polyline3d } from "../../../track/geometry/polyline3d";
import { BuilderMesh, TEXTURE_SCALE } from "../builder_mesh";
import { triangulatePlanarPolygon } from "../planar_triangulation";
import { ribbon } from "./ribbon";

export interface BankOptions {
  /** Height of the level ground plane. */
  plane: number;
  /** Run per rise of the slopes. */
  slope: number;
  /** Track bed width. */
  width: number;
  segments?: number;
  /** Moves the bed's top edges across (x) and up (y). */
  profileOffset?: Point2Like;
  /** Raises the plane at an arc length. */
  level?: (s: number) => number;
  /**
   * The bed's cross profile between its top edges: points with x across from
   * the centre line (-W/2 at the left edge) and y up from the line between
   * the top edges; none gives one flat face.
   */
  bedProfile?: readonly Point2Like[];
  /** The heights above the plane, by arc length, between which each slope steps outward by `ditchWidth`. */
  ditch?: (s: number) => { low: number; high: number };
  ditchWidth?: number;
  bankMaterial?: Material;
  ditchMaterial?: Material;
  trackBedMaterial?: Material;
  textureScale?: number;
}

export interface BankStation {
  s: number;
  left: Vec3;
  right: Vec3;
  /** Horizontal, towards the right side. */
  outward: Vec3;
  direction: Vec3;
  up: Vec3;
  /** Largest run of the slope on each side (the bend radius on the inner side of a bend). */
  leftRadius: number;
  rightRadius: number;
}

export interface BankSection {
  station: BankStation;
  leftTop: Vec3;
  rightTop: Vec3;
  leftFoot: Vec3;
  rightFoot: Vec3;
  leftHeld: boolean;
  rightHeld: boolean;
  /** The ditch step on each slope from below: four points (all one where the ditch has no height span); empty without a ditch. */
  leftDitch: Vec3[];
  rightDitch: Vec3[];
}

const NEAR = 1e-6;
/** Neighbouring base segments whose normals differ by less than this share averaged normals. */
const SMOOTH_BASE = (35 * Math.PI) / 180;

/** The circumradius of three points seen from above; infinite when they are in line. */
function circumradius(a: Vec3, b: Vec3, c: Vec3): { radius: number; turn: number } {
  const p = new Vec2(a.x, a.y);
  const q = new Vec2(b.x, b.y);
  const r = new Vec2(c.x, c.y);
  const cross = q.sub(p).cross(r.sub(q));
  const area2 = Math.abs(q.sub(p).cross(r.sub(p)));
  if (area2 <= 1e-12 * Math.max(1, p.distanceSquared(r))) return { radius: Infinity, turn: 0 };
  return { radius: (p.distance(q) * q.distance(r) * r.distance(p)) / (2 * area2), turn: Math.sign(cross) };
}

/** The stations along the bed: top edges, outward direction and the bend radius on each side (window 2 W). */
export function bankStations(path: Polyline3d, options: BankOptions): BankStation[] | string {
  const strip = ribbon(path, options.width, { segments: options.segments });
  if (typeof strip === "string") return strip;
  const { frames } = strip.sampled;
  const offset = options.profileOffset ?? { x: 0, y: 0 };
  const half = Math.abs(options.width) / 2;
  const window = 2 * Math.abs(options.width);
  const positionAt = (s: number) => {
    const clamped = Math.max(0, Math.min(strip.sampled.length, s));
    let k = 0;
    while (k + 1 < frames.length && frames[k + 1]!.s < clamped) k++;
    const a = frames[k]!;
    const b = frames[Math.min(k + 1, frames.length - 1)]!;
    const t = b.s > a.s ? (clamped - a.s) / (b.s - a.s) : 0;
    return a.position.lerp(b.position, t);
  };
  return frames.map((f, k) => {
    const outward = new Vec3(f.right.x, f.right.y, 0).normalize();
    const move = (p: Vec3) => p.addScaled(f.right, offset.x).addScaled(f.up, offset.y);
    const bend = circumradius(positionAt(f.s - window / 2), f.position, positionAt(f.s + window / 2));
    const inner = bend.radius - half;
    return {
      s: f.s,
      left: move(strip.left[k]!),
      right: move(strip.right[k]!),
      outward,
      direction: f.direction,
      up: f.up,
      leftRadius: bend.turn > 0 ? Math.max(0, inner) : Infinity,
      rightRadius: bend.turn < 0 ? Math.max(0, inner) : Infinity,
    };
  });
}

function lerpStation(a: BankStation, b: BankStation, t: number): BankStation {
  return {
    s: a.s + (b.s - a.s) * t,
    left: a.left.lerp(b.left, t),
    right: a.right.lerp(b.right, t),
    outward: a.outward.lerp(b.outward, t).normalize(),
    direction: a.direction.lerp(b.direction, t).normalize(),
    up: a.up.lerp(b.up, t).normalize(),
    leftRadius: Math.min(a.leftRadius, b.leftRadius),
    rightRadius: Math.min(a.rightRadius, b.rightRadius),
  };
}

/** Runs of stations whose higher top edge stands above the plane, with interpolated end stations where it crosses the tolerance. */
function bankRuns(stations: readonly BankStation[], planeAt: (s: number) => number, tolerance: number): { station: BankStation; end: boolean }[][] {
  const height = (st: BankStation) => Math.max(st.left.z, st.right.z) - planeAt(st.s);
  const runs: { station: BankStation; end: boolean }[][] = [];
  let run: { station: BankStation; end: boolean }[] | undefined;
  stations.forEach((st, k) => {
    const above = height(st) > tolerance;
    const previous = stations[k - 1];
    if (previous && above !== height(previous) > tolerance) {
      const h0 = height(previous) - tolerance;
      const h1 = height(st) - tolerance;
      const crossingStation = lerpStation(previous, st, h0 / (h0 - h1));
      if (above) run = [{ station: crossingStation, end: true }];
      else if (run) {
        run.push({ station: crossingStation, end: true });
        runs.push(run);
        run = undefined;
      }
    }
    if (above) {
      run ??= [];
      run.push({ station: st, end: false });
    }
  });
  if (run) runs.push(run);
  return runs.filter((r) => r.length >= 2);
}

/** The ditch's four points on the slope from foot to top: where it reaches the two heights, and both moved outward by the width. */
function ditchStep(foot: Vec3, top: Vec3, outward: Vec3, span: { low: number; high: number }, width: number, plane: number, tolerance: number): Vec3[] {
  const rise = top.z - plane;
  const at = (h: number) => (rise > 0 ? foot.lerp(top, Math.max(0, Math.min(rise, h)) / rise) : foot);
  const low = Math.max(0, Math.min(rise, span.low));
  const high = Math.max(0, Math.min(rise, span.high));
  if (!(high - low > tolerance)) return [at(low), at(low), at(low), at(low)];
  const lower = at(low);
  const upper = at(high);
  return [lower, lower.addScaled(outward, width), upper.addScaled(outward, width), upper];
}

/** The top edges cut at the plane, heights, and the feet pushed outward by the capped run; feet never step backwards. */
function bankSections(
  run: readonly { station: BankStation; end: boolean }[],
  planeAt: (s: number) => number,
  options: BankOptions,
  tolerance: number,
): BankSection[] {
  const slope = options.slope;
  const sections: BankSection[] = [];
  for (const { station, end } of run) {
    const plane = planeAt(station.s);
    let leftTop = station.left;
    let rightTop = station.right;
    const cut = (low: Vec3, high: Vec3) => low.lerp(high, (plane - low.z) / (high.z - low.z));
    if (leftTop.z < plane) leftTop = rightTop.z > plane ? cut(leftTop, rightTop) : rightTop;
    if (rightTop.z < plane) rightTop = leftTop.z > plane ? cut(rightTop, leftTop) : leftTop;
    const heightOf = (p: Vec3) => (end ? 0 : Math.max(0, p.z - plane));
    const foot = (top: Vec3, side: number, radius: number) => {
      const run = heightOf(top) / Math.max(0.01, slope);
      const capped = Math.min(run, radius);
      return { point: new Vec3(top.x, top.y, plane).addScaled(station.outward, side * capped), held: capped < run };
    };
    let left = foot(leftTop, -1, station.leftRadius);
    let right = foot(rightTop, 1, station.rightRadius);
    const previous = sections[sections.length - 1];
    if (previous) {
      const forward = (p: Vec3, q: Vec3) => p.sub(q).dot(station.direction);
      if (forward(left.point, previous.leftFoot) < tolerance) left = { point: previous.leftFoot, held: previous.leftHeld };
      if (forward(right.point, previous.rightFoot) < tolerance) right = { point: previous.rightFoot, held: previous.rightHeld };
    }
    const span = options.ditch?.(station.s);
    const ditch = (foot: Vec3, top: Vec3, side: number) => (span === undefined ? [] : ditchStep(foot, top, station.outward.scale(side), span, Math.max(0, options.ditchWidth ?? 0), plane, tolerance));
    sections.push({
      station,
      leftTop,
      rightTop,
      leftFoot: left.point,
      rightFoot: right.point,
      leftHeld: left.held,
      rightHeld: right.held,
      leftDitch: ditch(left.point, leftTop, -1),
      rightDitch: ditch(right.point, rightTop, 1),
    });
  }
  return sections;
}

/** The bank's outline seen from above: the left feet forward, the right feet back. */
function outlineFromAbove(sections: readonly BankSection[]): Vec2[] {
  const flat = (p: Vec3) => new Vec2(p.x, p.y);
  return [...sections.map((s) => flat(s.leftFoot)), ...[...sections].reverse().map((s) => flat(s.rightFoot))];
}

/** Whether a closed outline crosses itself (edges that share a corner do not count); edges whose boxes are apart are passed over. */
export function outlineCrossesItself(points: readonly Vec2[]): boolean {
  const n = points.length;
  const xs = Float64Array.from(points, (p) => p.x);
  const ys = Float64Array.from(points, (p) => p.y);
  const side = (a: number, b: number, c: number) => (xs[b]! - xs[a]!) * (ys[c]! - ys[a]!) - (ys[b]! - ys[a]!) * (xs[c]! - xs[a]!);
  for (let a = 0; a < n; a++) {
    const b = (a + 1) % n;
    const [minX, maxX] = [Math.min(xs[a]!, xs[b]!), Math.max(xs[a]!, xs[b]!)];
    const [minY, maxY] = [Math.min(ys[a]!, ys[b]!), Math.max(ys[a]!, ys[b]!)];
    for (let c = a + 2; c < n; c++) {
      if (a === 0 && c === n - 1) continue;
      const d = (c + 1) % n;
      if (Math.max(xs[c]!, xs[d]!) < minX || Math.min(xs[c]!, xs[d]!) > maxX || Math.max(ys[c]!, ys[d]!) < minY || Math.min(ys[c]!, ys[d]!) > maxY) continue;
      if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
    }
  }
  return false;
}

/**
 * A bank whose outline crosses itself is split where its outward direction
 * has turned by more than a quarter turn since the last split, or where the
 * held state of its feet changes; never at its ends. Neighbouring pieces
 * share the station they are split at.
 */
export function splitBank(sections: readonly BankSection[]): BankSection[][] {
  if (!outlineCrossesItself(outlineFromAbove(sections))) return [[...sections]];
  const held = (s: BankSection) => `${s.leftHeld}${s.rightHeld}`;
  const pieces: BankSection[][] = [];
  let start = 0;
  let turned = 0;
  for (let k = 1; k + 1 < sections.length; k++) {
    turned += sections[k - 1]!.station.outward.angleTo(sections[k]!.station.outward);
    if (turned > Math.PI / 2 || held(sections[k]!) !== held(sections[k - 1]!)) {
      pieces.push(sections.slice(start, k + 1));
      start = k;
      turned = 0;
    }
  }
  pieces.push(sections.slice(start));
  return pieces.filter((piece) => piece.length >= 2);
}

/** A quad split along the diagonal that keeps both triangles facing alike, each oriented to the facing; short-sided triangles skipped. */
function addBankQuad(out: BuilderMesh, a: Vec3, b: Vec3, c: Vec3, d: Vec3, facing: Vec3, material: number, uv: (p: Vec3) => Vec2): void {
  const apart = b.sub(a).cross(c.sub(a)).dot(c.sub(a).cross(d.sub(a))) < 0;
  const triangles = apart
    ? [
        [a, b, d],
        [b, c, d],
      ]
    : [
        [a, b, c],
        [a, c, d],
      ];
  for (const [p, q, r] of triangles as [Vec3, Vec3, Vec3][]) addBankTriangle(out, p, q, r, facing, material, uv);
}

function addBankTriangle(out: BuilderMesh, p: Vec3, q: Vec3, r: Vec3, facing: Vec3, material: number, uv: (p: Vec3) => Vec2): void {
  if (p.distance(q) < NEAR || q.distance(r) < NEAR || r.distance(p) < NEAR) return;
  const normal = faceNormal(p, q, r);
  if (!normal) return;
  const [x, y, z] = normal.dot(facing) < 0 ? [p, r, q] : [p, q, r];
  const n = normal.dot(facing) < 0 ? normal.negate() : normal;
  out.triangle(out.vertex(x, n, uv(x), material), out.vertex(y, n, uv(y), material), out.vertex(z, n, uv(z), material));
}

/** The cross sections of every bank along the path, one list per bank. */
export function bankSectionsAlong(path: Polyline3d, options: BankOptions): BankSection[][] | string {
  const stations = bankStations(path, options);
  if (typeof stations === "string") return stations;
  const tolerance = Math.max(1e-15, 2e-5 * Math.abs(options.width));
  const planeAt = (s: number) => options.plane + (options.level?.(s) ?? 0);
  return bankRuns(stations, planeAt, tolerance).flatMap((run) => splitBank(bankSections(run, planeAt, options, tolerance)));
}

/**
 * The base of a bank on the plane, facing down: per segment its face normal,
 * at each station the average with the neighbouring segment's when the two
 * differ by less than 35 degrees; uv (± half width, arc length) x scale.
 */
function addBankBase(out: BuilderMesh, sections: readonly BankSection[], halfWidth: number, scale: number): void {
  const down = new Vec3(0, 0, -1);
  const normals = sections.slice(1).map((b, k) => {
    const a = sections[k]!;
    const n = faceNormal(a.leftFoot, a.rightFoot, b.rightFoot) ?? faceNormal(a.leftFoot, b.rightFoot, b.leftFoot) ?? down;
    return n.dot(down) < 0 ? n.negate() : n;
  });
  const smoothed = (own: Vec3, other: Vec3 | undefined) => (other !== undefined && own.angleTo(other) < SMOOTH_BASE ? own.add(other).normalize() : own);
  for (let k = 0; k + 1 < sections.length; k++) {
    const a = sections[k]!;
    const b = sections[k + 1]!;
    const own = normals[k]!;
    const atA = smoothed(own, normals[k - 1]);
    const atB = smoothed(own, normals[k + 1]);
    const corner = (p: Vec3, n: Vec3, side: number, s: number) => out.vertex(p, n, new Vec2(side * halfWidth * scale, s * scale));
    const [la, ra, rb, lb] = [corner(a.leftFoot, atA, -1, a.station.s), corner(a.rightFoot, atA, 1, a.station.s), corner(b.rightFoot, atB, 1, b.station.s), corner(b.leftFoot, atB, -1, b.station.s)];
    const apart = a.rightFoot.sub(a.leftFoot).cross(b.rightFoot.sub(a.leftFoot)).dot(b.rightFoot.sub(a.leftFoot).cross(b.leftFoot.sub(a.leftFoot))) < 0;
    const triangles: [number, number, number][] = apart ? [[la, ra, lb], [ra, rb, lb]] : [[la, ra, rb], [la, rb, lb]];
    for (const [i, j, l] of triangles) {
      const [p, q, r] = [out.mesh.position(i), out.mesh.position(j), out.mesh.position(l)];
      if (p.distance(q) < NEAR || q.distance(r) < NEAR || r.distance(p) < NEAR) continue;
      const normal = faceNormal(p, q, r);
      if (!normal) continue;
      if (normal.dot(own) < 0) out.triangle(i, l, j);
      else out.triangle(i, j, l);
    }
  }
}

/** The bed's top line of a section: the left top edge, the profile's points, the right top edge. */
function bedLine(section: BankSection, profile: readonly Point2Like[], width: number): Vec3[] {
  const half = Math.abs(width) / 2;
  const inner = profile.map((p) => {
    const t = half > 0 ? (p.x + half) / (2 * half) : 0.5;
    return section.leftTop.lerp(section.rightTop, t).addScaled(section.station.up, p.y);
  });
  return [section.leftTop, ...inner, section.rightTop];
}

/** A slope's line from its foot over the ditch step to its top edge (side -1 left, 1 right). */
function slopeLine(section: BankSection, side: number): Vec3[] {
  return side < 0 ? [section.leftFoot, ...section.leftDitch, section.leftTop] : [section.rightFoot, ...section.rightDitch, section.rightTop];
}

/**
 * A slope with its ditch step between two stations: strip by strip from the
 * foot, each facing away from the bank (the step's lower part down, its
 * middle with the slope, its upper part up), the step in the ditch material.
 */
function addDitchedSlope(out: BuilderMesh, lineA: readonly Vec3[], lineB: readonly Vec3[], direction: Vec3, side: number, ditchMaterial: number, uv: (p: Vec3) => Vec2): void {
  for (let j = 0; j + 1 < lineA.length; j++) {
    const across = lineA[j + 1]!.sub(lineA[j]!);
    const facing = side > 0 ? direction.cross(across) : across.cross(direction);
    const material = j >= 1 && j <= 3 ? ditchMaterial : out.material;
    addBankQuad(out, lineA[j]!, lineA[j + 1]!, lineB[j + 1]!, lineB[j]!, facing, material, uv);
  }
}

/** An end face: the cross section from foot to foot over the bed, triangulated in the station's plane, facing away from the bank. */
function addBankEnd(out: BuilderMesh, outline: readonly Vec3[], facing: Vec3, uv: (p: Vec3) => Vec2): void {
  const distinct = outline.filter((p, i) => p.distance(outline[(i + 1) % outline.length]!) >= NEAR);
  // Points in line on a slope (its ditch heights) stay corners of the face, so that it meets the slope's strips.
  const flat = triangulatePlanarPolygon(distinct, [], facing, { repairTJunctions: true });
  for (let t = 0; t + 2 < flat.triangles.length; t += 3) {
    const [p, q, r] = [flat.points[flat.triangles[t]!]!, flat.points[flat.triangles[t + 1]!]!, flat.points[flat.triangles[t + 2]!]!];
    addBankTriangle(out, p, q, r, facing, out.material, uv);
  }
}

/** The banks along the path as closed solids; none where the bed does not stand above the plane. */
export function banks(path: Polyline3d, options: BankOptions): { ok: true; mesh: TriMesh } | { ok: false; error: string } {
  const all = bankSectionsAlong(path, options);
  if (typeof all === "string") return { ok: false, error: all };
  const bankMaterial = options.bankMaterial ?? defaultMaterial();
  const out = new BuilderMesh(bankMaterial);
  const bed = out.addMaterial(options.trackBedMaterial ?? bankMaterial);
  const scale = options.textureScale ?? TEXTURE_SCALE;
  const up = new Vec3(0, 0, 1);
  const profile = options.bedProfile ?? [];
  const ditchMaterial = out.addMaterial(options.ditchMaterial ?? bankMaterial);
  for (const sections of all) {
    for (let k = 0; k + 1 < sections.length; k++) {
      const a = sections[k]!;
      const b = sections[k + 1]!;
      const planar = (p: Vec3) => new Vec2(p.x * scale, p.y * scale);
      const along = (st: BankStation) => (p: Vec3) => new Vec2(st.s * scale, (p.z - options.plane) * scale);
      const outward = a.station.outward;
      if (profile.length === 0) addBankQuad(out, a.leftTop, a.rightTop, b.rightTop, b.leftTop, up, bed, planar);
      else {
        const [lineA, lineB] = [bedLine(a, profile, options.width), bedLine(b, profile, options.width)];
        for (let j = 0; j + 1 < lineA.length; j++) {
          // Each strip faces out of the bed: the strip (left to right) turned a quarter about the direction of travel.
          const facing = lineA[j + 1]!.sub(lineA[j]!).cross(a.station.direction);
          addBankQuad(out, lineA[j]!, lineA[j + 1]!, lineB[j + 1]!, lineB[j]!, facing, bed, planar);
        }
      }
      if (a.leftDitch.length === 0) {
        addBankQuad(out, a.rightTop, a.rightFoot, b.rightFoot, b.rightTop, outward.add(up), out.material, along(a.station));
        addBankQuad(out, a.leftFoot, a.leftTop, b.leftTop, b.leftFoot, outward.negate().add(up), out.material, along(a.station));
      } else {
        addDitchedSlope(out, slopeLine(a, 1), slopeLine(b, 1), a.station.direction, 1, ditchMaterial, along(a.station));
        addDitchedSlope(out, slopeLine(a, -1), slopeLine(b, -1), a.station.direction, -1, ditchMaterial, along(a.station));
      }
    }
    addBankBase(out, sections, Math.abs(options.width) / 2, scale);
    const first = sections[0]!;
    const last = sections[sections.length - 1]!;
    for (const [section, facing] of [
      [first, first.station.direction.negate()],
      [last, last.station.direction],
    ] as const) {
      const planar = (p: Vec3) => new Vec2(p.dot(section.station.outward) * scale, p.z * scale);
      if (profile.length === 0 && section.leftDitch.length === 0) addBankQuad(out, section.leftFoot, section.leftTop, section.rightTop, section.rightFoot, facing, out.material, planar);
      else {
        const bedTop = bedLine(section, profile, options.width);
        addBankEnd(out, [...slopeLine(section, -1), ...bedTop.slice(1, -1), ...slopeLine(section, 1).reverse()], facing, planar);
      }
    }
  }
  return { ok: true, mesh: out.mesh };
}
