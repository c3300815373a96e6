// "Fit chassis to body": a chassis fitted to the body it is built into. It is
// centred on the body's plan-view box; its length becomes the body's longer
// half on both sides plus the coupler reach at each end, every stored
// group's centre scales with the length; each lamp is set in to the body
// surface at its side and height, each chimney rises and each pantograph sits
// on the body top at its place, and each framed group's pivot meets the body
// underside above it. The body is asked through a probe in the chassis frame
// (prototype millimetres), so that the fitting does not depend on how the
// body is drawn.
import type { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import type { ParameterSet } from "../../document/properties/parameter_set";
import { couplerReach, effectiveGroups } from "./chassis";
import { chassisFromParameters } from "./chassis_parameters";

/** The body as the fitting sees it, in the chassis frame before the fit. */
export interface BodyProbe {
  /** The body's box; none when the body has no extent. */
  box: Box3 | undefined;
  /** The point where a ray first meets the body surface; none when it misses. */
  hit(origin: Vec3, direction: Vec3): Vec3 | undefined;
}

/** What the fit changes: the chassis moved by `shift` in its own frame, and its parameters. */
export interface ChassisFit {
  shift: Vec3;
  /** The changed values as (array, index, field) or (parameter) with the new number. */
  values: { array?: string; index?: number; field: string; value: number }[];
}

const clamp = (value: number, min: number, max: number) => Math.min(Math.max(value, min), max);

/** How far above or beyond the body the probing rays start. */
const CLEARANCE = 1000;

/** The fit of a chassis (its parameters) to the body; none when the body has no extent. */
export function fitChassis(parameters: ParameterSet, body: BodyProbe): ChassisFit | undefined {
  const box = body.box;
  if (box === undefined || box.isEmpty()) return undefined;
  const chassis = chassisFromParameters(parameters);
  const reach = couplerReach(chassis);
  const centre = box.center();
  const shift = new Vec3(centre.x, centre.y, 0);
  const half = (box.upper.x - box.lower.x) / 2;
  const length = clamp(2 * half + 2 * reach, 100, 100_000);
  const values: ChassisFit["values"] = [{ field: "length", value: length }];
  const ratio = length / chassis.length;
  const groupCount = parameters.mapCount("axleGroups");
  for (let i = 0; i < groupCount; i++) {
    const centreX = parameters.mapField("axleGroups", i, "centreX", "f") ?? 0;
    values.push({ array: "axleGroups", index: i, field: "centreX", value: clamp(centreX * ratio, -length / 2, length / 2) });
  }
  // Points in the fitted frame (x, y along and across the chassis after the shift) asked of the body in the frame before it.
  const ask = (x: number, y: number, z: number, direction: Vec3) => body.hit(new Vec3(x + shift.x, y + shift.y, z), direction)?.sub(shift);
  const top = box.upper.z + CLEARANCE;
  chassis.lights.forEach((lamp, i) => {
    const sign = lamp.end === "front" ? 1 : -1;
    const surface = ask(sign * (half + CLEARANCE), Math.abs(lamp.offsetY), lamp.height, new Vec3(-sign, 0, 0));
    if (surface !== undefined) values.push({ array: "lights", index: i, field: "inset", value: clamp(length / 2 - reach - Math.abs(surface.x), -1000, 10_000) });
  });
  chassis.chimneys.forEach((chimney, i) => {
    const surface = ask(chimney.centreX * ratio, chimney.offsetY, top, new Vec3(0, 0, -1));
    if (surface !== undefined) values.push({ array: "chimneys", index: i, field: "height", value: clamp(surface.z, 0, 8000) });
  });
  for (let i = 0; i < parameters.mapCount("pantographs"); i++) {
    const centreX = parameters.mapField("pantographs", i, "centreX", "f") ?? 0;
    const surface = ask(centreX * ratio, 0, top, new Vec3(0, 0, -1));
    if (surface !== undefined) values.push({ array: "pantographs", index: i, field: "roofHeight", value: clamp(surface.z, 500, 8000) });
  }
  const order = Array.from({ length: groupCount }, (_, i) => i).sort((a, b) => (parameters.mapField("axleGroups", a, "centreX", "f") ?? 0) - (parameters.mapField("axleGroups", b, "centreX", "f") ?? 0));
  effectiveGroups(chassis).forEach((group, sorted) => {
    const index = order[sorted];
    if (group.bogie === "none" || index === undefined) return;
    const surface = ask(group.centreX * ratio, 0, 0, new Vec3(0, 0, 1));
    if (surface !== undefined) values.push({ array: "axleGroups", index, field: "pivotHeight", value: clamp(surface.z, 0, 5000) });
  });
  return { shift, values };
}

/** Writes the fit's values into the chassis parameters. */
export function applyChassisFit(parameters: ParameterSet, fit: ChassisFit): void {
  for (const { array, index, field, value } of fit.values) {
    if (array === undefined) parameters.set(field, "f", value);
    else parameters.setMapField(array, index!, field, "f", value);
  }
}
