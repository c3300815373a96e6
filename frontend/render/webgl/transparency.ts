// The transparent pass: the far-to-near order of the transparent buffers by
// the view depth of their vertex centroid, and per triangle sorting of the
// buffers that are not too large for it.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraState } from "../scene/camera";
import type { RenderMesh } from "../scene/render_mesh";

/** Buffers with more indices than this are not sorted per triangle. */
export const SORT_LIMIT = 60_000;

export interface TransparentItem {
  mesh: RenderMesh;
  /** The instance transform; none for layer buffers (already in world coordinates). */
  model: Mat4 | undefined;
  /** A layer buffer (cached when too large to sort) rather than an instance's. */
  fromLayer: boolean;
}

/** How an item is drawn: from its cache unsorted, batched on the fly sorted or batched on the fly as it is. */
export type TransparentDrawing = "cached" | "sorted" | "unsorted";

export function transparentDrawing(item: TransparentItem): TransparentDrawing {
  if (item.mesh.indexCount <= SORT_LIMIT) return "sorted";
  return item.fromLayer ? "cached" : "unsorted";
}

const centroids = new WeakMap<RenderMesh, { vertexCount: number; centroid: Vec3 }>();

/** The mean of the buffer's vertices (cached per buffer and vertex count). */
export function vertexCentroid(mesh: RenderMesh): Vec3 {
  const cached = centroids.get(mesh);
  if (cached && cached.vertexCount === mesh.vertexCount) return cached.centroid;
  let x = 0, y = 0, z = 0;
  const p = mesh.positions;
  for (let i = 0; i < mesh.vertexCount; i++) {
    x += p[i * 3]!;
    y += p[i * 3 + 1]!;
    z += p[i * 3 + 2]!;
  }
  const n = Math.max(1, mesh.vertexCount);
  const centroid = new Vec3(x / n, y / n, z / n);
  centroids.set(mesh, { vertexCount: mesh.vertexCount, centroid });
  return centroid;
}

/** Distance in front of the eye along the view direction. */
function viewDepth(camera: CameraState, p: Vec3): number {
  return -camera.back.dot(p.sub(camera.eye));
}

/** The items ordered far to near by the view depth of their (transformed) vertex centroid. */
export function farToNear(items: readonly TransparentItem[], camera: CameraState): TransparentItem[] {
  const depth = new Map<TransparentItem, number>();
  for (const item of items) {
    const c = vertexCentroid(item.mesh);
    depth.set(item, viewDepth(camera, item.model ? item.model.applyToPoint(c) : c));
  }
  return [...items].sort((a, b) => depth.get(b)! - depth.get(a)!);
}

/** The first index of each triangle, far to near by the view depth of the triangle's centroid. */
export function trianglesFarToNear(mesh: RenderMesh, model: Mat4 | undefined, camera: CameraState): number[] {
  const count = Math.floor(mesh.indexCount / 3);
  const depths = new Float64Array(count);
  const m = model?.m;
  const p = mesh.positions;
  const b = camera.back;
  const e = camera.eye;
  for (let t = 0; t < count; t++) {
    let x = 0, y = 0, z = 0;
    for (let k = 0; k < 3; k++) {
      const v = mesh.indices[t * 3 + k]!;
      x += p[v * 3]!;
      y += p[v * 3 + 1]!;
      z += p[v * 3 + 2]!;
    }
    x /= 3;
    y /= 3;
    z /= 3;
    if (m) {
      const tx = m[0]! * x + m[4]! * y + m[8]! * z + m[12]!;
      const ty = m[1]! * x + m[5]! * y + m[9]! * z + m[13]!;
      const tz = m[2]! * x + m[6]! * y + m[10]! * z + m[14]!;
      x = tx;
      y = ty;
      z = tz;
    }
    depths[t] = -(b.x * (x - e.x) + b.y * (y - e.y) + b.z * (z - e.z));
  }
  const order = Array.from({ length: count }, (_, t) => t);
  order.sort((a, c) => depths[c]! - depths[a]!);
  return order.map((t) => t * 3);
}
