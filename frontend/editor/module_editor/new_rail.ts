// New rails of the module editor: the generator that draws a straight, flex,
// curve, crossing or switch (left, right, three-way) of the asked numbers,
// with a connector at every free end, and makes it drivable; and the
// mirrored counterpart of a rail.
import { Vec3 } from "../../platform/core/vec3";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { ModuleRecord } from "../../track/library/module_record";
import { Connector } from "../../track/model/connector";
import { Rail } from "../../track/model/rail";
import { transformedRail } from "../../track/model/rail_mirror";
import type { RailKind, RailSubtype } from "../../track/model/rail_kinds";
import type { Status } from "../../track/model/status";
import { CSeg, LSeg, type TrackSegment } from "../../track/model/track_segments";
import { makeDrivable } from "./make_drivable";

/** The kinds the generator draws, and the switch types it offers. */
export const NEW_RAIL_KINDS = ["straight", "curve", "switch", "crossing", "flex"] as const satisfies readonly RailKind[];
export const NEW_SWITCH_TYPES = ["left", "right", "three_way"] as const satisfies readonly RailSubtype[];

export interface NewRailSpec {
  id: string;
  kind: (typeof NEW_RAIL_KINDS)[number];
  switchType: (typeof NEW_SWITCH_TYPES)[number];
  length: number;
  radius: number;
  /** Degrees. */
  angle: number;
  remark: string;
}

/** Why the id cannot be a new rail's ("" when it can). */
export function newRailIdProblem(id: string, module: Pick<ModuleRecord, "rails">): "required" | "used" | "" {
  if (id.trim() === "") return "required";
  return module.rails.has(id.trim()) ? "used" : "";
}

const twoDecimals = (value: number) => String(Math.round(value * 100) / 100);

function straight(length: number, from = new Vec3(), heading = 0): LSeg {
  const segment = new LSeg();
  segment.len = length;
  segment.position = from;
  segment.direction = new Vec3(Math.cos(heading), Math.sin(heading), 0);
  segment.isTrack = true;
  return segment;
}

/** A circular segment from the origin along +x, turning left, or right when mirrored. */
function arc(radius: number, degrees: number, right: boolean): CSeg {
  const segment = new CSeg();
  segment.rad = radius;
  segment.arc = (degrees * Math.PI) / 180;
  segment.isTrack = true;
  if (right) segment.transformBy(scaleMatrix(1, -1, 1));
  return segment;
}

function connectorAt(index: number, position: Vec3, direction: Vec3): Connector {
  const connector = new Connector();
  connector.id = `c${index}`;
  connector.position = position;
  connector.direction = direction.normalize();
  return connector;
}

/** The segments of the kind, and the free ends that get connectors (the first is the origin, facing −x). */
function shape(spec: NewRailSpec): { segments: TrackSegment[]; ends: [Vec3, Vec3][] } {
  const origin: [Vec3, Vec3] = [new Vec3(), new Vec3(-1, 0, 0)];
  const endOf = (segment: TrackSegment): [Vec3, Vec3] => {
    const ends = segment.ends();
    return [ends.end, ends.endOut];
  };
  // A mirrored arc runs back towards the origin: its free end is then its start.
  const freeEnd = (segment: TrackSegment): [Vec3, Vec3] => {
    const ends = segment.ends();
    return ends.start.length() < ends.end.length() ? [ends.end, ends.endOut] : [ends.start, ends.startOut];
  };
  switch (spec.kind) {
    case "curve": {
      const curve = arc(spec.radius, spec.angle, false);
      return { segments: [curve], ends: [origin, endOf(curve)] };
    }
    case "crossing": {
      const first = straight(spec.length);
      const heading = (spec.angle * Math.PI) / 180;
      const half = new Vec3(Math.cos(heading), Math.sin(heading), 0).scale(spec.length / 2);
      const middle = new Vec3(spec.length / 2, 0, 0);
      const second = straight(spec.length, middle.sub(half), heading);
      return { segments: [first, second], ends: [origin, endOf(first), [middle.sub(half), half.negate()], endOf(second)] };
    }
    case "switch": {
      const main = straight(spec.length);
      const branches = spec.switchType === "three_way" ? [false, true] : [spec.switchType === "right"];
      const curves = branches.map((right) => arc(spec.radius, spec.angle, right));
      return { segments: [main, ...curves], ends: [origin, endOf(main), ...curves.map(freeEnd)] };
    }
    default: {
      const line = straight(spec.length);
      return { segments: [line], ends: [origin, endOf(line)] };
    }
  }
}

/** The new rail in the module's gauge, bedding and material, drawn by kind and made drivable. */
export function newRail(spec: NewRailSpec, module: Pick<ModuleRecord, "gauge" | "bedding" | "roadbed" | "trackMaterial">): Rail {
  const rail = new Rail();
  rail.id = spec.id.trim();
  rail.kind = spec.kind;
  if (spec.kind === "switch") rail.subtype = spec.switchType;
  rail.takeModuleDefaults(module.gauge, module.bedding, module.roadbed, module.trackMaterial);
  rail.texts.info0 = twoDecimals(spec.radius);
  rail.texts.info1 = twoDecimals(spec.length);
  rail.texts.info2 = twoDecimals(spec.angle);
  if (spec.remark.trim() !== "") rail.texts.remark = spec.remark.trim();
  const { segments, ends } = shape(spec);
  const connectors = ends.map(([position, direction], i) => connectorAt(i, position, direction));
  return makeDrivable(rail, { connectors, segments, drawings: [] });
}

/** The rail mirrored about the x axis under the new id, without article, active, the two naming each other as mirror. */
export function mirroredCounterpart(rail: Rail, id: string): { rail: Rail; status: Status } {
  const { rail: mirrored, status } = transformedRail(rail, scaleMatrix(1, -1, 1));
  if (!status.ok) return { rail: mirrored, status };
  mirrored.id = id.trim();
  delete mirrored.texts.article;
  mirrored.catalogStatus = "active";
  mirrored.texts.mirror = rail.id;
  rail.texts.mirror = mirrored.id;
  return { rail: mirrored, status };
}
