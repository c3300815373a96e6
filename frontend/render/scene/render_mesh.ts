// `RenderMesh`: one draw buffer that every back end consumes: growable typed arrays
// of positions, normals, colours, shading parameters and (when textured) uvs and
// texture ids per vertex, with triangle or line indices.
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { ProgramParameter } from "../materials/material_program";

export const TRIANGLES = 0;
export const LINES = 1;
export type Primitive = typeof TRIANGLES | typeof LINES;
export const VERTEX_COLORS = 0;
export const TEXTURED = 1;
export type TextureMode = typeof VERTEX_COLORS | typeof TEXTURED;

const INITIAL_CAPACITY = 32;

/** `array`, or a longer copy with room for `needed` entries: doubled for buffers that grow, exactly `needed` when `exact`. */
function grown<T extends Float32Array | Uint32Array | Uint8Array>(array: T, needed: number, make: (n: number) => T, exact = false): T {
  if (array.length >= needed) return array;
  let size = exact ? needed : Math.max(array.length, INITIAL_CAPACITY);
  while (size < needed) size *= 2;
  const next = make(size);
  next.set(array);
  return next;
}

export class RenderMesh {
  readonly primitive: Primitive;
  readonly textureMode: TextureMode;
  /** Only the first `vertexCount` entries of the vertex arrays count. */
  vertexCount = 0;
  indexCount = 0;
  positions = new Float32Array(INITIAL_CAPACITY * 3);
  /** Triangle buffers only; a zero normal is filled with the face normal when a triangle is added. */
  normals: Float32Array;
  /** r g b a per vertex, sRGB as authored; meaningful where `colorSet` is 1. */
  colors = new Float32Array(INITIAL_CAPACITY * 4);
  colorSet = new Uint8Array(INITIAL_CAPACITY);
  metalness = new Float32Array(INITIAL_CAPACITY);
  roughness = new Float32Array(INITIAL_CAPACITY);
  emission = new Float32Array(INITIAL_CAPACITY);
  /** Textured buffers only. */
  uvs: Float32Array;
  /** Textured buffers only: the texture of each vertex (none: the vertex has no uv). */
  textureIds: (string | undefined)[] = [];
  indices = new Uint32Array(INITIAL_CAPACITY);
  /** Drawn in the transparent pass (sorted, no depth writes). */
  transparent = false;
  noShadow = false;
  program: string | undefined;
  programParams: Map<string, ProgramParameter> | undefined;
  /** Maps the stored (world-baked) vertices back into the object's own frame (wood grain). */
  materialTransform: Mat4 | undefined;
  /**
   * Whether the colours, shading parameters, uvs and indices of the used
   * vertices share their memory with another buffer (a `transformed` copy and
   * its source): such a buffer copies them before it changes one in place.
   */
  private attributesShared = false;

  constructor(primitive: Primitive = TRIANGLES, textureMode: TextureMode = VERTEX_COLORS) {
    this.primitive = primitive;
    this.textureMode = textureMode;
    this.normals = new Float32Array(primitive === TRIANGLES ? INITIAL_CAPACITY * 3 : 0);
    this.uvs = new Float32Array(textureMode === TEXTURED ? INITIAL_CAPACITY * 2 : 0);
  }

  get triangleCount(): number {
    return this.primitive === TRIANGLES ? this.indexCount / 3 : 0;
  }

  get lineCount(): number {
    return this.primitive === LINES ? this.indexCount / 2 : 0;
  }

  private reserveVertices(count: number, exact = false): void {
    this.positions = grown(this.positions, count * 3, (n) => new Float32Array(n), exact);
    if (this.primitive === TRIANGLES) this.normals = grown(this.normals, count * 3, (n) => new Float32Array(n), exact);
    this.colors = grown(this.colors, count * 4, (n) => new Float32Array(n), exact);
    this.colorSet = grown(this.colorSet, count, (n) => new Uint8Array(n), exact);
    this.metalness = grown(this.metalness, count, (n) => new Float32Array(n), exact);
    this.roughness = grown(this.roughness, count, (n) => new Float32Array(n), exact);
    this.emission = grown(this.emission, count, (n) => new Float32Array(n), exact);
    if (this.textureMode === TEXTURED) this.uvs = grown(this.uvs, count * 2, (n) => new Float32Array(n), exact);
  }

  private reserveIndices(count: number, exact = false): void {
    this.indices = grown(this.indices, count, (n) => new Uint32Array(n), exact);
  }

  /** Appends a vertex without colour, with a zero normal, metalness and roughness 0.5 and emission 0. */
  addVertex(x: number, y: number, z: number): number {
    const i = this.vertexCount;
    this.reserveVertices(i + 1);
    this.positions[i * 3] = x;
    this.positions[i * 3 + 1] = y;
    this.positions[i * 3 + 2] = z;
    this.metalness[i] = 0.5;
    this.roughness[i] = 0.5;
    this.vertexCount = i + 1;
    return i;
  }

  /** A vertex with a colour and, when given, its shading parameters. */
  addColoredVertex(x: number, y: number, z: number, color: Rgba | undefined, metalness?: number, roughness?: number, emission?: number): number {
    const i = this.addVertex(x, y, z);
    if (color) this.setColor(i, color.r, color.g, color.b, color.a);
    if (metalness !== undefined) this.metalness[i] = metalness;
    if (roughness !== undefined) this.roughness[i] = roughness;
    if (emission !== undefined) this.emission[i] = emission;
    return i;
  }

  setColor(i: number, r: number, g: number, b: number, a: number): void {
    this.ownAttributes();
    this.colors[i * 4] = r;
    this.colors[i * 4 + 1] = g;
    this.colors[i * 4 + 2] = b;
    this.colors[i * 4 + 3] = a;
    this.colorSet[i] = 1;
  }

  setNormal(i: number, x: number, y: number, z: number): void {
    this.normals[i * 3] = x;
    this.normals[i * 3 + 1] = y;
    this.normals[i * 3 + 2] = z;
  }

  /** Gives a vertex of a textured buffer its uv and texture. */
  setTexture(i: number, u: number, v: number, textureId: string): void {
    if (this.textureMode !== TEXTURED) throw new Error("texture added to non-texture mesh");
    this.ownAttributes();
    this.uvs[i * 2] = u;
    this.uvs[i * 2 + 1] = v;
    this.textureIds[i] = textureId;
  }

  private checkVertex(name: string, index: number): void {
    if (!(index >= 0 && index < this.vertexCount && Number.isInteger(index))) throw new Error(`${name} is an illegal vertex ${index}`);
  }

  addLine(a: number, b: number): void {
    if (this.primitive !== LINES) throw new Error(`line not supported with ${this.primitive}`);
    this.checkVertex("a", a);
    this.checkVertex("b", b);
    this.reserveIndices(this.indexCount + 2);
    this.indices[this.indexCount++] = a;
    this.indices[this.indexCount++] = b;
  }

  /** A line buffer gets the three edges; a triangle buffer fills every still-zero corner normal with the face normal. */
  addTriangle(a: number, b: number, c: number): void {
    if (this.primitive === LINES) {
      this.addLine(a, b);
      this.addLine(b, c);
      this.addLine(c, a);
      return;
    }
    this.reserveIndices(this.indexCount + 3);
    this.indices[this.indexCount++] = a;
    this.indices[this.indexCount++] = b;
    this.indices[this.indexCount++] = c;
    const n = this.normals;
    if (isZero(n, a) || isZero(n, b) || isZero(n, c)) {
      const [nx, ny, nz] = this.faceNormalOf(a, b, c);
      for (const i of [a, b, c]) if (isZero(n, i)) this.setNormal(i, nx, ny, nz);
    }
  }

  /** The unit face normal, or (0, 0, 1) for a degenerate triangle. */
  faceNormalOf(a: number, b: number, c: number): [number, number, number] {
    const p = this.positions;
    const ux = p[b * 3]! - p[a * 3]!;
    const uy = p[b * 3 + 1]! - p[a * 3 + 1]!;
    const uz = p[b * 3 + 2]! - p[a * 3 + 2]!;
    const vx = p[c * 3]! - p[a * 3]!;
    const vy = p[c * 3 + 1]! - p[a * 3 + 1]!;
    const vz = p[c * 3 + 2]! - p[a * 3 + 2]!;
    const nx = uy * vz - uz * vy;
    const ny = uz * vx - ux * vz;
    const nz = ux * vy - uy * vx;
    const length = Math.hypot(nx, ny, nz);
    const wx = p[c * 3]! - p[b * 3]!;
    const wy = p[c * 3 + 1]! - p[b * 3 + 1]!;
    const wz = p[c * 3 + 2]! - p[b * 3 + 2]!;
    const longest = Math.max(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz);
    if (Number.isNaN(length) || !(length > Math.max(1e-15, 1e-7 * longest))) return [0, 0, 1];
    return [nx / length, ny / length, nz / length];
  }

  position(i: number): Vec3 {
    return new Vec3(this.positions[i * 3], this.positions[i * 3 + 1], this.positions[i * 3 + 2]);
  }

  bounds(): Box3 {
    const box = new Box3();
    if (this.vertexCount === 0) return box;
    let x0 = Infinity, y0 = Infinity, z0 = Infinity, x1 = -Infinity, y1 = -Infinity, z1 = -Infinity;
    const p = this.positions;
    for (let i = 0; i < this.vertexCount * 3; i += 3) {
      const x = p[i]!, y = p[i + 1]!, z = p[i + 2]!;
      if (x < x0) x0 = x;
      if (x > x1) x1 = x;
      if (y < y0) y0 = y;
      if (y > y1) y1 = y;
      if (z < z0) z0 = z;
      if (z > z1) z1 = z;
    }
    return box.addPoint(new Vec3(x0, y0, z0)).addPoint(new Vec3(x1, y1, z1));
  }

  /** Everything but the vertex data: primitive, mode, flags and program. */
  emptyLike(): RenderMesh {
    const copy = new RenderMesh(this.primitive, this.textureMode);
    copy.transparent = this.transparent;
    copy.noShadow = this.noShadow;
    copy.program = this.program;
    copy.programParams = this.programParams === undefined ? undefined : new Map(this.programParams);
    copy.materialTransform = this.materialTransform;
    return copy;
  }

  /** A copy whose arrays hold exactly the vertices and indices used (a kept copy carries no room to grow). */
  clone(): RenderMesh {
    const copy = this.emptyLike();
    copy.reserveVertices(this.vertexCount, true);
    copy.reserveIndices(this.indexCount, true);
    copy.append(this);
    return copy;
  }

  /** Appends every vertex array and the indices, offset by the former vertex count. */
  append(other: RenderMesh): void {
    const offset = this.vertexCount;
    const n = other.vertexCount;
    this.reserveVertices(offset + n);
    this.positions.set(other.positions.subarray(0, n * 3), offset * 3);
    if (this.primitive === TRIANGLES) {
      if (other.primitive === TRIANGLES) this.normals.set(other.normals.subarray(0, n * 3), offset * 3);
      else this.normals.fill(0, offset * 3, (offset + n) * 3);
    }
    this.colors.set(other.colors.subarray(0, n * 4), offset * 4);
    this.colorSet.set(other.colorSet.subarray(0, n), offset);
    this.metalness.set(other.metalness.subarray(0, n), offset);
    this.roughness.set(other.roughness.subarray(0, n), offset);
    this.emission.set(other.emission.subarray(0, n), offset);
    if (this.textureMode === TEXTURED && other.textureMode === TEXTURED) {
      this.uvs.set(other.uvs.subarray(0, n * 2), offset * 2);
      for (let i = 0; i < n; i++) this.textureIds[offset + i] = other.textureIds[i];
    }
    this.vertexCount = offset + n;
    if (this.primitive === other.primitive) {
      this.reserveIndices(this.indexCount + other.indexCount);
      for (let i = 0; i < other.indexCount; i++) this.indices[this.indexCount + i] = other.indices[i]! + offset;
      this.indexCount += other.indexCount;
    } else if (this.primitive === LINES) {
      for (let i = 0; i + 2 < other.indexCount; i += 3) {
        this.addTriangle(other.indices[i]! + offset, other.indices[i + 1]! + offset, other.indices[i + 2]! + offset);
      }
    } else {
      throw new Error(`line not supported with ${this.primitive}`);
    }
  }

  /** Gives the buffer its own copies of the attributes it shares, before one is changed in place. */
  private ownAttributes(): void {
    if (!this.attributesShared) return;
    this.attributesShared = false;
    this.colors = this.colors.slice();
    this.colorSet = this.colorSet.slice();
    this.metalness = this.metalness.slice();
    this.roughness = this.roughness.slice();
    this.emission = this.emission.slice();
    this.uvs = this.uvs.slice();
    this.indices = this.indices.slice();
  }

  /**
   * A copy with positions transformed, normals by the inverse transpose (renormalised,
   * a zero normal stays zero) and the material transform composed with the inverse.
   * Only positions and normals are copied: the other attributes and the indices are
   * views of this buffer's, exactly as long as used (a placed piece's world drawing
   * then costs its positions and normals, not a whole copy of the cached drawing).
   */
  transformed(transform: Mat4): RenderMesh {
    const copy = this.emptyLike();
    const n = this.vertexCount;
    copy.vertexCount = n;
    copy.indexCount = this.indexCount;
    copy.positions = this.positions.slice(0, n * 3);
    copy.normals = this.normals.slice(0, this.primitive === TRIANGLES ? n * 3 : 0);
    copy.colors = this.colors.subarray(0, n * 4);
    copy.colorSet = this.colorSet.subarray(0, n);
    copy.metalness = this.metalness.subarray(0, n);
    copy.roughness = this.roughness.subarray(0, n);
    copy.emission = this.emission.subarray(0, n);
    copy.uvs = this.uvs.subarray(0, this.textureMode === TEXTURED ? n * 2 : 0);
    copy.textureIds = this.textureIds.slice(0, n);
    copy.indices = this.indices.subarray(0, this.indexCount);
    copy.attributesShared = this.attributesShared = true;
    const m = transform.m;
    const p = copy.positions;
    for (let i = 0; i < copy.vertexCount * 3; i += 3) {
      const x = p[i]!, y = p[i + 1]!, z = p[i + 2]!;
      const w = m[3]! * x + m[7]! * y + m[11]! * z + m[15]!;
      const s = w === 0 || w === 1 ? 1 : 1 / w;
      p[i] = (m[0]! * x + m[4]! * y + m[8]! * z + m[12]!) * s;
      p[i + 1] = (m[1]! * x + m[5]! * y + m[9]! * z + m[13]!) * s;
      p[i + 2] = (m[2]! * x + m[6]! * y + m[10]! * z + m[14]!) * s;
    }
    const inverse = transform.inverse();
    if (copy.primitive === TRIANGLES) {
      const nm = (inverse === null ? transform : inverse.transpose()).m;
      const n = copy.normals;
      for (let i = 0; i < copy.vertexCount * 3; i += 3) {
        const x = n[i]!, y = n[i + 1]!, z = n[i + 2]!;
        if (x === 0 && y === 0 && z === 0) continue;
        const tx = nm[0]! * x + nm[4]! * y + nm[8]! * z;
        const ty = nm[1]! * x + nm[5]! * y + nm[9]! * z;
        const tz = nm[2]! * x + nm[6]! * y + nm[10]! * z;
        const length = Math.hypot(tx, ty, tz) || 1;
        n[i] = tx / length;
        n[i + 1] = ty / length;
        n[i + 2] = tz / length;
      }
    }
    if (inverse !== null) copy.materialTransform = (copy.materialTransform ?? new Mat4()).multiply(inverse);
    return copy;
  }
}

function isZero(n: Float32Array, i: number): boolean {
  return n[i * 3] === 0 && n[i * 3 + 1] === 0 && n[i * 3 + 2] === 0;
}
