// The drawing of running trains, for the plan view and the 3-D views alike:
// each vehicle as plain boxes in its own frame (body after its style unless
// its definition has meshes of its own, wheels
// after its chassis with the coupling rods of driving wheels at their crank
// angle, lamps in the colour they show, couplings and gangways out to the
// joints with the neighbours; a vehicle drawn simple has body and wheels
// only), placed at its pose and turned about the rail
// on its fall side while it falls. Redrawn as a whole every frame the trains
// move.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { FRAME_COLOUR, plainBodyBoxes } from "../vehicles/plain_bodies";
import { couplerReach, effectiveGroups, includesEnd, lampPlaces, type VehicleEnd } from "../vehicles/chassis";
import { lampColour, type LampColour } from "../trains/joints_and_lamps";
import type { RunningTrain } from "../trains/running_train";
import type { RunningVehicle } from "../trains/running_vehicle";

const WHEEL: Rgba = { r: 0.12, g: 0.12, b: 0.13, a: 1 };
const FRAME = FRAME_COLOUR;
const ROD: Rgba = { r: 0.55, g: 0.56, b: 0.58, a: 1 };
const GANGWAY: Rgba = { r: 0.1, g: 0.1, b: 0.1, a: 1 };
const LAMP_COLOURS: Record<LampColour, Rgba> = {
  white: { r: 1, g: 0.97, b: 0.85, a: 1 },
  red: { r: 0.95, g: 0.08, b: 0.05, a: 1 },
  dark: { r: 0.2, g: 0.2, b: 0.2, a: 1 },
};
/** The crank pin of a coupling rod sits at this share of the crank radius. */
const ROD_OFFSET = 0.42;

/** A vehicle's frame: origin on the rail below its centre, x along it, y to its left, z up. */
interface VehicleFrame {
  origin: Vec3;
  x: Vec3;
  y: Vec3;
  z: Vec3;
}

function frameOf(vehicle: RunningVehicle): VehicleFrame {
  const pose = vehicle.pose;
  let x = pose.direction;
  let z = pose.up;
  let y = z.cross(x).normalize();
  let origin = pose.position;
  if (vehicle.derailed && vehicle.fallProgress > 0) {
    // Falls about the rail on its fall side.
    const angle = vehicle.fallSide * vehicle.fallProgress * vehicle.fallProgress * (Math.PI / 2);
    const pivot = origin.addScaled(y, vehicle.fallSide * (vehicle.front.first.gauge / 2));
    const turn = (v: Vec3) => v.scale(Math.cos(angle)).add(x.cross(v).scale(Math.sin(angle))).add(x.scale(x.dot(v) * (1 - Math.cos(angle))));
    origin = pivot.add(turn(origin.sub(pivot)));
    y = turn(y);
    z = turn(z);
    x = x.normalize();
  }
  return { origin, x, y, z };
}

function at(frame: VehicleFrame, a: number, b: number, c: number): Vec3 {
  return frame.origin.addScaled(frame.x, a).addScaled(frame.y, b).addScaled(frame.z, c);
}

/** A box from (x0, y0, z0) to (x1, y1, z1) in the vehicle's frame. */
function box(mesh: RenderMesh, frame: VehicleFrame, lower: [number, number, number], upper: [number, number, number], color: Rgba, emission = 0): void {
  const [x0, y0, z0] = lower;
  const [x1, y1, z1] = upper;
  const faces: [Vec3, [number, number, number][]][] = [
    [frame.x, [[x1, y0, z0], [x1, y1, z0], [x1, y1, z1], [x1, y0, z1]]],
    [frame.x.negate(), [[x0, y1, z0], [x0, y0, z0], [x0, y0, z1], [x0, y1, z1]]],
    [frame.y, [[x1, y1, z0], [x0, y1, z0], [x0, y1, z1], [x1, y1, z1]]],
    [frame.y.negate(), [[x0, y0, z0], [x1, y0, z0], [x1, y0, z1], [x0, y0, z1]]],
    [frame.z, [[x0, y0, z1], [x1, y0, z1], [x1, y1, z1], [x0, y1, z1]]],
    [frame.z.negate(), [[x0, y1, z0], [x1, y1, z0], [x1, y0, z0], [x0, y0, z0]]],
  ];
  for (const [normal, corners] of faces) {
    const ids = corners.map(([a, b, c]) => {
      const p = at(frame, a, b, c);
      const id = mesh.addColoredVertex(p.x, p.y, p.z, color, 0.1, 0.7, emission);
      mesh.setNormal(id, normal.x, normal.y, normal.z);
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
    mesh.addTriangle(ids[0]!, ids[2]!, ids[3]!);
  }
}

/**
 * The vehicle's frame as a matrix for what its definition draws: turned
 * about its up axis when the vehicle runs turned, so that the body's own
 * front shows at the rear.
 */
export function bodyFrame(vehicle: RunningVehicle): Mat4 {
  const { origin, x, y, z } = frameOf(vehicle);
  const frame = new Mat4([x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, origin.x, origin.y, origin.z, 1]);
  return vehicle.reversed ? frame.multiply(Mat4.rotationZ(Math.PI)) : frame;
}

/** The plain body after its style; a definition with meshes of its own draws those instead (`VehicleBodies`). */
function drawBody(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  if (vehicle.definition.bodyMeshes !== undefined) return;
  // The body's own front is its definition's front: a turned vehicle shows it at the rear.
  const ahead = vehicle.reversed ? -1 : 1;
  for (const { lower, upper, color } of plainBodyBoxes(vehicle.body, vehicle.length)) {
    const [x0, x1] = ahead > 0 ? [lower[0], upper[0]] : [-upper[0], -lower[0]];
    box(mesh, frame, [x0, lower[1], lower[2]], [x1, upper[1], upper[2]], color);
  }
}

function drawWheels(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const chassis = vehicle.definition.chassis;
  const f = vehicle.factor;
  const gauge = vehicle.front.first.gauge;
  const ahead = vehicle.reversed ? -1 : 1;
  for (const group of effectiveGroups(chassis)) {
    const radius = group.wheelRadius * f;
    const count = Math.max(1, group.axles);
    for (let k = 0; k < count; k++) {
      const offset = count === 1 ? 0 : (k / (count - 1) - 0.5) * group.wheelbase;
      const x = ahead * (group.centreX + offset) * f;
      for (const side of [-1, 1]) {
        const y = (side * gauge) / 2;
        box(mesh, frame, [x - radius, y - 0.08 * gauge, 0], [x + radius, y + 0.08 * gauge, 2 * radius], WHEEL);
      }
    }
  }
}

/** Per engine, one coupling rod through its driving axles at the crank angle, on both sides. */
function drawRods(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const chassis = vehicle.definition.chassis;
  const f = vehicle.factor;
  const gauge = vehicle.front.first.gauge;
  const ahead = vehicle.reversed ? -1 : 1;
  const engines = new Set(chassis.axleGroups.filter((g) => g.driver).map((g) => g.engine));
  for (const engine of engines) {
    const drivers = chassis.axleGroups.filter((g) => g.driver && g.engine === engine);
    const jackshafts = chassis.jackshafts.filter((j) => j.engine === engine);
    const points = [...drivers.map((g) => g.centreX), ...jackshafts.map((j) => j.centreX)];
    if (points.length < 2) continue;
    const crank = Math.max(...drivers.map((g) => g.wheelRadius), ...jackshafts.map((j) => j.crankRadius)) * f;
    const height = (drivers[0]?.wheelRadius ?? jackshafts[0]!.height) * f;
    const angle = vehicle.wheelAngleOf(drivers[0] ?? chassis.axleGroups[0]!);
    const dx = ROD_OFFSET * crank * Math.cos(angle);
    const dz = ROD_OFFSET * crank * Math.sin(angle);
    const x0 = Math.min(...points) * f * ahead;
    const x1 = Math.max(...points) * f * ahead;
    const thick = 0.05 * gauge;
    for (const side of [-1, 1]) {
      const y = side * 0.62 * gauge;
      box(mesh, frame, [Math.min(x0, x1) + dx - thick, y - thick, height + dz - thick], [Math.max(x0, x1) + dx + thick, y + thick, height + dz + thick], ROD);
    }
  }
}

/** Each lamp as a small block in the colour it shows (lit ones glow). */
function drawLamps(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const f = vehicle.factor;
  const ahead = vehicle.reversed ? -1 : 1;
  for (const place of lampPlaces(vehicle.definition.chassis)) {
    const colour = lampColour(vehicle, place);
    const r = place.lamp.lightRadius * f;
    const x = ahead * place.x * f;
    const y = ahead * place.y * f;
    const z = place.z * f;
    box(mesh, frame, [x - r, y - r, z - r], [x + r, y + r, z + r], LAMP_COLOURS[colour], colour === "dark" ? 0 : 1);
  }
}

/** Couplings (and gangways) from each end out to the joint with the neighbour there. */
function drawJoints(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const chassis = vehicle.definition.chassis;
  const f = vehicle.factor;
  const half = vehicle.length / 2;
  for (const end of ["front", "rear"] as const) {
    const joint = end === "front" ? vehicle.frontJoint : vehicle.rearJoint;
    const shared = end === "front" ? vehicle.sharedFront : vehicle.sharedRear;
    if (joint === undefined || shared) continue;
    const sign = end === "front" ? 1 : -1;
    const reach = Math.max(vehicle.endPoint(end).distance(joint.position), 0.01 * half);
    const span = (from: number, to: number): [number, number] => (sign > 0 ? [from, to] : [-to, -from]);
    const definitionEnd: VehicleEnd = vehicle.reversed === (end === "front") ? "rear" : "front";
    if (chassis.coupling !== "none") {
      const [a, b] = span(half - couplerReach(chassis) * f, half + reach);
      const z = chassis.bufferHeight * f;
      const t = 0.06 * vehicle.front.first.gauge;
      box(mesh, frame, [a, -t, z - t], [b, t, z + t], FRAME);
    }
    if (chassis.gangway !== "none" && includesEnd(chassis.gangwayEnds, definitionEnd)) {
      const [a, b] = span(half - couplerReach(chassis) * f, half + reach);
      const w = (chassis.gangwayWidth * f) / 2;
      box(mesh, frame, [a, -w, chassis.gangwayFloor * f], [b, w, (chassis.gangwayFloor + chassis.gangwayHeight) * f], GANGWAY);
    }
  }
}

/** One drawing of every vehicle of the trains. */
export function drawTrains(trains: readonly RunningTrain[]): RenderGroup {
  const mesh = new RenderMesh(TRIANGLES);
  for (const train of trains) {
    for (const vehicle of train.vehicles) {
      if (!train.placed) continue;
      const frame = frameOf(vehicle);
      drawBody(mesh, frame, vehicle);
      drawWheels(mesh, frame, vehicle);
      if (vehicle.simple) continue;
      drawRods(mesh, frame, vehicle);
      drawLamps(mesh, frame, vehicle);
      drawJoints(mesh, frame, vehicle);
    }
  }
  return new RenderGroup(mesh.vertexCount > 0 ? [mesh] : []);
}
