// Writing a ramp into the chain's pieces. "Bend" lays the chain out flat and
// gives every connector a height record (height, grade, cant, cant rate) from
// the grade and cant profiles, plus explicit cant lists where the cant is not
// a plain Hermite curve; "flat" keeps the pieces' shapes and lays the chain as
// a rigid incline. Both work on the pieces handed in (copies, when the caller
// wants to commit them as one step).
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3, X_AXIS, Z_AXIS } from "../../platform/core/vec3";
import type { RefExt } from "../placed/ref_ext";
import type { CantProfile } from "./cant_profile";
import type { GradeProfile } from "./grade_profile";
import { nearestSample, sampleSlope } from "./grade_profile";
import type { ChainLink } from "./ramp_chain";

/** Cant lists within this of the Hermite curve through their end values are not stored. */
const CANT_LIST_TOLERANCE = 0.002;
const MIN_CANT_SAMPLES = 3;
const MAX_CANT_SAMPLES = 33;

function hermite(p0: number, m0: number, p1: number, m1: number, t: number): number {
  const t2 = t * t;
  const t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
}

/**
 * Places the piece so that its connector meets a point with the chain running
 * along `travel` (horizontal), tilted nose-up by `pitch` about its right axis.
 */
export function placeOnto(piece: RefExt, connector: string, point: Vec3, travel: Vec3, pitch = 0): void {
  piece.setPoseParts(new Pose());
  const local = piece.localConnectorPose(connector);
  if (local === undefined) return;
  const u = new Vec3(travel.x, travel.y, 0).normalize();
  const yaw = Math.atan2(-u.y, -u.x) - Math.atan2(local.direction.y, local.direction.x);
  const rotation = Mat4.rotationAxis(u.cross(Z_AXIS), pitch).multiply(Mat4.rotationZ(yaw));
  const position = point.sub(rotation.applyToPoint(local.position));
  piece.setPoseParts(new Pose(position, rotation.applyToDirection(X_AXIS), rotation.applyToDirection(Z_AXIS)));
  piece.markModified(true);
}

function clearProfiles(piece: RefExt): void {
  for (const name of [...piece.heights.keys()]) piece.setHeightRecord(name, { height: 0, grade: 0, cant: 0, cantRate: 0 });
  for (const key of [...piece.cants.keys()]) {
    const [from, to] = key.split(">");
    piece.setCantProfile(from ?? "", to ?? "", undefined);
  }
}

/** The travel direction out of a connector (its outward direction, made horizontal). */
function outward(piece: RefExt, connector: string): Vec3 | undefined {
  const pose = piece.connectorPose(connector);
  return pose === undefined ? undefined : new Vec3(pose.direction.x, pose.direction.y, 0);
}

/** Lays every piece horizontally on the previous one's exit, starting where the first piece's entry is now. */
export function layFlat(links: readonly ChainLink[]): void {
  const first = links[0];
  if (first === undefined) return;
  const start = first.piece.connectorPose(first.entry);
  if (start === undefined) return;
  let point = start.position;
  let travel = new Vec3(-start.direction.x, -start.direction.y, 0);
  for (const l of links) {
    clearProfiles(l.piece);
    placeOnto(l.piece, l.entry, point, travel);
    const exit = l.piece.connectorPose(l.exit);
    const direction = outward(l.piece, l.exit);
    if (exit === undefined || direction === undefined) return;
    point = exit.position;
    travel = direction;
  }
}

export interface BendProfiles {
  grade: GradeProfile;
  cant: CantProfile | undefined;
}

/** "Bend the track": flat layout, then height records and cant lists from the profiles. */
export function applyBend(links: readonly ChainLink[], profiles: BendProfiles): void {
  layFlat(links);
  const { grade, cant } = profiles;
  const zAt = (x: number) => nearestSample(grade.z, grade.step, x);
  const slopeAt = (x: number) => sampleSlope(grade.z, grade.step, x);
  const cantAt = (x: number) => (cant === undefined ? 0 : nearestSample(cant.angles, cant.step, x));
  const cantRateAt = (x: number) => (cant === undefined ? 0 : sampleSlope(cant.angles, cant.step, x));
  let k = 0;
  for (const l of links) {
    const piece = l.piece;
    const q = l.length;
    const base = piece.position.z;
    piece.setHeightRecord(l.entry, { height: zAt(k) - base, grade: -slopeAt(k), cant: -cantAt(k), cantRate: -cantRateAt(k) });
    piece.setHeightRecord(l.exit, { height: zAt(k + q) - base, grade: slopeAt(k + q), cant: cantAt(k + q), cantRate: cantRateAt(k + q) });
    const a = piece.localConnectorPose(l.entry)!.position;
    const b = piece.localConnectorPose(l.exit)!.position;
    const along = new Vec3(b.x - a.x, b.y - a.y, 0);
    const span = along.lengthSquared();
    const chainDirection = span > 0 ? along.normalize() : X_AXIS;
    for (const name of piece.connectorNames()) {
      if (name === l.entry || name === l.exit) continue;
      const connector = piece.sourceRail()?.connectors.get(name);
      if (connector === undefined) continue;
      const f = span > 0 ? Math.min(1, Math.max(0, connector.position.sub(a).dot(along) / span)) : 0;
      const facing = new Vec3(connector.direction.x, connector.direction.y, 0).dot(chainDirection);
      const height = zAt(k) + (zAt(k + q) - zAt(k)) * f - base;
      piece.setHeightRecord(name, { height, grade: slopeAt(k + f * q) * facing, cant: cantAt(k + q / 2) * Math.sign(facing), cantRate: 0 });
    }
    for (const route of piece.placedRoutes()) {
      const chainRoute = (route.from === l.entry && route.to === l.exit) || (route.from === l.exit && route.to === l.entry);
      if (cant === undefined || !chainRoute) {
        piece.setCantProfile(route.from, route.to, undefined);
        continue;
      }
      const m = Math.min(MAX_CANT_SAMPLES, Math.max(MIN_CANT_SAMPLES, Math.round(q / grade.step) + 1));
      const values = Array.from({ length: m }, (_, i) => cantAt(k + (q * i) / (m - 1)));
      const c0 = cantAt(k);
      const c1 = cantAt(k + q);
      const plain = values.every((v, i) => Math.abs(v - hermite(c0, q * cantRateAt(k), c1, q * cantRateAt(k + q), i / (m - 1))) <= CANT_LIST_TOLERANCE);
      const forward = route.from === l.entry;
      piece.setCantProfile(route.from, route.to, plain ? undefined : forward ? values : values.reverse().map((v) => -v));
    }
    k += q;
  }
}

/** The sum of the pieces' entry-to-exit distances along their entry directions. */
export function flatRun(links: readonly ChainLink[]): number {
  let sum = 0;
  for (const l of links) {
    const a = l.piece.localConnectorPose(l.entry);
    const b = l.piece.localConnectorPose(l.exit);
    if (a === undefined || b === undefined) continue;
    sum += Math.abs(b.position.sub(a.position).dot(a.direction));
  }
  return sum;
}

/** "Keep elements flat": the chain as a rigid incline from h0 to h1; false when the run has no length. */
export function applyFlat(links: readonly ChainLink[], h0: number, h1: number): boolean {
  const run = flatRun(links);
  const first = links[0];
  if (!(run > 0) || first === undefined) return false;
  const pitch = Math.asin(Math.min(1, Math.max(-1, (h1 - h0) / run)));
  const start = first.piece.connectorPose(first.entry);
  if (start === undefined) return false;
  let point = new Vec3(start.position.x, start.position.y, h0);
  let travel = new Vec3(-start.direction.x, -start.direction.y, 0);
  for (const l of links) {
    clearProfiles(l.piece);
    placeOnto(l.piece, l.entry, point, travel, pitch);
    const exit = l.piece.connectorPose(l.exit);
    const direction = outward(l.piece, l.exit);
    if (exit === undefined || direction === undefined) break;
    point = exit.position;
    travel = direction;
  }
  return true;
}
