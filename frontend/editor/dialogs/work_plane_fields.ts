// The arithmetic of the workplane editor: a plane as a unit normal n and an
// offset d (the points p with n·p + d = 0), or none while the fields do not
// describe one; the planes each section's fields give, and every field's
// value read back from a plane.
import { Plane3 } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";

export interface EquationPlane {
  normal: Vec3;
  d: number;
}

/** A plane, or none when the fields describe none. */
export type EditedPlane = EquationPlane | undefined;

export interface PlaneFields {
  /** −d·n.z, only for a horizontal plane. */
  height: number | undefined;
  origin: Vec3;
  normal: Vec3;
  azimuthDeg: number;
  elevationDeg: number;
  a: Vec3;
  b: Vec3;
  c: Vec3;
  d: number;
}

const X = new Vec3(1, 0, 0);
const Y = new Vec3(0, 1, 0);
const Z = new Vec3(0, 0, 1);
/** How far the three points lie from the origin. */
const POINT_SPREAD = 10;
const TINY = 1e-12;

/** The editor's plane of a work plane (which stores n·p = offset). */
export function fromWorkPlane(plane: Plane3): EquationPlane {
  return { normal: plane.normal, d: -plane.offset };
}

export function toWorkPlane(plane: EquationPlane): Plane3 {
  return new Plane3(plane.normal, -plane.d);
}

export function isHorizontal(plane: EquationPlane): boolean {
  return Math.abs(Math.abs(plane.normal.dot(Z)) - 1) < 1e-9;
}

/** The plane z = height. */
export function horizontalPlane(height: number): EquationPlane {
  return { normal: Z, d: -height };
}

/** The plane through a point with a normal; none for a zero normal. */
export function planeThrough(origin: Vec3, normal: Vec3): EditedPlane {
  const length = normal.length();
  if (!(length > TINY) || !Number.isFinite(length)) return undefined;
  const unit = normal.scale(1 / length);
  return { normal: unit, d: -unit.dot(origin) };
}

/** The unit normal of an azimuth (clockwise from +Y) and an elevation, straight up from 90°. */
export function normalOfAngles(azimuthDeg: number, elevationDeg: number): Vec3 {
  if (elevationDeg >= 90) return Z;
  const a = (azimuthDeg * Math.PI) / 180;
  const e = (elevationDeg * Math.PI) / 180;
  return new Vec3(Math.cos(e) * Math.sin(a), Math.cos(e) * Math.cos(a), Math.sin(e));
}

/** The plane through three points; none when they do not span one. */
export function planeOfPoints(a: Vec3, b: Vec3, c: Vec3): EditedPlane {
  const plane = Plane3.fromPoints(a, b, c);
  return plane === null ? undefined : fromWorkPlane(plane);
}

/** Every field's value read from the plane. */
export function planeFields(plane: EquationPlane): PlaneFields {
  const n = plane.normal;
  const origin = n.scale(-plane.d);
  const u = n.cross(Math.abs(n.dot(X)) > 0.9 ? Y : X).normalize();
  const v = n.cross(u).normalize();
  const azimuth = (Math.atan2(n.x, n.y) * 180) / Math.PI;
  return {
    height: isHorizontal(plane) ? -plane.d * n.z : undefined,
    origin,
    normal: n,
    azimuthDeg: ((azimuth % 360) + 360) % 360,
    elevationDeg: (Math.asin(Math.max(-1, Math.min(1, n.z))) * 180) / Math.PI,
    a: origin.addScaled(u, POINT_SPREAD),
    b: origin.addScaled(v, POINT_SPREAD),
    c: origin.addScaled(u, -POINT_SPREAD),
    d: plane.d,
  };
}

const signed = (value: number) => `${value >= 0 ? "+" : "-"}${Math.abs(value).toFixed(2)}`;

/** The equation line: "+0.00x+0.00y+1.00z-10.00" for z = 10; `invalid` for no plane. */
export function equationText(plane: EditedPlane, invalid: string): string {
  if (plane === undefined) return invalid;
  const n = plane.normal;
  return `${signed(n.x)}x${signed(n.y)}y${signed(n.z)}z${signed(plane.d)}`;
}
