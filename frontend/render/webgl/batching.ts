// Packing render buffers into GPU batches with 16-bit indices: consecutive
// buffers share a batch while it stays below 64,000 vertices, a buffer of
// 64,000 vertices or more is cut into chunks of whole primitives, vertices
// without colour turn pink, and textured triangles whose texture is not ready
// move to an untextured batch. CPU side only; uploading is `gpu_batch.ts`.
import { LINES, TEXTURED, type RenderMesh } from "../scene/render_mesh";

export type BatchMode = "lines" | "lit" | "textured";

/** Consecutive buffers are packed while the batch stays below this many vertices. */
export const BATCH_VERTEX_LIMIT = 64_000;
/** A chunk of a large buffer takes primitives while it has fewer distinct vertices than this. */
export const CHUNK_VERTEX_LIMIT = 63_997;
export const MISSING_COLOR: readonly [number, number, number, number] = [1, 0.31, 0.5, 1];

/** Consecutive triangles (index range) sharing the first corner's texture. */
export interface TextureRun {
  texture: string;
  firstIndex: number;
  indexCount: number;
}

export interface BatchData {
  mode: BatchMode;
  castsShadow: boolean;
  vertexCount: number;
  positions: Float32Array;
  colors: Float32Array;
  /** lit and textured batches */
  normals?: Float32Array;
  metalness?: Float32Array;
  roughness?: Float32Array;
  emission?: Float32Array;
  /** textured batches */
  uvs?: Float32Array;
  indices: Uint16Array;
  runs: TextureRun[];
}

export interface PackedBatches {
  lines: BatchData[];
  lit: BatchData[];
  textured: BatchData[];
  /** How many batches of each kind (they come first) cast shadows. */
  shadowCasting: Record<BatchMode, number>;
}

export interface BufferToPack {
  mesh: RenderMesh;
  castsShadow: boolean;
}

class Grow {
  data: Float32Array;
  constructor(private readonly width: number) {
    this.data = new Float32Array(width * 256);
  }
  reserve(vertices: number): void {
    const needed = vertices * this.width;
    if (needed <= this.data.length) return;
    let size = this.data.length;
    while (size < needed) size *= 2;
    const next = new Float32Array(size);
    next.set(this.data);
    this.data = next;
  }
  result(vertices: number): Float32Array {
    return this.data.slice(0, vertices * this.width);
  }
}

let builderStamp = 0;

class BatchBuilder {
  vertexCount = 0;
  private indexCount = 0;
  private indices = new Uint16Array(1024);
  private readonly positions = new Grow(3);
  private readonly colors = new Grow(4);
  private readonly normals: Grow | undefined;
  private readonly metalness: Grow | undefined;
  private readonly roughness: Grow | undefined;
  private readonly emission: Grow | undefined;
  private readonly uvs: Grow | undefined;
  private readonly runs: TextureRun[] = [];
  readonly stamp = ++builderStamp;

  constructor(
    readonly mode: BatchMode,
    readonly castsShadow: boolean,
  ) {
    if (mode !== "lines") {
      this.normals = new Grow(3);
      this.metalness = new Grow(1);
      this.roughness = new Grow(1);
      this.emission = new Grow(1);
    }
    if (mode === "textured") this.uvs = new Grow(2);
  }

  get empty(): boolean {
    return this.indexCount === 0;
  }

  private reserve(vertices: number, indices: number): void {
    for (const g of [this.positions, this.colors, this.normals, this.metalness, this.roughness, this.emission, this.uvs]) g?.reserve(vertices);
    if (indices > this.indices.length) {
      let size = this.indices.length;
      while (size < indices) size *= 2;
      const next = new Uint16Array(size);
      next.set(this.indices);
      this.indices = next;
    }
  }

  private copyVertex(mesh: RenderMesh, v: number): number {
    const i = this.vertexCount++;
    this.reserve(this.vertexCount, 0);
    const p = this.positions.data;
    p[i * 3] = mesh.positions[v * 3]!;
    p[i * 3 + 1] = mesh.positions[v * 3 + 1]!;
    p[i * 3 + 2] = mesh.positions[v * 3 + 2]!;
    const c = this.colors.data;
    if (mesh.colorSet[v]) for (let k = 0; k < 4; k++) c[i * 4 + k] = mesh.colors[v * 4 + k]!;
    else c.set(MISSING_COLOR, i * 4);
    if (this.normals) {
      const n = this.normals.data;
      if (mesh.primitive !== LINES) {
        n[i * 3] = mesh.normals[v * 3]!;
        n[i * 3 + 1] = mesh.normals[v * 3 + 1]!;
        n[i * 3 + 2] = mesh.normals[v * 3 + 2]!;
      }
      this.metalness!.data[i] = mesh.metalness[v]!;
      this.roughness!.data[i] = mesh.roughness[v]!;
      this.emission!.data[i] = mesh.emission[v]!;
    }
    if (this.uvs && mesh.textureMode === TEXTURED) {
      this.uvs.data[i * 2] = mesh.uvs[v * 2]!;
      this.uvs.data[i * 2 + 1] = mesh.uvs[v * 2 + 1]!;
    }
    return i;
  }

  /** Every vertex of the mesh and all its primitives, indices offset. */
  appendWhole(mesh: RenderMesh): void {
    const offset = this.vertexCount;
    this.reserve(offset + mesh.vertexCount, this.indexCount + mesh.indexCount);
    for (let v = 0; v < mesh.vertexCount; v++) this.copyVertex(mesh, v);
    const step = mesh.primitive === LINES ? 2 : 3;
    for (let i = 0; i + step <= mesh.indexCount; i += step) this.pushPrimitive(mesh, i, step, (v) => v + offset);
  }

  /** Distinct vertices the primitive would add. */
  newVertices(mesh: RenderMesh, first: number, step: number, remap: Remap): number {
    let count = 0;
    for (let k = 0; k < step; k++) if (!remap.has(mesh.indices[first + k]!, this.stamp)) count++;
    return count;
  }

  /** One primitive with its vertices renumbered in order of first use. */
  appendPrimitive(mesh: RenderMesh, first: number, step: number, remap: Remap): void {
    this.reserve(this.vertexCount + step, this.indexCount + step);
    this.pushPrimitive(mesh, first, step, (v) => {
      if (!remap.has(v, this.stamp)) remap.set(v, this.stamp, this.copyVertex(mesh, v));
      return remap.get(v);
    });
  }

  private pushPrimitive(mesh: RenderMesh, first: number, step: number, map: (v: number) => number): void {
    this.reserve(0, this.indexCount + step);
    const start = this.indexCount;
    for (let k = 0; k < step; k++) this.indices[this.indexCount++] = map(mesh.indices[first + k]!);
    if (this.mode !== "textured") return;
    const texture = mesh.textureIds[mesh.indices[first]!] ?? "";
    const last = this.runs[this.runs.length - 1];
    if (last && last.texture === texture && last.firstIndex + last.indexCount === start) last.indexCount += step;
    else this.runs.push({ texture, firstIndex: start, indexCount: step });
  }

  result(): BatchData {
    const n = this.vertexCount;
    return {
      mode: this.mode,
      castsShadow: this.castsShadow,
      vertexCount: n,
      positions: this.positions.result(n),
      colors: this.colors.result(n),
      ...(this.normals
        ? { normals: this.normals.result(n), metalness: this.metalness!.result(n), roughness: this.roughness!.result(n), emission: this.emission!.result(n) }
        : {}),
      ...(this.uvs ? { uvs: this.uvs.result(n) } : {}),
      indices: this.indices.slice(0, this.indexCount),
      runs: this.runs,
    };
  }
}

/** Source vertex -> batch vertex of the builder with a stamp, without clearing between builders. */
class Remap {
  private readonly index: Int32Array;
  private readonly stamps: Int32Array;
  constructor(size: number) {
    this.index = new Int32Array(size);
    this.stamps = new Int32Array(size);
  }
  has(v: number, stamp: number): boolean {
    return this.stamps[v] === stamp;
  }
  set(v: number, stamp: number, to: number): void {
    this.stamps[v] = stamp;
    this.index[v] = to;
  }
  get(v: number): number {
    return this.index[v]!;
  }
}

class Packer {
  private readonly current = new Map<BatchMode, BatchBuilder>();
  private readonly remaps = new Map<RenderMesh, Map<BatchMode, Remap>>();
  private lastLarge: RenderMesh | undefined;
  readonly out: PackedBatches = { lines: [], lit: [], textured: [], shadowCasting: { lines: 0, lit: 0, textured: 0 } };

  constructor(private readonly castsShadow: boolean) {}

  private builder(mode: BatchMode): BatchBuilder {
    let builder = this.current.get(mode);
    if (!builder) this.current.set(mode, (builder = new BatchBuilder(mode, this.castsShadow)));
    return builder;
  }

  flush(mode: BatchMode): void {
    const builder = this.current.get(mode);
    this.current.delete(mode);
    if (!builder || builder.empty) return;
    this.out[mode].push(builder.result());
    if (this.castsShadow) this.out.shadowCasting[mode] += 1;
  }

  flushAll(): void {
    for (const mode of ["lines", "lit", "textured"] as const) this.flush(mode);
  }

  private remapOf(mesh: RenderMesh, mode: BatchMode): Remap {
    let byMode = this.remaps.get(mesh);
    if (!byMode) this.remaps.set(mesh, (byMode = new Map()));
    let remap = byMode.get(mode);
    if (!remap) byMode.set(mode, (remap = new Remap(mesh.vertexCount)));
    return remap;
  }

  /**
   * The primitives (first index of each) of a mesh that go to one mode. A mesh of
   * 64,000 vertices or more is cut into chunks of its own.
   */
  add(mesh: RenderMesh, mode: BatchMode, primitives: readonly number[] | "all"): void {
    const step = mesh.primitive === LINES ? 2 : 3;
    const large = mesh.vertexCount >= BATCH_VERTEX_LIMIT;
    if (primitives === "all" && !large) {
      if (this.builder(mode).vertexCount + mesh.vertexCount >= BATCH_VERTEX_LIMIT) this.flush(mode);
      this.builder(mode).appendWhole(mesh);
      return;
    }
    if (large && this.lastLarge !== mesh) this.flush(mode);
    const remap = this.remapOf(mesh, mode);
    const count = primitives === "all" ? Math.floor(mesh.indexCount / step) : primitives.length;
    for (let p = 0; p < count; p++) {
      const first = primitives === "all" ? p * step : primitives[p]!;
      let builder = this.builder(mode);
      const full = large
        ? builder.vertexCount >= CHUNK_VERTEX_LIMIT
        : builder.vertexCount + builder.newVertices(mesh, first, step, remap) >= BATCH_VERTEX_LIMIT;
      if (full) {
        this.flush(mode);
        builder = this.builder(mode);
      }
      builder.appendPrimitive(mesh, first, step, remap);
    }
    this.lastLarge = large ? mesh : undefined;
  }

  /** Ends the chunks of a large mesh so that the next buffer starts a batch of its own. */
  endMesh(mesh: RenderMesh): void {
    if (this.lastLarge === mesh) {
      this.flushAll();
      this.lastLarge = undefined;
    }
  }
}

/**
 * The batches of the buffers, shadow-casting buffers first. Triangles of textured
 * buffers whose first corner's texture is not ready go to the untextured batches.
 */
export function packBuffers(buffers: readonly BufferToPack[], textureReady: (id: string) => boolean): PackedBatches {
  const result: PackedBatches = { lines: [], lit: [], textured: [], shadowCasting: { lines: 0, lit: 0, textured: 0 } };
  for (const casting of [true, false]) {
    const packer = new Packer(casting);
    for (const { mesh, castsShadow } of buffers) {
      if (castsShadow !== casting || mesh.indexCount === 0) continue;
      if (mesh.primitive === LINES) packer.add(mesh, "lines", "all");
      else if (mesh.textureMode !== TEXTURED) packer.add(mesh, "lit", "all");
      else {
        const textured: number[] = [];
        const plain: number[] = [];
        for (let i = 0; i + 3 <= mesh.indexCount; i += 3) {
          const id = mesh.textureIds[mesh.indices[i]!];
          (id !== undefined && textureReady(id) ? textured : plain).push(i);
        }
        if (plain.length === 0) packer.add(mesh, "textured", "all");
        else {
          if (textured.length > 0) packer.add(mesh, "textured", textured);
          packer.add(mesh, "lit", plain);
        }
      }
      packer.endMesh(mesh);
    }
    packer.flushAll();
    for (const mode of ["lines", "lit", "textured"] as const) result[mode].push(...packer.out[mode]);
    result.shadowCasting.lines += packer.out.shadowCasting.lines;
    result.shadowCasting.lit += packer.out.shadowCasting.lit;
    result.shadowCasting.textured += packer.out.shadowCasting.textured;
  }
  return result;
}

/** The triangles (first index of each) of one buffer in the given order, split into textured and untextured batches. */
export function packInOrder(mesh: RenderMesh, firsts: readonly number[], textureReady: (id: string) => boolean): PackedBatches {
  const packer = new Packer(false);
  if (mesh.primitive === LINES) packer.add(mesh, "lines", [...firsts]);
  else if (mesh.textureMode !== TEXTURED) packer.add(mesh, "lit", [...firsts]);
  else {
    for (const first of firsts) {
      const id = mesh.textureIds[mesh.indices[first]!];
      packer.add(mesh, id !== undefined && textureReady(id) ? "textured" : "lit", [first]);
    }
  }
  packer.flushAll();
  return packer.out;
}
