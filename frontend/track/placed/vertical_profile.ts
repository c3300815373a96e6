// The vertical profile of a route: heights along it by the cubic Hermite curve
// between the end records, cant from the cant list or by Hermite between the
// end cants, and the up vector at every sample banked by the cant.
import { Vec3, Z_AXIS } from "../../platform/core/vec3";
import { Polyline3d } from "../geometry/polyline3d";
import type { HeightRecord } from "./height_profile";

const MAX_GRADE = Math.tan((80 * Math.PI) / 180);
const MAX_CANT = (80 * Math.PI) / 180;
const ANGLE_STEP = (5 * Math.PI) / 180;
const MAX_SAMPLES = 256;

const clamp = (v: number, limit: number) => Math.min(limit, Math.max(-limit, v));

function clamped(record: HeightRecord): HeightRecord {
  return { height: record.height, grade: clamp(record.grade, MAX_GRADE), cant: clamp(record.cant, MAX_CANT), cantRate: record.cantRate };
}

/** Value and derivative (per unit t) of the cubic Hermite curve. */
export function hermite(p0: number, m0: number, p1: number, m1: number, t: number): [number, number] {
  const t2 = t * t;
  const t3 = t2 * t;
  const value = (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * m1;
  const slope = (6 * t2 - 6 * t) * p0 + (3 * t2 - 4 * t + 1) * m0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 2 * t) * m1;
  return [value, slope];
}

/** The sample count of the profile. */
export function profileSampleCount(length: number, a: HeightRecord, b: HeightRecord, cantCount: number): number {
  const L = length;
  const [hA, gA, cA, rA] = [a.height, a.grade, a.cant, a.cantRate];
  const [hB, gB, cB, rB] = [b.height, b.grade, b.cant, b.cantRate];
  const curvature = Math.max(Math.abs(-6 * hA - 4 * L * gA + 6 * hB - 2 * L * gB), Math.abs(6 * hA + 2 * L * gA - 6 * hB + 4 * L * gB));
  const k1 = Math.ceil(Math.sqrt(curvature / (8 * Math.max(0.001, L * 0.0001))));
  const turning = Math.max(
    2 * Math.abs(Math.atan(gB) - Math.atan(-gA)) + Math.abs(Math.atan(gA)) + Math.abs(Math.atan(gB)),
    2 * Math.abs(cB + cA) + L * (Math.abs(rA) + Math.abs(rB)),
  );
  const k2 = Math.ceil(turning / ANGLE_STEP);
  return Math.min(MAX_SAMPLES, Math.max(2, k1, k2, cantCount - 1));
}

/** Turns v about the unit axis by the angle (Rodrigues). */
function rotateAbout(v: Vec3, axis: Vec3, angle: number): Vec3 {
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  return v.scale(cos).add(axis.cross(v).scale(sin)).add(axis.scale(axis.dot(v) * (1 - cos)));
}

function tilted(direction: Vec3, grade: number): Vec3 {
  return new Vec3(direction.x, direction.y, direction.z + grade * Math.hypot(direction.x, direction.y)).normalize();
}

/** The polyline with the profile of start record A and end record B (both in travel sense) and an optional cant list. */
export function applyVerticalProfile(polyline: Polyline3d, startRecord: HeightRecord, endRecord: HeightRecord, cants?: readonly number[]): Polyline3d {
  const a = clamped(startRecord);
  const b = clamped(endRecord);
  const flat = (r: HeightRecord) => r.height === 0 && r.grade === 0 && r.cant === 0 && r.cantRate === 0;
  const L = polyline.length;
  if ((flat(a) && flat(b) && cants === undefined) || !(L > 0)) return polyline;
  const n = profileSampleCount(L, a, b, cants?.length ?? 0);
  const distances = [...polyline.lengths];
  for (let i = 1; i < n; i++) distances.push((i * L) / n);
  distances.sort((x, y) => x - y);
  const merged: number[] = [];
  for (const s of distances) if (merged.length === 0 || s - merged[merged.length - 1]! >= L * 1e-9) merged.push(s);
  const raised = merged.map((s) => {
    const [h] = hermite(a.height, L * a.grade, b.height, L * b.grade, s / L);
    return polyline.poseAt(s).position.add(new Vec3(0, 0, h));
  });
  const gradeAt = (t: number) => hermite(a.height, L * a.grade, b.height, L * b.grade, t)[1] / L;
  const cantAt = (t: number): number => {
    if (cants !== undefined && cants.length >= 2) {
      const x = t * (cants.length - 1);
      const i = Math.min(cants.length - 2, Math.floor(x));
      return cants[i]! + (cants[i + 1]! - cants[i]!) * (x - i);
    }
    return hermite(a.cant, L * a.cantRate, b.cant, L * b.cantRate, t)[0];
  };
  const last = raised.length - 1;
  const startDirection = tilted(polyline.startDirection ?? raised[1]!.sub(raised[0]!), gradeAt(0));
  const endDirection = tilted(polyline.endDirection ?? raised[last]!.sub(raised[last - 1]!), gradeAt(1));
  const out = new Polyline3d();
  out.defaultUp = polyline.defaultUp;
  out.startDirection = startDirection;
  out.endDirection = endDirection;
  let previousUp: Vec3 = Z_AXIS;
  raised.forEach((point, i) => {
    const direction =
      i === 0 ? startDirection : i === last ? endDirection : raised[i + 1]!.sub(raised[i - 1]!).normalize();
    let up = Z_AXIS.sub(direction.scale(Z_AXIS.dot(direction)));
    if (up.length() < 1e-9) up = previousUp.sub(direction.scale(previousUp.dot(direction)));
    up = up.normalize();
    up = rotateAbout(up, direction, -cantAt(merged[i]! / L)).normalize();
    previousUp = up;
    out.addPoint(point, up);
  });
  return out;
}
