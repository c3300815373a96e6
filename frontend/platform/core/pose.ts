// A position with a direction and an up vector, the placement of elements and cameras.
// Its text form is "position;direction;up", each a vector text "x,y,z".
import { Vec3, X_AXIS, Y_AXIS, Z_AXIS, type Point3Like } from "./vec3";

const PARALLEL_TOLERANCE = 1e-11;

function perpendicularUp(direction: Vec3, up: Point3Like): Vec3 {
  for (const candidate of [Vec3.from(up), X_AXIS, Y_AXIS]) {
    const rejected = candidate.sub(direction.scale(candidate.dot(direction)));
    if (rejected.length() > PARALLEL_TOLERANCE) return rejected.normalize();
  }
  return Z_AXIS;
}

export class Pose {
  readonly position: Vec3;
  /** Unit direction; a zero direction counts as the x axis. */
  readonly direction: Vec3;
  /** Unit up, perpendicular to the direction. */
  readonly up: Vec3;

  constructor(position: Point3Like = new Vec3(), direction: Point3Like = X_AXIS, up: Point3Like = Z_AXIS) {
    this.position = Vec3.from(position);
    const unit = Vec3.from(direction).normalize();
    this.direction = unit.lengthSquared() === 0 ? X_AXIS : unit;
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
