// The drawing of running trains, for the plan view and the 3-D views alike:
// each vehicle as plain boxes in its own frame (body after its style, wheels
// after its chassis), placed at its pose and turned about the rail on its
// fall side while it falls. Redrawn as a whole every frame the trains move.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { effectiveGroups } from "../vehicles/chassis";
import type { RunningTrain } from "../trains/running_train";
import type { RunningVehicle } from "../trains/running_vehicle";

const WHEEL: Rgba = { r: 0.12, g: 0.12, b: 0.13, a: 1 };
const FRAME: Rgba = { r: 0.16, g: 0.16, b: 0.17, a: 1 };
const BRASS: Rgba = { r: 0.7, g: 0.55, b: 0.2, a: 1 };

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
function box(mesh: RenderMesh, frame: VehicleFrame, lower: [number, number, number], upper: [number, number, number], color: Rgba): void {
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
      const id = mesh.addColoredVertex(p.x, p.y, p.z, color, 0.1, 0.7);
      mesh.setNormal(id, normal.x, normal.y, normal.z);
      return id;
    });
    mesh.addTriangle(ids[0]!, ids[1]!, ids[2]!);
    mesh.addTriangle(ids[0]!, ids[2]!, ids[3]!);
  }
}

function drawBody(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const { width, height, floor, color, roof, style } = vehicle.body;
  const half = vehicle.length / 2;
  const w = width / 2;
  // The body's own front is its definition's front: a turned vehicle shows it at the rear.
  const ahead = vehicle.reversed ? -1 : 1;
  const span = (from: number, to: number): [number, number] => (ahead > 0 ? [from, to] : [-to, -from]);
  const buffer = 0.06 * half;
  switch (style) {
    case "tank": {
      const [p0, p1] = span(-half + buffer, half - buffer);
      box(mesh, frame, [p0, -w, floor * 0.8], [p1, w, floor * 1.1], FRAME);
      const [b0, b1] = span(-0.25 * half, half - 2 * buffer);
      box(mesh, frame, [b0, -0.6 * w, floor * 1.1], [b1, 0.6 * w, height * 0.72], color);
      const [c0, c1] = span(-half + buffer, -0.25 * half);
      box(mesh, frame, [c0, -w, floor * 1.1], [c1, w, height * 0.92], color);
      box(mesh, frame, [c0 - 0.02 * half, -w * 1.05, height * 0.92], [c1 + 0.02 * half, w * 1.05, height], roof);
      const [k0, k1] = span(half - 4 * buffer, half - 2.6 * buffer);
      box(mesh, frame, [k0, -0.15 * w, height * 0.72], [k1, 0.15 * w, height * 0.98], roof);
      const [d0, d1] = span(0.2 * half, 0.32 * half);
      box(mesh, frame, [d0, -0.25 * w, height * 0.72], [d1, 0.25 * w, height * 0.82], BRASS);
      break;
    }
    case "coach":
      box(mesh, frame, [-half + buffer, -w, floor], [half - buffer, w, height * 0.9], color);
      box(mesh, frame, [-half + buffer, -0.85 * w, height * 0.9], [half - buffer, 0.85 * w, height], roof);
      break;
    default:
      box(mesh, frame, [-half + buffer, -w, floor], [half - buffer, w, height * 0.94], color);
      box(mesh, frame, [-half + buffer * 1.1, -0.9 * w, height * 0.94], [half - buffer * 1.1, 0.9 * w, height], roof);
  }
  box(mesh, frame, [-half, -0.45 * w, floor * 0.7], [half, 0.45 * w, floor * 0.85], FRAME);
}

function drawWheels(mesh: RenderMesh, frame: VehicleFrame, vehicle: RunningVehicle): void {
  const chassis = vehicle.definition.chassis;
  const f = vehicle.front.first.gauge / chassis.gauge;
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

/** One drawing of every vehicle of the trains. */
export function drawTrains(trains: readonly RunningTrain[]): RenderGroup {
  const mesh = new RenderMesh(TRIANGLES);
  for (const train of trains) {
    for (const vehicle of train.vehicles) {
      if (!train.placed) continue;
      const frame = frameOf(vehicle);
      drawBody(mesh, frame, vehicle);
      drawWheels(mesh, frame, vehicle);
    }
  }
  return new RenderGroup(mesh.vertexCount > 0 ? [mesh] : []);
}
