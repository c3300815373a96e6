// The connector rule: two connector poses are joinable when the reversed
// direction of one is within 0.02 rad of the other's direction and their
// positions are less than 3 model mm apart.
import type { Pose } from "../../platform/core/pose";

export const JOIN_ANGLE = 0.02;
export const JOIN_DISTANCE = 3;
/** Rounding of unit directions must not let an angle of 0.02 rad join. */
const ROUNDING = 1e-12;

export function joinable(p: Pose, q: Pose): boolean {
  if (p.position.distanceSquared(q.position) >= JOIN_DISTANCE * JOIN_DISTANCE) return false;
  const reversed = p.direction.negate();
  const angle = Math.atan2(reversed.cross(q.direction).length(), reversed.dot(q.direction));
  return angle < JOIN_ANGLE - ROUNDING;
}
