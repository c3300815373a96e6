// Placing a piece by one of its connectors: the pose that makes the
// connector meet a target connector pose (the reversed direction, the same
// position), turned about the vertical only.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../model/rail";

/** The piece pose that puts the rail's connector onto the target, facing it. */
export function poseMeeting(rail: Rail, connector: string, target: Pose): Pose | undefined {
  const local = rail.connectors.get(connector);
  if (local === undefined) return undefined;
  const angle = Math.atan2(-target.direction.y, -target.direction.x) - Math.atan2(local.direction.y, local.direction.x);
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  const p = local.position;
  const position = target.position.sub(new Vec3(c * p.x - s * p.y, s * p.x + c * p.y, p.z));
  return new Pose(position, new Vec3(c, s, 0));
}

/** The piece pose that puts the connector at a point, the piece running along `heading` away from it. */
export function poseAtPoint(rail: Rail, connector: string, point: Vec3, heading: Vec3): Pose | undefined {
  const flat = new Vec3(heading.x, heading.y, 0);
  if (flat.length() < 1e-12) return undefined;
  return poseMeeting(rail, connector, new Pose(point, flat.normalize()));
}
