// The light matrices of the two shadow maps: the sun's orthographic map fitted
// to the visible part of the scene (limited by the shadow distance), and the
// perspective "cone" map of a spot light or the point light.
import { Box3 } from "../../platform/core/box";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { orthographicMatrix, perspectiveMatrix, viewMatrix, type CameraState } from "../scene/camera";
import { frustumCorners } from "../scene/frustum";
import type { Light } from "../scene/lights";

function boxCorners(box: Box3): Vec3[] {
  const out: Vec3[] = [];
  for (let k = 0; k < 8; k++) out.push(new Vec3(k & 1 ? box.upper.x : box.lower.x, k & 2 ? box.upper.y : box.lower.y, k & 4 ? box.upper.z : box.lower.z));
  return out;
}

/** (0, 1, 0) when the axis is nearly vertical, else (0, 0, 1). */
function upFor(axis: Vec3): Vec3 {
  return Math.abs(axis.z) > 0.99 ? new Vec3(0, 1, 0) : new Vec3(0, 0, 1);
}

/** The view from `eye` looking along `forward` (unit) with the given up. */
function lookAlong(eye: Vec3, forward: Vec3, up: Vec3): Mat4 {
  const back = forward.negate();
  let right = up.cross(back).normalize();
  if (right.lengthSquared() === 0) right = new Vec3(1, 0, 0);
  return viewMatrix(eye, right, back.cross(right), back);
}

/** World corners of the view frustum; with a shadow distance d, corners farther than d are pulled in to d. */
function shadowedCorners(camera: CameraState, shadowDistance: number): Vec3[] {
  const forward = camera.back.negate();
  return (frustumCorners(camera.matrix) ?? []).map((p) => {
    const depth = forward.dot(p.sub(camera.eye));
    if (shadowDistance > 0 && Number.isFinite(shadowDistance) && depth > shadowDistance) return camera.eye.add(p.sub(camera.eye).scale(shadowDistance / depth));
    return p;
  });
}

/**
 * The sun's shadow matrix (world to clip), or none for an empty scene. `direction` is
 * the way the light travels. The depth range is widened by a thousandth of the
 * region's radius so that casters on the top of the scene are not clipped away.
 */
export function sunShadowMatrix(camera: CameraState, direction: Point3Like, extent: Box3, shadowDistance: number): Mat4 | undefined {
  if (extent.isEmpty()) return undefined;
  const sun = Vec3.from(direction).normalize();
  if (sun.lengthSquared() === 0) return undefined;
  const frustum = Box3.of(shadowedCorners(camera, shadowDistance));
  const overlap = new Box3();
  if (!frustum.isEmpty() && frustum.intersects(extent)) {
    overlap.addPoint(frustum.lower.max(extent.lower)).addPoint(frustum.upper.min(extent.upper));
  }
  const region = overlap.isEmpty() ? extent : overlap;
  const centre = region.center();
  const h = Math.max(region.diagonal() / 2, 0.001);
  const eye = centre.sub(sun.scale(h));
  const view = lookAlong(eye, sun, upFor(sun));
  const depthOf = (p: Vec3) => sun.dot(p.sub(eye));
  const regionDepths = boxCorners(region).map(depthOf);
  const extentDepths = boxCorners(extent).map(depthOf);
  const size = extent.size();
  const reach = Math.min(size.z / Math.max(Math.abs(sun.z), 0.001), extent.diagonal());
  const margin = 1e-3 * h;
  const near = Math.max(Math.min(...extentDepths), Math.min(...regionDepths) - reach) - margin;
  const far = Math.max(near + 0.001, Math.max(...regionDepths) + margin);
  return orthographicMatrix(-h, h, -h, h, near, far).multiply(view);
}

/**
 * The cone map of a spot light (along its axis, field of view min(2 outer + 10, 170)
 * degrees, near range/1000, far range) or of the point light (towards the origin,
 * 45 degrees, near 10, far 10,000).
 */
export function coneShadowMatrix(light: Light, kind: "spot" | "point"): Mat4 | undefined {
  const position = light.position ?? new Vec3();
  if (kind === "spot") {
    const axis = (light.direction ?? new Vec3(0, 0, -1)).normalize();
    const range = Math.max(light.range ?? 0, 0.001);
    const fov = Math.min(2 * (light.outerAngle ?? 25) + 10, 170);
    return perspectiveMatrix(fov, 1, range / 1000, range).multiply(lookAlong(position, axis, upFor(axis)));
  }
  const towards = position.negate().normalize();
  const axis = towards.lengthSquared() === 0 ? new Vec3(0, 0, -1) : towards;
  return perspectiveMatrix(45, 1, 10, 10_000).multiply(lookAlong(position, axis, upFor(axis)));
}
