// The geometry of a new rail by kind: its track segments, the free ends that
// get connectors (the first the origin, facing −x) and, for a turntable, the
// pit circles it draws. A straight, flex or curve is one segment; a crossing
// two straights crossing at their midpoints, a crossing switch the same with
// the two arcs of a double slip; a switch its straight and branches by
// subtype; a turntable its bridge and ports around the pit.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { RailKind, RailSubtype } from "../../track/model/rail_kinds";
import { CSeg, LSeg, type TrackSegment } from "../../track/model/track_segments";

/** The kinds the generator draws, and the switch and special types it offers. */
export const NEW_RAIL_KINDS = ["straight", "curve", "switch", "crossing", "crossswitch", "flex", "special"] as const satisfies readonly RailKind[];
export const NEW_SWITCH_TYPES = ["left", "right", "three_way", "curved_left", "curved_right", "symmetric"] as const satisfies readonly RailSubtype[];
export const NEW_SPECIAL_TYPES = ["turntable", "turntable_adapter", "bumper_block", "transfer_table"] as const satisfies readonly RailSubtype[];

/** What a shape needs to know; angles in degrees. */
export interface ShapeSpec {
  kind: (typeof NEW_RAIL_KINDS)[number];
  switchType: (typeof NEW_SWITCH_TYPES)[number];
  specialType: (typeof NEW_SPECIAL_TYPES)[number];
  length: number;
  radius: number;
  angle: number;
  /** The turntable pit's outer radius. */
  outerRadius: number;
  /** The turntable's ports. */
  connectorCount: number;
}

/** A connector's place: position and outward direction. */
export type End = [Vec3, Vec3];

export interface RailShape {
  segments: TrackSegment[];
  ends: End[];
  /** Segments drawn but not driven (not track). */
  drawings: TrackSegment[];
}

const ORIGIN: End = [new Vec3(), new Vec3(-1, 0, 0)];
const radians = (degrees: number) => (degrees * Math.PI) / 180;
const heading = (angle: number) => new Vec3(Math.cos(angle), Math.sin(angle), 0);

function straight(length: number, from = new Vec3(), angle = 0): LSeg {
  const segment = new LSeg();
  segment.len = length;
  segment.position = from;
  segment.direction = heading(angle);
  segment.isTrack = true;
  return segment;
}

/** A circular segment from a point along a heading, turning left by the angle. */
function arcFrom(radius: number, angle: number, from = new Vec3(), startHeading = 0): CSeg {
  const segment = new CSeg();
  segment.rad = radius;
  segment.arc = angle;
  segment.position = from;
  segment.direction = heading(startHeading);
  segment.isTrack = true;
  return segment;
}

/** A circular segment from the origin along +x, turning left, or right when mirrored. */
function branch(radius: number, degrees: number, right: boolean): CSeg {
  const segment = arcFrom(radius, radians(degrees));
  if (right) segment.transformBy(scaleMatrix(1, -1, 1));
  return segment;
}

const endOf = (segment: TrackSegment): End => {
  const ends = segment.ends();
  return [ends.end, ends.endOut];
};

/** The end away from the origin: a mirrored arc is described from its far end. */
const freeEnd = (segment: TrackSegment): End => {
  const ends = segment.ends();
  return ends.start.length() < ends.end.length() ? [ends.end, ends.endOut] : [ends.start, ends.startOut];
};

/** Two straights of the length crossing at their midpoints, the second turned by the angle; ends c0, c1 (first), c2, c3 (second). */
function crossing(length: number, degrees: number): { segments: LSeg[]; ends: End[] } {
  const first = straight(length);
  const half = heading(radians(degrees)).scale(length / 2);
  const middle = new Vec3(length / 2, 0, 0);
  const second = straight(length, middle.sub(half), radians(degrees));
  return { segments: [first, second], ends: [ORIGIN, endOf(first), [middle.sub(half), half.negate()], endOf(second)] };
}

/**
 * The crossing plus the curves of a double slip: an arc from c0 to c3 and
 * its turn by 180° about the crossing point, from c1 to c2. All four ends lie
 * half the length from the crossing point, so the arc of radius
 * (length / 2) / tan(angle / 2) meets both straights tangentially at their ends.
 */
function crossSwitch(length: number, degrees: number): RailShape {
  const { segments, ends } = crossing(length, degrees);
  const angle = radians(degrees);
  const radius = length / 2 / Math.tan(angle / 2);
  const slips = [arcFrom(radius, angle), arcFrom(radius, angle, new Vec3(length, 0, 0), Math.PI)];
  return { segments: [...segments, ...slips], ends, drawings: [] };
}

/**
 * A switch's routes from the origin: the straight (not for curved and
 * symmetric switches) and, by subtype, a left and/or right arc of the radius
 * and angle; a curved switch has an outer arc of twice the radius and half the
 * angle beside the arc of the radius, both to the same side.
 */
function switchShape(spec: ShapeSpec): RailShape {
  const { radius, angle, switchType } = spec;
  const curved = switchType === "curved_left" || switchType === "curved_right";
  const sides: Record<Exclude<typeof switchType, "curved_left" | "curved_right">, boolean[]> = { left: [false], right: [true], three_way: [false, true], symmetric: [false, true] };
  const branches = curved
    ? [branch(radius, angle, switchType === "curved_right"), branch(2 * radius, angle / 2, switchType === "curved_right")]
    : sides[switchType].map((right) => branch(radius, angle, right));
  const main = curved || switchType === "symmetric" ? [] : [straight(spec.length)];
  return { segments: [...main, ...branches], ends: [ORIGIN, ...main.map(endOf), ...branches.map(freeEnd)], drawings: [] };
}

/** The port count of a turntable: at least 2, rounded up to even, so every port has one opposite. */
export function turntablePorts(asked: number): number {
  const whole = Number.isFinite(asked) ? Math.ceil(asked) : 2;
  return Math.max(2, whole + (whole % 2));
}

/** A full circle about the centre, drawn only. */
function circle(centre: Vec3, radius: number): CSeg {
  const segment = arcFrom(radius, 2 * Math.PI, centre.add(new Vec3(0, -radius, 0)));
  segment.isTrack = false;
  return segment;
}

/**
 * A turntable about (radius, 0): the bridge straight of twice the radius
 * from the origin across the pit, the ports spread evenly around the pit
 * circle from the origin on, facing out, and the pit circles of the radius
 * and the outer radius.
 */
function turntable(spec: ShapeSpec): RailShape {
  const centre = new Vec3(spec.radius, 0, 0);
  const count = turntablePorts(spec.connectorCount);
  const ends: End[] = [ORIGIN];
  for (let k = 1; k < count; k++) {
    const outward = heading(Math.PI + (2 * Math.PI * k) / count);
    ends.push([centre.add(outward.scale(spec.radius)), outward]);
  }
  return { segments: [straight(2 * spec.radius)], ends, drawings: [circle(centre, spec.radius), circle(centre, spec.outerRadius)] };
}

export function railShape(spec: ShapeSpec): RailShape {
  switch (spec.kind) {
    case "curve": {
      const curve = branch(spec.radius, spec.angle, false);
      return { segments: [curve], ends: [ORIGIN, endOf(curve)], drawings: [] };
    }
    case "crossing":
      return { ...crossing(spec.length, spec.angle), drawings: [] };
    case "crossswitch":
      return crossSwitch(spec.length, spec.angle);
    case "switch":
      return switchShape(spec);
    case "special":
      // Other special pieces start from their first connector; their track is drawn in the editor.
      return spec.specialType === "turntable" ? turntable(spec) : { segments: [], ends: [ORIGIN], drawings: [] };
    case "straight":
    case "flex": {
      const line = straight(spec.length);
      return { segments: [line], ends: [ORIGIN, endOf(line)], drawings: [] };
    }
  }
}

/** Why the numbers cannot make the shape ("" when they can). */
export function shapeProblem(spec: ShapeSpec): "crossswitch-angle" | "turntable-radius" | "" {
  if (spec.kind === "crossswitch" && !(spec.angle > 0 && spec.angle < 180)) return "crossswitch-angle";
  if (spec.kind === "special" && spec.specialType === "turntable" && !(spec.radius > 0 && spec.outerRadius >= spec.radius)) return "turntable-radius";
  return "";
}
