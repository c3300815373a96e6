// Render objects, what a scene draws: `RenderObject` (bounds, bounding sphere,
// textures and ray picking over its buffers), `RenderGroup` (a list of buffers),
// `RenderInstance` (a shared object placed with its own transform) and the group
// whose bounds are widened by its normals (billboard quads).
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { BoxTree } from "../../platform/core/box_tree";
import { addHitDetail, intersectTriangle, pickableBuffer, PICK_NORMAL, type PickHit, type PickMode, type PickRay } from "./pick";
import { TRIANGLES, type RenderMesh } from "./render_mesh";

export interface BoundingSphere {
  center: Vec3;
  radius: number;
}

/** Picks on one object after which a triangle hierarchy serves its picks. */
const PICKS_BEFORE_TREE = 8;
const TRIANGLES_FOR_TREE = 256;

interface TriangleRef {
  buffer: number;
  triangle: number;
}

export abstract class RenderObject {
  /** The layer the object belongs to. */
  layerId: string | undefined;
  /** An opaque slot for the object's owner. */
  data: unknown;
  /** Never picked when false. */
  pickable = true;
  /** Rises with every change of the buffers. */
  changeCounter = 0;
  /**
   * The object's own heights, not the painting order, put its lines above its
   * areas, so that in the plan view it may be drawn in one batch with its
   * neighbours of the same kind.
   */
  batchedIn2d = false;
  /**
   * Pixel sizes in model units, ascending, from which coarser drawings serve:
   * where a pixel is at least `detailSizes[k]`, `meshes(k + 1)` is drawn (see
   * `detailLevel`). Empty: the one drawing serves at every size.
   */
  detailSizes: readonly number[] = [];
  private cachedBounds: Box3 | undefined;
  private cachedSphere: BoundingSphere | undefined;
  private picks = 0;
  /** A tree over the triangles' boxes; its items are positions in `refs`. */
  private triangleTree: { tree: BoxTree<number>; refs: TriangleRef[] } | undefined;

  /** The buffers of a level of detail: 0 (the default) the full drawing, higher levels the coarser ones of `detailSizes`. */
  abstract meshes(level?: number): readonly RenderMesh[];

  /** Counts the change and drops the caches after the buffers changed. */
  changed(): void {
    this.changeCounter += 1;
    this.dropCaches();
  }

  /** Drops the bounds and pick caches (a transform changed, the content did not). */
  dropCaches(): void {
    this.cachedBounds = undefined;
    this.cachedSphere = undefined;
    this.triangleTree = undefined;
    this.picks = 0;
  }

  protected computeBounds(): Box3 {
    const box = new Box3();
    for (const mesh of this.meshes()) box.addBox(mesh.bounds());
    return box;
  }

  bounds(): Box3 {
    return (this.cachedBounds ??= this.computeBounds());
  }

  boundingSphere(): BoundingSphere {
    if (!this.cachedSphere) {
      const box = this.bounds();
      this.cachedSphere = box.isEmpty() ? { center: new Vec3(), radius: 0 } : { center: box.center(), radius: box.diagonal() / 2 };
    }
    return this.cachedSphere;
  }

  /** The texture ids its buffers use. */
  textures(): string[] {
    const ids = new Set<string>();
    for (const mesh of this.meshes()) for (let i = 0; i < mesh.vertexCount; i++) if (mesh.textureIds[i]) ids.add(mesh.textureIds[i]!);
    return [...ids];
  }

  /** The nearest hit of the ray on the object's triangles, in the object's frame. */
  pick(ray: PickRay, detail = false, mode: PickMode = PICK_NORMAL): PickHit | undefined {
    if (!this.pickable || ray.direction.lengthSquared() === 0) return undefined;
    const box = this.bounds();
    if (box.isEmpty() || boxEntry(ray, box) === Infinity) return undefined;
    const meshes = this.meshes();
    this.picks += 1;
    if (!this.triangleTree && this.picks > PICKS_BEFORE_TREE) this.triangleTree = this.buildTriangleTree(meshes);
    let best: PickHit | undefined;
    const consider = (buffer: number, triangle: number) => {
      const mesh = meshes[buffer]!;
      if (!pickableBuffer(mesh, mode)) return;
      const i = triangle * 3;
      const hit = intersectTriangle(ray, mesh.positions, mesh.indices[i]!, mesh.indices[i + 1]!, mesh.indices[i + 2]!);
      if (hit && (!best || hit.t < best.distance)) {
        best = { position: ray.origin.addScaled(ray.direction, hit.t), distance: hit.t, object: this, buffer: mesh, triangle, u: hit.u, v: hit.v };
      }
    };
    if (this.triangleTree) {
      const { tree, refs } = this.triangleTree;
      for (const visit of tree.rayWalk(ray)) {
        if (best !== undefined && visit.entry > best.distance) break;
        for (const i of visit.items) consider(refs[i]!.buffer, refs[i]!.triangle);
      }
    } else {
      meshes.forEach((mesh, b) => {
        if (pickableBuffer(mesh, mode)) for (let t = 0; t < mesh.triangleCount; t++) consider(b, t);
      });
    }
    if (best && detail) addHitDetail(best);
    return best;
  }

  private buildTriangleTree(meshes: readonly RenderMesh[]): { tree: BoxTree<number>; refs: TriangleRef[] } | undefined {
    let count = 0;
    for (const mesh of meshes) if (mesh.primitive === TRIANGLES) count += mesh.triangleCount;
    if (count < TRIANGLES_FOR_TREE) return undefined;
    const refs: TriangleRef[] = [];
    const boxes = new Float64Array(count * 6);
    meshes.forEach((mesh, buffer) => {
      if (mesh.primitive !== TRIANGLES) return;
      const p = mesh.positions;
      for (let triangle = 0; triangle < mesh.triangleCount; triangle++) {
        const o = refs.length * 6;
        for (let k = 0; k < 3; k++) {
          const v = mesh.indices[triangle * 3 + k]!;
          for (let axis = 0; axis < 3; axis++) {
            const c = p[v * 3 + axis]!;
            if (k === 0 || c < boxes[o + axis]!) boxes[o + axis] = c;
            if (k === 0 || c > boxes[o + 3 + axis]!) boxes[o + 3 + axis] = c;
          }
        }
        refs.push({ buffer, triangle });
      }
    });
    return { tree: BoxTree.overBoxes(boxes), refs };
  }
}

function boxEntry(ray: PickRay, box: Box3): number {
  let t0 = 0;
  let t1 = Infinity;
  const o = [ray.origin.x, ray.origin.y, ray.origin.z];
  const d = [ray.direction.x, ray.direction.y, ray.direction.z];
  const lo = [box.lower.x, box.lower.y, box.lower.z];
  const hi = [box.upper.x, box.upper.y, box.upper.z];
  for (let axis = 0; axis < 3; axis++) {
    if (d[axis] === 0) {
      if (o[axis]! < lo[axis]! || o[axis]! > hi[axis]!) return Infinity;
      continue;
    }
    let near = (lo[axis]! - o[axis]!) / d[axis]!;
    let far = (hi[axis]! - o[axis]!) / d[axis]!;
    if (near > far) [near, far] = [far, near];
    t0 = Math.max(t0, near);
    t1 = Math.min(t1, far);
    if (t0 > t1) return Infinity;
  }
  return t0;
}

export class RenderGroup extends RenderObject {
  readonly buffers: RenderMesh[] = [];
  /** The transform accumulated by `transformBy`. */
  transform = new Mat4();

  constructor(buffers: readonly RenderMesh[] = []) {
    super();
    this.buffers.push(...buffers);
  }

  meshes(): readonly RenderMesh[] {
    return this.buffers;
  }

  add(mesh: RenderMesh): void {
    this.buffers.push(mesh);
    this.changed();
  }

  clear(): void {
    this.buffers.length = 0;
    this.changed();
  }

  /** Transforms every buffer and accumulates the transform. */
  transformBy(transform: Mat4): void {
    for (let i = 0; i < this.buffers.length; i++) this.buffers[i] = this.buffers[i]!.transformed(transform);
    this.transform = transform.multiply(this.transform);
    // New buffers: drawn copies of the old ones are stale.
    this.changed();
  }
}

/** A group whose bounds are widened by the largest normal length (billboard corners at centre + offset). */
export class NormalsExtendedGroup extends RenderGroup {
  protected override computeBounds(): Box3 {
    let widest = 0;
    for (const mesh of this.buffers) {
      for (let i = 0; i < mesh.vertexCount * 3 && mesh.primitive === TRIANGLES; i += 3) {
        widest = Math.max(widest, Math.hypot(mesh.normals[i]!, mesh.normals[i + 1]!, mesh.normals[i + 2]!));
      }
    }
    return super.computeBounds().grow(widest);
  }
}

/** A shared object placed with its own transform. */
export class RenderInstance extends RenderObject {
  readonly object: RenderObject;
  private matrix: Mat4;
  private inverse: Mat4 | null;
  /** Column-major float copy of the transform, for upload. */
  readonly matrixArray = new Float32Array(16);
  noShadow = false;
  /** Not drawn for the camera; still casts shadows. */
  hiddenFromCamera = false;
  /** Slot of the shared object in the scene. */
  slot = -1;

  constructor(object: RenderObject, transform: Mat4 = new Mat4()) {
    super();
    this.object = object;
    this.matrix = transform;
    this.inverse = transform.inverse();
    this.matrixArray.set(transform.m);
  }

  get transform(): Mat4 {
    return this.matrix;
  }

  set transform(transform: Mat4) {
    this.matrix = transform;
    this.inverse = transform.inverse();
    this.matrixArray.set(transform.m);
    this.dropCaches();
  }

  meshes(): readonly RenderMesh[] {
    return this.object.meshes();
  }

  protected override computeBounds(): Box3 {
    const inner = this.object.bounds();
    const box = new Box3();
    if (inner.isEmpty()) return box;
    for (let k = 0; k < 8; k++) {
      box.addPoint(
        this.matrix.applyToPoint(
          new Vec3(k & 1 ? inner.upper.x : inner.lower.x, k & 2 ? inner.upper.y : inner.lower.y, k & 4 ? inner.upper.z : inner.lower.z),
        ),
      );
    }
    return box;
  }

  override textures(): string[] {
    return this.object.textures();
  }

  /** Picks in the object's frame and maps the hit back. */
  override pick(ray: PickRay, detail = false, mode: PickMode = PICK_NORMAL): PickHit | undefined {
    if (!this.inverse || !this.object.pickable) return undefined;
    const origin = this.inverse.applyToPoint(ray.origin);
    const through = this.inverse.applyToDirection(ray.direction);
    const scale = through.length();
    if (scale === 0) return undefined;
    const hit = this.object.pick({ origin, direction: through.scale(1 / scale) }, detail, mode);
    if (!hit) return undefined;
    const position = this.matrix.applyToPoint(hit.position);
    const mapped: PickHit = { ...hit, position, distance: position.distance(ray.origin), object: this };
    if (hit.normal) mapped.normal = this.inverse.transpose().applyToDirection(hit.normal).normalize();
    return mapped;
  }
}
