// New rails of the module editor: the rail of the asked kind and numbers
// (its geometry from the shapes), in the module's gauge, bedding and material,
// with a connector at every free end, made drivable; and the mirrored
// counterpart of a rail.
import { scaleMatrix } from "../../document/elements/pose_matrix";
import type { ModuleRecord } from "../../track/library/module_record";
import { Connector } from "../../track/model/connector";
import { Rail } from "../../track/model/rail";
import { transformedRail } from "../../track/model/rail_mirror";
import type { Status } from "../../track/model/status";
import { makeDrivable } from "./make_drivable";
import { railShape, type End, type ShapeSpec } from "./new_rail_shapes";

export interface NewRailSpec extends ShapeSpec {
  id: string;
  remark: string;
}

/** Why the id cannot be a new rail's ("" when it can). */
export function newRailIdProblem(id: string, module: Pick<ModuleRecord, "rails">): "required" | "used" | "" {
  if (id.trim() === "") return "required";
  return module.rails.has(id.trim()) ? "used" : "";
}

const twoDecimals = (value: number) => String(Math.round(value * 100) / 100);

function connectorAt(index: number, [position, direction]: End): Connector {
  const connector = new Connector();
  connector.id = `c${index}`;
  connector.position = position;
  connector.direction = direction.normalize();
  return connector;
}

/** The new rail in the module's gauge, bedding and material, drawn by kind and made drivable. */
export function newRail(spec: NewRailSpec, module: Pick<ModuleRecord, "gauge" | "bedding" | "roadbed" | "trackMaterial">): Rail {
  const rail = new Rail();
  rail.id = spec.id.trim();
  rail.kind = spec.kind;
  if (spec.kind === "switch") rail.subtype = spec.switchType;
  if (spec.kind === "special") rail.subtype = spec.specialType;
  rail.takeModuleDefaults(module.gauge, module.bedding, module.roadbed, module.trackMaterial);
  rail.texts.info0 = twoDecimals(spec.radius);
  rail.texts.info1 = twoDecimals(spec.length);
  rail.texts.info2 = twoDecimals(spec.angle);
  if (spec.remark.trim() !== "") rail.texts.remark = spec.remark.trim();
  const { segments, ends, drawings } = railShape(spec);
  return makeDrivable(rail, { connectors: ends.map((end, i) => connectorAt(i, end)), segments, drawings });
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
