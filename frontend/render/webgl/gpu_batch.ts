// A batch on the GPU: one vertex buffer per attribute and a 16-bit index buffer,
// drawn with a program whose attributes it binds (an attribute the batch lacks
// gets a constant value). Textured batches bind a texture per run.
import type { BatchData, BatchMode, TextureRun } from "./batching";
import type { ShaderProgram } from "./shader_program";

const ATTRIBUTES = [
  ["aVertexPosition", "positions", 3],
  ["aVertexColor", "colors", 4],
  ["aVertexNormal", "normals", 3],
  ["aMetalness", "metalness", 1],
  ["aRoughness", "roughness", 1],
  ["aEmission", "emission", 1],
  ["aTextureCoord", "uvs", 2],
] as const;

type AttributeName = (typeof ATTRIBUTES)[number][0];

/** Constant values of attributes a batch does not have (normal up, metalness and roughness 0.5). */
const CONSTANTS: Record<AttributeName, number[]> = {
  aVertexPosition: [0, 0, 0, 1],
  aVertexColor: [1, 0.31, 0.5, 1],
  aVertexNormal: [0, 0, 1, 0],
  aMetalness: [0.5, 0, 0, 1],
  aRoughness: [0.5, 0, 0, 1],
  aEmission: [0, 0, 0, 1],
  aTextureCoord: [0, 0, 0, 1],
};

/** The vertex attribute arrays enabled in each context. */
const enabledByContext = new WeakMap<WebGLRenderingContext, Set<number>>();

function enabledArrays(gl: WebGLRenderingContext): Set<number> {
  let set = enabledByContext.get(gl);
  if (!set) enabledByContext.set(gl, (set = new Set()));
  return set;
}

/** Forgets the enabled arrays of a context that was lost or restored. */
export function resetAttributeState(gl: WebGLRenderingContext): void {
  enabledByContext.delete(gl);
}

export class GpuBatch {
  readonly mode: BatchMode;
  readonly castsShadow: boolean;
  readonly indexCount: number;
  readonly vertexCount: number;
  readonly runs: TextureRun[];
  private readonly buffers = new Map<AttributeName, { buffer: WebGLBuffer; size: number }>();
  private readonly indexBuffer: WebGLBuffer | null;

  constructor(
    private readonly gl: WebGLRenderingContext,
    data: BatchData,
  ) {
    this.mode = data.mode;
    this.castsShadow = data.castsShadow;
    this.indexCount = data.indices.length;
    this.vertexCount = data.vertexCount;
    this.runs = data.runs;
    for (const [name, field, size] of ATTRIBUTES) {
      const values = data[field];
      if (!values) continue;
      const buffer = gl.createBuffer();
      if (!buffer) continue;
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, values, gl.STATIC_DRAW);
      this.buffers.set(name, { buffer, size });
    }
    this.indexBuffer = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.indexBuffer);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, data.indices, gl.STATIC_DRAW);
  }

  /** Binds the program's attributes to the batch's buffers; arrays the program does not read are switched off. */
  bind(program: ShaderProgram): void {
    const gl = this.gl;
    const enabled = enabledArrays(gl);
    const wanted = new Set<number>();
    for (const [name, location] of program.attributes) {
      if (location < 0) continue;
      const attribute = this.buffers.get(name as AttributeName);
      if (attribute) {
        wanted.add(location);
        gl.bindBuffer(gl.ARRAY_BUFFER, attribute.buffer);
        if (!enabled.has(location)) gl.enableVertexAttribArray(location);
        gl.vertexAttribPointer(location, attribute.size, gl.FLOAT, false, 0, 0);
      } else {
        if (enabled.has(location)) gl.disableVertexAttribArray(location);
        enabled.delete(location);
        gl.vertexAttrib4fv(location, CONSTANTS[name as AttributeName] ?? [0, 0, 0, 1]);
      }
    }
    for (const location of enabled) if (!wanted.has(location)) gl.disableVertexAttribArray(location);
    enabled.clear();
    for (const location of wanted) enabled.add(location);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, this.indexBuffer);
  }

  /** Draws the whole batch, or one run of it. */
  draw(firstIndex = 0, indexCount = this.indexCount): void {
    const gl = this.gl;
    gl.drawElements(this.mode === "lines" ? gl.LINES : gl.TRIANGLES, indexCount, gl.UNSIGNED_SHORT, firstIndex * 2);
  }

  destroy(): void {
    for (const { buffer } of this.buffers.values()) this.gl.deleteBuffer(buffer);
    this.buffers.clear();
    if (this.indexBuffer) this.gl.deleteBuffer(this.indexBuffer);
  }
}

/** Uploaded batches by kind, with how many of each kind cast shadows (they come first). */
export interface BatchSet {
  lines: GpuBatch[];
  lit: GpuBatch[];
  textured: GpuBatch[];
  shadowCasting: Record<BatchMode, number>;
}

export function freeBatchSet(set: BatchSet | undefined): void {
  if (!set) return;
  for (const batch of [...set.lines, ...set.lit, ...set.textured]) batch.destroy();
}
