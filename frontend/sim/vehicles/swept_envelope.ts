// The swept envelope of a vehicle body along a route: at stations along the
// route, how far to the left and right and how high and low the body of a
// vehicle running on it reaches (its bogie centres on the route, its body a
// box between them); and, from it, the inner tunnel width proposed for
// routes: the widest sweep of four standard vehicles round a circle of each
// route's mean radius.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";

/** A vehicle body in the route's units. */
export interface EnvelopeVehicle {
  /** Distance between the bogie centres. */
  bogieDistance: number;
  length: number;
  width: number;
  floorHeight: number;
  roofHeight: number;
}

export interface EnvelopeStation {
  /** Distance along the route. */
  s: number;
  pose: Pose;
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** The standard vehicles in prototype millimetres (width 3150, roof 3200). */
export const ENVELOPE_TEMPLATES: Readonly<Record<"coach" | "engine" | "freight" | "short", EnvelopeVehicle>> = {
  coach: { length: 26400, bogieDistance: 19000, floorHeight: 920, width: 3150, roofHeight: 3200 },
  engine: { length: 15400, bogieDistance: 10800, floorHeight: 1260, width: 3150, roofHeight: 3200 },
  freight: { length: 14000, bogieDistance: 8000, floorHeight: 1000, width: 3150, roofHeight: 3200 },
  short: { length: 8000, bogieDistance: 4000, floorHeight: 1000, width: 3150, roofHeight: 3200 },
};

const PROTOTYPE_GAUGE = 1435;
/** A route turning less than this (radians) counts as straight. */
const STRAIGHT_TURN = 0.02;
const CIRCLE_POINTS = 720;
/** Proposed when nothing could be measured, prototype millimetres. */
export const FALLBACK_TUNNEL_WIDTH = 6000;

/** A template scaled from prototype millimetres to a gauge. */
export function scaledTemplate(template: EnvelopeVehicle, gauge: number): EnvelopeVehicle {
  const f = gauge / PROTOTYPE_GAUGE;
  return {
    bogieDistance: template.bogieDistance * f,
    length: template.length * f,
    width: template.width * f,
    floorHeight: template.floorHeight * f,
    roofHeight: template.roofHeight * f,
  };
}

/** The station spacing used for a route and a vehicle. */
export function stationSpacing(routeLength: number, vehicle: EnvelopeVehicle): number {
  return Math.max(0.001, vehicle.bogieDistance / 50, routeLength / 400);
}

/** The stations that the vehicle's body reaches, with its extents there; none when the route is shorter than the bogie distance. */
export function sweptEnvelope(route: Polyline3d, vehicle: EnvelopeVehicle): EnvelopeStation[] {
  const length = route.length;
  const b = vehicle.bogieDistance;
  const c = stationSpacing(length, vehicle);
  if (length < b) return [];
  const stations: EnvelopeStation[] = [];
  for (let i = 0; i * c <= length + 1e-9; i++) {
    const s = Math.min(i * c, length);
    stations.push({ s, pose: route.poseAt(s), left: 0, right: 0, top: -Infinity, bottom: Infinity });
  }
  const reached = new Set<number>();
  const along = Math.max(8, Math.ceil(vehicle.length / c)) + 1;
  // A sample's nearest station lies within this many stations of the body's middle.
  const window = Math.ceil((vehicle.length / 2 + vehicle.width) / c) + 2;
  for (let m = 0; m <= length - b + 1e-9; m += c) {
    const rear = route.poseAt(m);
    const front = route.poseAt(Math.min(m + b, length));
    const axisVector = front.position.sub(rear.position);
    const axis = axisVector.length() > 1e-12 ? axisVector.normalize() : rear.direction;
    const body = new Pose(rear.position.lerp(front.position, 0.5), axis, rear.up.add(front.up));
    const side = body.right();
    const middle = Math.round((m + b / 2) / c);
    for (let k = 0; k < along; k++) {
      const t = -vehicle.length / 2 + (k * vehicle.length) / (along - 1);
      for (const lateral of [-vehicle.width / 2, vehicle.width / 2]) {
        for (const height of [vehicle.floorHeight, vehicle.roofHeight]) {
          const point = body.position.addScaled(axis, t).addScaled(side, lateral).addScaled(body.up, height);
          const index = nearestStation(stations, point, middle, window);
          const station = stations[index]!;
          const offset = point.sub(station.pose.position);
          const across = offset.dot(station.pose.right());
          if (across >= 0) station.right = Math.max(station.right, across);
          else station.left = Math.max(station.left, -across);
          const up = offset.dot(station.pose.up);
          station.top = Math.max(station.top, up);
          station.bottom = Math.min(station.bottom, up);
          reached.add(index);
        }
      }
    }
  }
  return stations.filter((_, i) => reached.has(i));
}

function nearestStation(stations: readonly EnvelopeStation[], point: Vec3, around: number, window: number): number {
  let best = 0;
  let bestDistance = Infinity;
  const from = Math.max(0, around - window);
  const to = Math.min(stations.length - 1, around + window);
  for (let i = from; i <= to; i++) {
    const distance = stations[i]!.pose.position.distance(point);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

/**
 * The total turning of a route: the angles between successive segments, and
 * half the first and the last of them once more for the half segments at the
 * ends (so that a polyline through points of an arc turns by the arc's angle).
 */
export function totalTurning(route: Polyline3d): number {
  const points = route.points;
  const turns: number[] = [];
  for (let i = 1; i + 1 < points.length; i++) {
    const a = points[i]!.sub(points[i - 1]!);
    const b = points[i + 1]!.sub(points[i]!);
    turns.push(a.length() > 1e-12 && b.length() > 1e-12 ? a.angleTo(b) : 0);
  }
  if (turns.length === 0) return 0;
  return turns.reduce((sum, turn) => sum + turn, 0) + (turns[0]! + turns[turns.length - 1]!) / 2;
}

/** A flat circle of a radius, sampled at 720 points, closed. */
function circle(radius: number): Polyline3d {
  const points: Vec3[] = [];
  for (let i = 0; i <= CIRCLE_POINTS; i++) {
    const angle = (2 * Math.PI * i) / CIRCLE_POINTS;
    points.push(new Vec3(radius * Math.cos(angle), radius * Math.sin(angle), 0));
  }
  return Polyline3d.of(points);
}

/** The widest left + right sweep of a template round a circle (its width on straight track); 0 for a template longer than π × radius. */
export function circleSweepWidth(radius: number, template: EnvelopeVehicle): number {
  if (!Number.isFinite(radius)) return template.width;
  if (template.length > Math.PI * radius) return 0;
  return Math.max(0, ...sweptEnvelope(circle(radius), template).map((station) => station.left + station.right));
}

/**
 * The inner width a tunnel over the routes needs, in prototype millimetres:
 * the widest sweep of the standard vehicles round each route's mean radius
 * (route length over its total turning); 6000 when nothing was measured.
 */
export function proposedTunnelWidth(routes: readonly { polyline: Polyline3d; gauge: number }[]): number {
  let widest = 0;
  for (const route of routes) {
    try {
      const turning = totalTurning(route.polyline);
      const radius = turning < STRAIGHT_TURN ? Infinity : route.polyline.length / turning;
      if (!(route.gauge > 0)) throw new Error(`no gauge (${route.gauge})`);
      const f = route.gauge / PROTOTYPE_GAUGE;
      for (const template of Object.values(ENVELOPE_TEMPLATES)) widest = Math.max(widest, circleSweepWidth(radius, scaledTemplate(template, route.gauge)) / f);
    } catch (error) {
      console.warn("Could not measure the swept envelope for a rail", error);
    }
  }
  return widest > 0 ? widest : FALLBACK_TUNNEL_WIDTH;
}
