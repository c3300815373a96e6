// The turntable model of a piece whose rail is a special "turntable" with one
// route (the bridge): its centre, its ports sorted by angle, the home port and
// the bridge ends, the bridge angle of each position and the bridge's motion.
import { normalizeSignedAngle } from "../../platform/core/angles";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rail } from "../model/rail";

export interface TurntableModel {
  centre: Vec3;
  /** Connector names sorted by their angle around the centre. */
  ports: string[];
  /** Index of the port of the bridge's `from` connector. */
  home: number;
  /** The bridge route's two connectors. */
  bridgeEnds: [string, string];
}

/** A world point belongs to the port whose connector lies within this distance. */
export const PORT_DISTANCE = 3;
/** Degrees per second the bridge turns. */
const TURN_SPEED = 18;

export function turntableModel(rail: Rail): TurntableModel | undefined {
  if (rail.kind !== "special" || rail.subtype !== "turntable" || rail.paths.length !== 1) return undefined;
  const path = rail.paths[0]!;
  const from = rail.connectors.get(path.from);
  const to = rail.connectors.get(path.to);
  if (from === undefined || to === undefined) return undefined;
  const centre = from.position.lerp(to.position, 0.5);
  const angleOf = (p: Vec3) => Math.atan2(p.y - centre.y, p.x - centre.x);
  const ports = [...rail.connectors.values()].sort((a, b) => angleOf(a.position) - angleOf(b.position)).map((c) => c.name);
  return { centre, ports, home: ports.indexOf(path.from), bridgeEnds: [path.from, path.to] };
}

/** The position number of a setting text ("s3" → 3) modulo the port count; 0 without a number. */
export function turntablePosition(model: TurntableModel, setting: string | undefined): number {
  const number = Number.parseInt((setting ?? "").replace(/^\D*/, ""), 10);
  const count = model.ports.length;
  return Number.isFinite(number) && count > 0 ? ((number % count) + count) % count : 0;
}

/** The signed angle from the home port to port home + k, in (−π, π]. */
export function bridgeAngle(model: TurntableModel, rail: Rail, position: number): number {
  const count = model.ports.length;
  const home = rail.connectors.get(model.ports[model.home]!)!.position;
  const target = rail.connectors.get(model.ports[(model.home + position) % count]!)!.position;
  const c = model.centre;
  return normalizeSignedAngle(Math.atan2(target.y - c.y, target.x - c.x) - Math.atan2(home.y - c.y, home.x - c.x));
}

/** The rotation about the centre by the bridge angle. */
export function bridgeRotation(model: TurntableModel, angle: number): Mat4 {
  const c = model.centre;
  return Mat4.translation(c.x, c.y, c.z).multiply(Mat4.rotationZ(angle)).multiply(Mat4.translation(-c.x, -c.y, -c.z));
}

/** The port whose connector lies within 3 of a point in the piece's frame. */
export function portAt(model: TurntableModel, rail: Rail, point: Vec3): string | undefined {
  return model.ports.find((name) => rail.connectors.get(name)!.position.distance(point) < PORT_DISTANCE);
}

/** The ports the two bridge ends meet at a bridge angle. */
export function bridgePorts(model: TurntableModel, rail: Rail, angle: number): [string | undefined, string | undefined] {
  const rotation = bridgeRotation(model, angle);
  const at = (end: string) => portAt(model, rail, rotation.applyToPoint(rail.connectors.get(end)!.position));
  return [at(model.bridgeEnds[0]), at(model.bridgeEnds[1])];
}

/** One animation step towards the target angle along the shorter way; the first step (or dt ≤ 0) jumps there. */
export function turnBridge(current: number | undefined, target: number, dt: number): number {
  if (current === undefined || dt <= 0) return target;
  const delta = normalizeSignedAngle(target - current);
  const step = (dt * TURN_SPEED * Math.PI) / 180 / 1000;
  if (Math.abs(delta) <= step) return target;
  return normalizeSignedAngle(current + Math.sign(delta) * step);
}
