// The GPU caches of the WebGL renderer: per layer, per shared-object slot and
// per buffer (for buffers drawn on their own), each sorting its buffers into
// batched geometry, buffers drawn by a material program and transparent buffers.
import type { RenderMesh } from "../scene/render_mesh";
import { TRIANGLES } from "../scene/render_mesh";
import { packBuffers, type BufferToPack, type PackedBatches } from "./batching";
import { freeBatchSet, GpuBatch, type BatchSet } from "./gpu_batch";

export interface DrawCache {
  batches: BatchSet;
  /** Buffers drawn by an available material program. */
  programBuffers: RenderMesh[];
  /** Transparent triangle buffers (not drawn by a material program). */
  transparent: RenderMesh[];
}

export function uploadBatches(gl: WebGLRenderingContext, packed: PackedBatches): BatchSet {
  return {
    lines: packed.lines.map((b) => new GpuBatch(gl, b)),
    lit: packed.lit.map((b) => new GpuBatch(gl, b)),
    textured: packed.textured.map((b) => new GpuBatch(gl, b)),
    shadowCasting: { ...packed.shadowCasting },
  };
}

/** Sorts the buffers into batches, program buffers and transparent buffers. */
export function buildDrawCache(
  gl: WebGLRenderingContext,
  meshes: Iterable<RenderMesh>,
  programAvailable: (name: string) => boolean,
  textureReady: (id: string) => boolean,
): DrawCache {
  const toPack: BufferToPack[] = [];
  const programBuffers: RenderMesh[] = [];
  const transparent: RenderMesh[] = [];
  for (const mesh of meshes) {
    if (mesh.indexCount === 0) continue;
    if (mesh.program !== undefined && programAvailable(mesh.program)) programBuffers.push(mesh);
    else if (mesh.transparent && mesh.primitive === TRIANGLES) transparent.push(mesh);
    else toPack.push({ mesh, castsShadow: !mesh.noShadow });
  }
  return { batches: uploadBatches(gl, packBuffers(toPack, textureReady)), programBuffers, transparent };
}

export function freeDrawCache(cache: DrawCache | undefined): void {
  if (cache) freeBatchSet(cache.batches);
}

/**
 * Batches of single buffers (program buffers, large transparent buffers, painter
 * order, backdrops), freed when the buffer changes size or is garbage-collected.
 */
export class BufferCaches {
  private caches = new WeakMap<RenderMesh, { vertexCount: number; indexCount: number; set: BatchSet; textured: boolean }>();
  private readonly live = new Set<BatchSet>();
  private readonly collected = new FinalizationRegistry<BatchSet>((set) => {
    if (this.live.delete(set)) freeBatchSet(set);
  });

  constructor(private readonly gl: WebGLRenderingContext) {}

  /** The buffer's batches; `textured` false packs textured triangles as untextured. */
  of(mesh: RenderMesh, textureReady: (id: string) => boolean, textured = true): BatchSet {
    const cached = this.caches.get(mesh);
    if (cached && cached.vertexCount === mesh.vertexCount && cached.indexCount === mesh.indexCount && cached.textured === textured) return cached.set;
    if (cached) this.release(cached.set);
    const set = uploadBatches(this.gl, packBuffers([{ mesh, castsShadow: true }], textured ? textureReady : () => false));
    this.caches.set(mesh, { vertexCount: mesh.vertexCount, indexCount: mesh.indexCount, set, textured });
    this.live.add(set);
    this.collected.register(mesh, set);
    return set;
  }

  drop(mesh: RenderMesh): void {
    const cached = this.caches.get(mesh);
    if (!cached) return;
    this.caches.delete(mesh);
    this.release(cached.set);
  }

  private release(set: BatchSet): void {
    if (this.live.delete(set)) freeBatchSet(set);
  }

  /** Frees every cache (the renderer goes away, the context was lost or textures came in); buffers are packed again on use. */
  clear(): void {
    for (const set of this.live) freeBatchSet(set);
    this.live.clear();
    this.caches = new WeakMap();
  }
}
