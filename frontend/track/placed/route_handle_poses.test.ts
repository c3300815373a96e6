import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../geometry/polyline3d";
import { KeptDirection, keptPoseOnHandle, pointOnHandle, poseOnHandle, type RouteHandle } from "./route_handle";

/** The numbers of a pose to the last bit (a zero's sign counts). */
function bits(pose: { position: Vec3; direction: Vec3; up: Vec3 }): number[] {
  return [pose.position, pose.direction, pose.up].flatMap((v) => [v.x, v.y, v.z]).map((x) => (Object.is(x, -0) ? -1e-300 : x));
}

const curve = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(10, 0.3, 0), new Vec3(19.7, 2.1, 0.4), new Vec3(29, 5.5, 0.4), new Vec3(29, 5.5, 0.4), new Vec3(37.1, 10.9, 1)]);
const canted = Polyline3d.of([new Vec3(0, 0, 0), new Vec3(10, 1, 0), new Vec3(20, 3, 0)], [new Vec3(0, 0.1, 1), new Vec3(0, 0.2, 1), new Vec3(0.1, 0.3, 1)]);
const single = Polyline3d.of([new Vec3(3, 4, 5)]);
const frame = Mat4.translation(1234.5, -77.25, 3).multiply(Mat4.rotationZ(0.7)).multiply(Mat4.rotationX(0.05));

function handle(polyline: Polyline3d, backwards: boolean, moving = false): RouteHandle {
  return { elementId: "p", entry: "a", exit: "b", polyline, backwards, frame: moving ? () => frame.multiply(Mat4.identity()) : () => frame };
}

describe("poses on a route handle worked out in parts", () => {
  it.each([
    ["a curve", curve],
    ["a route with up vectors", canted],
    ["a single point", single],
    ["no points", new Polyline3d()],
  ])("on %s, the position alone and the poses with a kept direction are the pose's numbers to the last bit", (_name, polyline) => {
    const length = polyline.length;
    const distances = [-3, 0, 1e-12, 0.5, 5, 10, 10 + 1e-9, 17.3, length / 2, length - 1e-9, length, length + 2.5];
    for (const moving of [false, true]) {
      for (const backwards of [false, true]) {
        const path = handle(polyline, backwards, moving);
        const kept = new KeptDirection();
        const keptWithPoint = new KeptDirection();
        // Forwards and back again along the route, so that kept directions are taken up on every part.
        for (const s of [...distances, ...[...distances].reverse(), ...distances]) {
          const pose = poseOnHandle(path, s);
          expect(bits(keptPoseOnHandle(path, s, kept)), `s ${s}`).toEqual(bits(pose));
          // With the position worked out before.
          expect(bits(keptPoseOnHandle(path, s, keptWithPoint, pointOnHandle(path, s))), `s ${s}`).toEqual(bits(pose));
          expect(bits({ position: pointOnHandle(path, s), direction: pose.direction, up: pose.up })).toEqual(bits(pose));
        }
      }
    }
  });
});
