// The camera mathematics every renderer shares: view and projection matrices from
// the camera pose and the scene extent, projection of world points to view
// positions, screen rays for picking, and the sun shadow fade range.
import type { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { PickRay } from "./pick";

/** Position, direction (from the looked-at point back to the eye) and up. */
export interface CameraPose {
  readonly position: Point3Like;
  readonly direction: Point3Like;
  readonly up: Point3Like;
}

export interface CameraSettings {
  width: number;
  height: number;
  orthographic: boolean;
  /** Pixels per model unit (orthographic). */
  zoom: number;
  /** Vertical field of view in degrees (perspective). */
  fieldOfView: number;
}

export interface CameraState {
  readonly settings: Readonly<CameraSettings>;
  readonly eye: Vec3;
  readonly right: Vec3;
  readonly up: Vec3;
  /** Unit vector from the looked-at point back to the eye. */
  readonly back: Vec3;
  readonly view: Mat4;
  readonly projection: Mat4;
  /** projection x scale x view. */
  readonly matrix: Mat4;
  readonly inverse: Mat4 | null;
  /** Scene scale s (perspective); 1 in orthographic views. */
  readonly sceneScale: number;
  /** Near and far in model units along the view direction. */
  readonly near: number;
  readonly far: number;
}

const ORTHO_DEPTH = 10_000;

export function viewMatrix(eye: Vec3, right: Vec3, up: Vec3, back: Vec3): Mat4 {
  return Mat4.fromRows([
    [right.x, right.y, right.z, -right.dot(eye)],
    [up.x, up.y, up.z, -up.dot(eye)],
    [back.x, back.y, back.z, -back.dot(eye)],
    [0, 0, 0, 1],
  ]);
}

export function orthographicMatrix(left: number, right: number, bottom: number, top: number, near: number, far: number): Mat4 {
  return Mat4.fromRows([
    [2 / (right - left), 0, 0, -(right + left) / (right - left)],
    [0, 2 / (top - bottom), 0, -(top + bottom) / (top - bottom)],
    [0, 0, -2 / (far - near), -(far + near) / (far - near)],
    [0, 0, 0, 1],
  ]);
}

export function perspectiveMatrix(fieldOfViewDegrees: number, aspect: number, near: number, far: number): Mat4 {
  const f = 1 / Math.tan((fieldOfViewDegrees * Math.PI) / 360);
  return Mat4.fromRows([
    [f / aspect, 0, 0, 0],
    [0, f, 0, 0],
    [0, 0, (far + near) / (near - far), (2 * far * near) / (near - far)],
    [0, 0, -1, 0],
  ]);
}

function scaleMatrix(s: number): Mat4 {
  return Mat4.fromRows([[s, 0, 0, 0], [0, s, 0, 0], [0, 0, s, 0], [0, 0, 0, 1]]);
}

function corners(box: Box3): Vec3[] {
  if (box.isEmpty()) return [];
  const out: Vec3[] = [];
  for (let k = 0; k < 8; k++) {
    out.push(new Vec3(k & 1 ? box.upper.x : box.lower.x, k & 2 ? box.upper.y : box.lower.y, k & 4 ? box.upper.z : box.lower.z));
  }
  return out;
}

/** The camera's axes: right = normalise(up x direction), up' = direction x right. */
export function cameraAxes(pose: CameraPose): { eye: Vec3; right: Vec3; up: Vec3; back: Vec3 } {
  const back = Vec3.from(pose.direction).normalize();
  let right = Vec3.from(pose.up).cross(back).normalize();
  if (right.lengthSquared() === 0) right = new Vec3(0, 1, 0).cross(back).normalize();
  if (right.lengthSquared() === 0) right = new Vec3(1, 0, 0);
  return { eye: Vec3.from(pose.position), right, up: back.cross(right), back };
}

/** The matrices of one frame; `extent` is the scene extent of all visible layers. */
export function cameraState(pose: CameraPose, settings: CameraSettings, extent: Box3): CameraState {
  const { eye, right, up, back } = cameraAxes(pose);
  const view = viewMatrix(eye, right, up, back);
  const w = Math.max(1, settings.width);
  const h = Math.max(1, settings.height);
  const forward = corners(extent).map((p) => -back.dot(p.sub(eye)));
  let projection: Mat4;
  let matrix: Mat4;
  let sceneScale = 1;
  let near: number;
  let far: number;
  if (settings.orthographic) {
    const zoom = settings.zoom;
    near = Math.min(-ORTHO_DEPTH, forward.length ? Math.min(...forward) * zoom - 100 : -ORTHO_DEPTH);
    far = Math.max(ORTHO_DEPTH, forward.length ? Math.max(...forward) * zoom + 100 : ORTHO_DEPTH);
    projection = orthographicMatrix(-w / 2, w / 2, -h / 2, h / 2, near, far);
    matrix = projection.multiply(scaleMatrix(zoom)).multiply(view);
    near /= zoom;
    far /= zoom;
  } else {
    const m = extent.isEmpty()
      ? 0
      : Math.max(-Math.min(extent.lower.x, extent.lower.y, extent.lower.z), Math.max(extent.upper.x, extent.upper.y, extent.upper.z));
    sceneScale = 1 / Math.max(1, 10 * m);
    const size = extent.size();
    const reach = forward.length ? Math.max(...forward) + Math.max(size.x, size.y, size.z) / 2 : 0;
    near = 1;
    far = Math.max(reach, 10);
    projection = perspectiveMatrix(settings.fieldOfView, w / h, near * sceneScale, far * sceneScale);
    matrix = projection.multiply(scaleMatrix(sceneScale)).multiply(view);
  }
  return { settings: { ...settings }, eye, right, up, back, view, projection, matrix, inverse: matrix.inverse(), sceneScale, near, far };
}

/** The view position ((w/2)(1 + x/w'), (h/2)(1 + y/w')) of a world point; y grows upwards. */
export function projectPoint(state: CameraState, p: Point3Like): Vec2 {
  const m = state.matrix.m;
  const x = m[0]! * p.x + m[4]! * p.y + m[8]! * p.z + m[12]!;
  const y = m[1]! * p.x + m[5]! * p.y + m[9]! * p.z + m[13]!;
  const w = m[3]! * p.x + m[7]! * p.y + m[11]! * p.z + m[15]!;
  const { width, height } = state.settings;
  return new Vec2((width / 2) * (1 + x / w), (height / 2) * (1 + y / w));
}

function unproject(state: CameraState, nx: number, ny: number, nz: number): Vec3 {
  const m = state.inverse!.m;
  const x = m[0]! * nx + m[4]! * ny + m[8]! * nz + m[12]!;
  const y = m[1]! * nx + m[5]! * ny + m[9]! * nz + m[13]!;
  const z = m[2]! * nx + m[6]! * ny + m[10]! * nz + m[14]!;
  const w = m[3]! * nx + m[7]! * ny + m[11]! * nz + m[15]!;
  return new Vec3(x / w, y / w, z / w);
}

const ORTHO_RAY_LIFT = 10_000;

/**
 * The picking ray of a view position (y up from the bottom): perspective from the
 * point at depth 0 towards the one at depth 1; orthographic straight down from the
 * point at depth -1 lifted to at least 10,000 above the camera.
 */
export function screenRay(state: CameraState, x: number, y: number): PickRay {
  const nx = (2 * x) / state.settings.width - 1;
  const ny = (2 * y) / state.settings.height - 1;
  if (!state.inverse) return { origin: state.eye, direction: state.back.negate() };
  if (state.settings.orthographic) {
    const p = unproject(state, nx, ny, -1);
    return { origin: new Vec3(p.x, p.y, Math.max(p.z, state.eye.z + ORTHO_RAY_LIFT)), direction: new Vec3(0, 0, -1) };
  }
  const from = unproject(state, nx, ny, 0);
  const to = unproject(state, nx, ny, 1);
  return { origin: from, direction: to.sub(from).normalize() };
}

/** [0.7 d, d] for a finite shadow distance in perspective views, else [0, 0] (no fade). */
export function shadowFadeRange(shadowDistance: number, orthographic: boolean): [number, number] {
  return shadowDistance > 0 && Number.isFinite(shadowDistance) && !orthographic ? [0.7 * shadowDistance, shadowDistance] : [0, 0];
}
