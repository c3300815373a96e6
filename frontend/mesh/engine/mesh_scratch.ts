// Working arrays for one engine call, cut from one kept buffer. A fresh
// typed array costs the operating system's first touch of every page it
// spans (on a busy machine tens of microseconds a page, a large share of a
// weld in a browser); the engine object that owns a `MeshScratch` calls
// `begin` at the start of each call, and the arrays of the welded mesh, its
// grid, edge map, analysis and simplifiers are then views into pages the
// last call already touched. What does not fit is made fresh, and the next
// `begin` grows the buffer to the last call's need, up to `keptBytes`. A
// scratch that keeps nothing (the default) always makes fresh arrays.
//
// Arrays handed out stay valid until the next `begin`: only the owner of the
// call calls it, and nothing handed out may outlive the call.

const ALIGN = 8;

export class MeshScratch {
  private buffer = new ArrayBuffer(0);
  private offset = 0;
  /** Bytes the current call asked for, fitting or not. */
  private wanted = 0;

  constructor(private readonly keptBytes = 0) {}

  /** Starts a call: everything handed out before is free again. */
  begin(): void {
    const want = Math.min(this.wanted, this.keptBytes);
    if (want > this.buffer.byteLength) this.buffer = new ArrayBuffer(want);
    this.offset = 0;
    this.wanted = 0;
  }

  /** Bytes kept between calls. */
  get keptSize(): number {
    return this.buffer.byteLength;
  }

  /** `length` zeros (or, with `zeroed` false, whatever the last call left). */
  int32(length: number, zeroed = true): Int32Array<ArrayBuffer> {
    const at = this.take(4 * length);
    if (at < 0) return new Int32Array(length);
    const array = new Int32Array(this.buffer, at, length);
    if (zeroed) array.fill(0);
    return array;
  }

  float64(length: number, zeroed = true): Float64Array<ArrayBuffer> {
    const at = this.take(8 * length);
    if (at < 0) return new Float64Array(length);
    const array = new Float64Array(this.buffer, at, length);
    if (zeroed) array.fill(0);
    return array;
  }

  uint8(length: number, zeroed = true): Uint8Array<ArrayBuffer> {
    const at = this.take(length);
    if (at < 0) return new Uint8Array(length);
    const array = new Uint8Array(this.buffer, at, length);
    if (zeroed) array.fill(0);
    return array;
  }

  /** The byte offset of `bytes` free bytes in the buffer, or -1 when they do not fit. */
  private take(bytes: number): number {
    const size = Math.ceil(bytes / ALIGN) * ALIGN;
    this.wanted += size;
    if (this.offset + size > this.buffer.byteLength) return -1;
    const at = this.offset;
    this.offset += size;
    return at;
  }
}
