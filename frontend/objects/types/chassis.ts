// `Chassis`: the running gear of a vehicle definition as a parametric
// element, in prototype millimetres (x forward from the middle, y to the
// left, z up from the rail top). Its parameters are read through
// `chassisFromParameters`, so the element, the running vehicles and the
// saved definitions see the same bounded values. In the plan view each
// group with a frame is a filled rectangle over its wheelbase and one wheel
// radius beyond, across the gauge and e = max(20, 0.22 × wheel radius) on
// each side, and each axle a bar e wide across the same span. In 3-D it
// shows its wheel sets, frames and buffers. Handles edit the length (at the
// front end, buffer height), the buffers' spacing and height, each group's
// centre and wheelbase, each lamp, chimney and pantograph and the gangway.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { couplerReach, effectiveGroups, includesEnd, lampPlaces, type AxleGroup, type Chassis } from "../../sim/vehicles/chassis";
import { chassisFromParameters } from "../../sim/vehicles/chassis_parameters";
import { CHASSIS_TYPE } from "../../sim/vehicles/vehicle_files";
import { axlePositions, buffer, vehicleFrame, wheelset } from "../builders/vehicle_parts";
import { declare, type ParameterDeclaration, type ParameterHandle } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import type { ParametricType, PlanShape } from "../framework/parametric_type";

export const CHASSIS_KIND = "chassis";
const FRAME_COLOR: Rgba = { r: 0.3, g: 0.3, b: 0.32, a: 1 };
const AXLE_COLOR: Rgba = { r: 0.08, g: 0.08, b: 0.08, a: 1 };
/** The shortest length a handle leaves the chassis (the parameter's lower bound). */
const SHORTEST = 100;

const ENDS = ["both", "front", "rear"];

const AXLE_GROUP_FIELDS: readonly ParameterDeclaration[] = [
  declare.length("centreX", "Centre", 0),
  declare.int("axles", "Axles", 2, { min: 1, max: 6 }),
  declare.length("wheelbase", "Wheelbase", 2500, { min: 0, max: 10_000 }),
  declare.length("wheelRadius", "Wheel radius", 460, { min: 100, max: 1500 }),
  declare.bool("driver", "Driving wheels", false),
  declare.int("engine", "Engine", 0, { min: 0, max: 3, details: true }),
  declare.choice("bogie", "Frame", ["none", "plain", "coach", "freight", "loco"], "plain"),
  declare.length("pivotHeight", "Pivot height", 0, { min: 0, max: 5000, details: true }),
  declare.bool("shared", "Shared with the neighbour", false, { details: true }),
];

const JACKSHAFT_FIELDS: readonly ParameterDeclaration[] = [
  declare.length("centreX", "Centre", 0),
  declare.length("height", "Height", 700, { min: 100, max: 3000 }),
  declare.length("crankRadius", "Crank radius", 450, { min: 50, max: 1500 }),
  declare.int("engine", "Engine", 0, { min: 0, max: 3, details: true }),
];

const LAMP_FIELDS: readonly ParameterDeclaration[] = [
  declare.choice("end", "End", ["front", "rear"], "front"),
  declare.choice("lightKind", "Light", ["travel", "white", "red"], "travel"),
  declare.length("offsetY", "Offset across", 1000, { min: -3000, max: 3000 }),
  declare.length("height", "Height", 1100, { min: 0, max: 6000 }),
  declare.bool("pair", "Pair", true),
  declare.bool("casts", "Lights the track", false),
  declare.length("lightRadius", "Lamp radius", 110, { min: 10, max: 500, details: true }),
  declare.length("inset", "Inset", 0, { min: -1000, max: 10_000, details: true }),
];

const CHIMNEY_FIELDS: readonly ParameterDeclaration[] = [
  declare.length("centreX", "Centre", 0),
  declare.choice("exhaust", "Exhaust", ["steam", "diesel"], "steam"),
  declare.length("height", "Height", 4200, { min: 0, max: 8000 }),
  declare.length("plumeSize", "Plume size", 450, { min: 50, max: 3000 }),
  declare.length("offsetY", "Offset across", 0, { min: -3000, max: 3000, details: true }),
];

const PANTOGRAPH_FIELDS: readonly ParameterDeclaration[] = [
  declare.length("centreX", "Centre", 0),
  declare.choice("pantoKind", "Kind", ["single", "diamond"], "single"),
  declare.bool("raised", "Raised", true),
  declare.choice("foldsTo", "Folds to", ["front", "rear"], "rear"),
  declare.length("roofHeight", "Roof height", 3800, { min: 500, max: 8000 }),
  declare.length("wireHeight", "Wire height", 5500, { min: 1000, max: 12_000 }),
  declare.length("panHalfWidth", "Pan half width", 1000, { min: 100, max: 2000, details: true }),
];

function records(name: string, label: string, fields: readonly ParameterDeclaration[]): ParameterDeclaration {
  return { name, type: "array", label, item: { type: "record", declarations: fields, defaultItems: 0 }, defaultValue: [] };
}

export const CHASSIS_DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("gauge", "Gauge", 1435, { min: 100, max: 3000 }),
  declare.length("length", "Length over buffers", 14_000, { min: SHORTEST, max: 100_000 }),
  records("axleGroups", "Axle groups", AXLE_GROUP_FIELDS),
  records("jackshafts", "Jackshafts", JACKSHAFT_FIELDS),
  records("lights", "Lamps", LAMP_FIELDS),
  records("chimneys", "Chimneys", CHIMNEY_FIELDS),
  records("pantographs", "Pantographs", PANTOGRAPH_FIELDS),
  declare.bool("showBuffers", "Buffers", true),
  declare.choice("bufferEnds", "Buffers at", ENDS, "both"),
  declare.length("bufferStroke", "Buffer stroke", 570, { min: 0, max: 2000, details: true }),
  declare.length("bufferRadius", "Buffer radius", 170, { min: 0, max: 500, details: true }),
  declare.length("bufferHeight", "Buffer height", 1060, { min: 0, max: 3000, details: true }),
  declare.length("bufferSpacing", "Buffer spacing", 1750, { min: 0, max: 4000, details: true }),
  declare.choice("coupling", "Coupling", ["screw", "centre", "none"], "screw"),
  declare.length("couplerPush", "Coupler push gap", 0, { min: 0, max: 3000, details: true }),
  declare.length("couplerPull", "Coupler pull gap", 100, { min: 0, max: 3000, details: true }),
  declare.choice("gangway", "Gangway", ["none", "rubber", "bellows"], "none"),
  declare.choice("gangwayEnds", "Gangways at", ENDS, "both"),
  declare.length("gangwayWidth", "Gangway width", 1400, { min: 300, max: 3500, details: true }),
  declare.length("gangwayHeight", "Gangway height", 2250, { min: 500, max: 4000, details: true }),
  declare.length("gangwayFloor", "Gangway floor", 1200, { min: 0, max: 4000, details: true }),
  declare.bool("simple", "Simple running gear", false, { details: true }),
];

const GANGWAY_PARAMETERS: ReadonlySet<string> = new Set(["gangwayEnds", "gangwayWidth", "gangwayHeight", "gangwayFloor"]);

export function chassisOf(view: ParameterView): Chassis {
  return chassisFromParameters(view.parameters);
}

/** The side margin of a group's plan drawing: max(20, 0.22 × wheel radius). */
function sideMargin(group: AxleGroup): number {
  return Math.max(20, 0.22 * group.wheelRadius);
}

function rectangle(x0: number, x1: number, y0: number, y1: number, color: Rgba): PlanShape {
  return { points: [{ x: x0, y: y0 }, { x: x1, y: y0 }, { x: x1, y: y1 }, { x: x0, y: y1 }], color };
}

/** The plan drawing: the frames of the groups that have one, then a bar per axle over them. */
export function chassisPlanShapes(chassis: Chassis): PlanShape[] {
  const groups = effectiveGroups(chassis);
  const across = (group: AxleGroup) => chassis.gauge / 2 + sideMargin(group);
  const frames = groups
    .filter((group) => group.bogie !== "none")
    .map((group) => {
      const half = group.wheelbase / 2 + group.wheelRadius;
      return rectangle(group.centreX - half, group.centreX + half, -across(group), across(group), FRAME_COLOR);
    });
  const axles = groups.flatMap((group) =>
    axlePositions(group.axles, group.wheelbase).map((x) => {
      const e = sideMargin(group);
      return rectangle(group.centreX + x - e / 2, group.centreX + x + e / 2, -across(group), across(group), AXLE_COLOR);
    }),
  );
  return [...frames, ...axles];
}

function buildParts(view: ParameterView): TriMesh[] {
  const chassis = chassisOf(view);
  const simple = view.bool("simple");
  const parts: TriMesh[] = [];
  for (const group of effectiveGroups(chassis)) {
    const wheels = wheelset(group.wheelRadius, chassis.gauge, { simple, spoked: group.driver });
    for (const x of axlePositions(group.axles, group.wheelbase)) parts.push(wheels.transformed(Mat4.translation(group.centreX + x, 0, 0)));
    if (group.bogie !== "none") parts.push(vehicleFrame(group.bogie, group.wheelRadius, chassis.gauge, group.wheelbase, group.pivotHeight).transformed(Mat4.translation(group.centreX, 0, 0)));
  }
  if (chassis.showBuffers && chassis.bufferRadius > 0) {
    const head = buffer(chassis.bufferRadius);
    // The buffer points along +x from its foot; a rear buffer is the front one turned round.
    const turned = head.transformed(Mat4.rotationZ(Math.PI));
    for (const end of ["front", "rear"] as const) {
      if (!includesEnd(chassis.bufferEnds, end)) continue;
      const sign = end === "front" ? 1 : -1;
      const foot = sign * (chassis.length / 2 - 1.4 * chassis.bufferRadius);
      for (const y of [-chassis.bufferSpacing / 2, chassis.bufferSpacing / 2]) parts.push((sign > 0 ? head : turned).transformed(Mat4.translation(foot, y, chassis.bufferHeight)));
    }
  }
  return [mergeMeshes(parts)];
}

/** The groups as records: the stored ones, or the two default axles written out so that a handle can move them. */
function storedGroups(view: ParameterView): void {
  const parameters = view.parameters;
  if (parameters.mapCount("axleGroups") > 0) return;
  for (const group of effectiveGroups(chassisOf(view))) {
    const index = parameters.mapCount("axleGroups");
    parameters.insertMap("axleGroups", index);
    parameters.setMapField("axleGroups", index, "centreX", "f", group.centreX);
    parameters.setMapField("axleGroups", index, "axles", "i", group.axles);
    parameters.setMapField("axleGroups", index, "wheelRadius", "f", group.wheelRadius);
  }
}

/** The index of the stored record of the i-th group in `centreX` order. */
function storedIndex(view: ParameterView, sorted: number): number | undefined {
  const parameters = view.parameters;
  const order = Array.from({ length: parameters.mapCount("axleGroups") }, (_, i) => i).sort(
    (a, b) => (parameters.mapField("axleGroups", a, "centreX", "f") ?? 0) - (parameters.mapField("axleGroups", b, "centreX", "f") ?? 0),
  );
  return order[sorted];
}

const clamp = (value: number, min: number, max: number) => Math.min(Math.max(value, min), max);

function groupHandles(chassis: Chassis): ParameterHandle[] {
  return effectiveGroups(chassis).flatMap((initial, sorted): ParameterHandle[] => {
    const current = (view: ParameterView) => effectiveGroups(chassisOf(view))[sorted] ?? initial;
    const centre: ParameterHandle = {
      axisSet: 2,
      position: (view) => new Vec3(current(view).centreX, 0, current(view).wheelRadius),
      assignments: (view, point) => {
        storedGroups(view);
        const index = storedIndex(view, sorted);
        const half = chassisOf(view).length / 2;
        if (index !== undefined) view.parameters.setMapField("axleGroups", index, "centreX", "f", clamp(point.x, -half, half));
      },
    };
    if (initial.axles <= 1) return [centre];
    const wheelbase: ParameterHandle = {
      axisSet: 2,
      size: true,
      position: (view) => {
        const group = current(view);
        return new Vec3(group.centreX + group.wheelbase / 2, chassisOf(view).gauge / 2 + sideMargin(group), group.wheelRadius);
      },
      assignments: (view, point) => {
        storedGroups(view);
        const index = storedIndex(view, sorted);
        if (index !== undefined) view.parameters.setMapField("axleGroups", index, "wheelbase", "f", clamp(2 * (point.x - current(view).centreX), 0, 10_000));
      },
    };
    return [centre, wheelbase];
  });
}

/** A handle on a field of the i-th record of an array, from its place and the values a dragged point gives. */
function recordHandle(array: string, index: number, axisSet: ParameterHandle["axisSet"], place: (chassis: Chassis) => Vec3 | undefined, values: (point: Vec3, chassis: Chassis) => [string, number][]): ParameterHandle {
  return {
    axisSet,
    position: (view) => place(chassisOf(view)) ?? new Vec3(),
    assignments: (view, point) => {
      const chassis = chassisOf(view);
      if (place(chassis) === undefined) return;
      for (const [field, value] of values(point, chassis)) view.parameters.setMapField(array, index, field, "f", value);
    },
  };
}

function pantographCentres(view: ParameterView): { centreX: number; roofHeight: number }[] {
  const parameters = view.parameters;
  const half = chassisOf(view).length / 2;
  return Array.from({ length: parameters.mapCount("pantographs") }, (_, i) => ({
    centreX: clamp(parameters.mapField("pantographs", i, "centreX", "f") ?? 0, -half, half),
    roofHeight: clamp(parameters.mapField("pantographs", i, "roofHeight", "f") ?? 3800, 500, 8000),
  }));
}

function handles(view: ParameterView): ParameterHandle[] {
  const chassis = chassisOf(view);
  const half = (c: Chassis) => c.length / 2;
  const length: ParameterHandle = {
    axisSet: 2,
    size: true,
    position: (v) => new Vec3(half(chassisOf(v)), 0, chassisOf(v).bufferHeight),
    assignments: (v, point) => void v.setFloat("length", clamp(2 * point.x, SHORTEST, 100_000)),
  };
  const buffers: ParameterHandle = {
    axisSet: 5,
    position: (v) => new Vec3(half(chassisOf(v)), chassisOf(v).bufferSpacing / 2, chassisOf(v).bufferHeight),
    assignments: (v, point) => {
      v.setFloat("bufferSpacing", clamp(2 * Math.abs(point.y), 0, 4000));
      v.setFloat("bufferHeight", clamp(point.z, 0, 3000));
    },
  };
  const lamps = chassis.lights.map((_, i) =>
    recordHandle("lights", i, 5, (c) => {
      const place = lampPlaces(c).find((p) => p.lamp === c.lights[i]);
      return place === undefined ? undefined : new Vec3(place.x, place.y, place.z);
    }, (point) => [["offsetY", clamp(point.y, -3000, 3000)], ["height", clamp(point.z, 0, 6000)]]),
  );
  const chimneys = chassis.chimneys.map((_, i) =>
    recordHandle("chimneys", i, 4, (c) => {
      const chimney = c.chimneys[i];
      return chimney === undefined ? undefined : new Vec3(chimney.centreX, chimney.offsetY, chimney.height);
    }, (point, c) => [["centreX", clamp(point.x, -half(c), half(c))], ["height", clamp(point.z, 0, 8000)]]),
  );
  const pantographs = pantographCentres(view).map((_, i) =>
    recordHandle("pantographs", i, 4, () => {
      const pantograph = pantographCentres(view)[i];
      return pantograph === undefined ? undefined : new Vec3(pantograph.centreX, 0, pantograph.roofHeight);
    }, (point, c) => [["centreX", clamp(point.x, -half(c), half(c))], ["roofHeight", clamp(point.z, 500, 8000)]]),
  );
  const gangway: ParameterHandle[] =
    chassis.gangway === "none"
      ? []
      : [
          {
            axisSet: 5,
            size: true,
            position: (v) => {
              const c = chassisOf(v);
              return new Vec3(half(c) - couplerReach(c), c.gangwayWidth / 2, c.gangwayFloor + c.gangwayHeight);
            },
            assignments: (v, point) => {
              v.setFloat("gangwayWidth", clamp(2 * Math.abs(point.y), 300, 3500));
              v.setFloat("gangwayHeight", clamp(point.z - chassisOf(v).gangwayFloor, 500, 4000));
            },
          },
        ];
  return [length, buffers, ...groupHandles(chassis), ...lamps, ...chimneys, ...pantographs, ...gangway];
}

export const CHASSIS: ParametricType = {
  typeName: CHASSIS_TYPE,
  kinds: [{ id: CHASSIS_KIND, label: "Chassis", declarations: CHASSIS_DECLARATIONS }],
  host: false,
  buildParts,
  handles,
  isParameterShown: (name, view) => !GANGWAY_PARAMETERS.has(name) || view.choice("gangway") !== "none",
  impliedEntries: (view, name) => {
    if (name === "axleGroups") storedGroups(view);
  },
  planShapes: (view) => chassisPlanShapes(chassisOf(view)),
};
