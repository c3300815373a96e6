// A position with a direction and an up vector, the placement of elements and cameras.
// Its text form is "position;direction;up", each a vector text "x,y,z".
import { Vec3, vectorLength, X_AXIS, Y_AXIS, Z_AXIS, type Point3Like } from "./vec3";

const PARALLEL_TOLERANCE = 1e-11;

/**
 * The unit part of (x, y, z) across the unit direction, or undefined when
 * (x, y, z) is all but parallel to it; `given`, holding (x, y, z), is kept
 * when it already is that unit part to the last bit.
 */
function unitAcross(direction: Vec3, x: number, y: number, z: number, given?: Vec3): Vec3 | undefined {
  const along = x * direction.x + y * direction.y + z * direction.z;
  const rx = x - direction.x * along;
  const ry = y - direction.y * along;
  const rz = z - direction.z * along;
  const length = vectorLength(rx, ry, rz);
  if (!(length > PARALLEL_TOLERANCE)) return undefined;
  if (length === 1 && given !== undefined && Object.is(rx, x) && Object.is(ry, y) && Object.is(rz, z)) return given;
  return new Vec3(rx / length, ry / length, rz / length);
}

/** The up vector made perpendicular to the direction; the x, then the y axis when up runs along it. No vectors are made on the way: poses are made by the thousand in every step of the running trains. */
function perpendicularUp(direction: Vec3, up: Point3Like): Vec3 {
  return (
    unitAcross(direction, up.x, up.y, up.z, up instanceof Vec3 ? up : undefined) ??
    unitAcross(direction, 1, 0, 0) ??
    unitAcross(direction, 0, 1, 0) ??
    Z_AXIS
  );
}

export class Pose {
  readonly position: Vec3;
  /** Unit direction; a zero direction counts as the x axis. */
  readonly direction: Vec3;
  /** Unit up, perpendicular to the direction. */
  readonly up: Vec3;

  /**
   * `unit`: the direction and up are those of a pose already (a unit
   * direction and the unit up across it, as this constructor made them), kept
   * as they are: made again they could come out a bit apart.
   */
  constructor(position: Point3Like = new Vec3(), direction: Point3Like = X_AXIS, up: Point3Like = Z_AXIS, unit = false) {
    // Vectors are immutable: a given Vec3 is kept, not copied.
    this.position = position instanceof Vec3 ? position : Vec3.from(position);
    if (unit && direction instanceof Vec3 && up instanceof Vec3) {
      this.direction = direction;
      this.up = up;
      return;
    }
    const length = vectorLength(direction.x, direction.y, direction.z);
    // A given unit Vec3 is kept: dividing by a length of exactly 1 would give the same numbers.
    if (length === 1 && direction instanceof Vec3) this.direction = direction;
    else this.direction = length < Number.EPSILON ? X_AXIS : new Vec3(direction.x / length, direction.y / length, direction.z / length);
    this.up = perpendicularUp(this.direction, up);
  }

  /** Parses "position;direction;up"; missing parts are the origin, (1, 0, 0) and (0, 1, 0). */
  static parse(text: string): Pose {
    const parts = text.split(";");
    const part = (i: number, fallback: Vec3) => {
      const value = parts[i];
      return value === undefined || value.trim() === "" ? fallback : Vec3.parse(value);
    };
    return new Pose(part(0, new Vec3()), part(1, X_AXIS), part(2, Y_AXIS));
  }

  /** direction × up. */
  right(): Vec3 {
    return this.direction.cross(this.up);
  }

  toString(): string {
    return `${this.position.toString()};${this.direction.toString()};${this.up.toString()}`;
  }
}
