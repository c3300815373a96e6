// Corners read from binary records, one `Vec3` per distinct position: equal
// 32-bit patterns of x, y and z give the same (immutable) vector. Meshes from
// files repeat each corner about six times, so reading costs one object per
// position instead of one per corner. An open-addressing table in typed
// arrays finds them; it doubles when half full.
import { Vec3 } from "../../../platform/core/vec3";

const EMPTY = -1;
const FIRST_SLOTS = 1 << 12;

export class SharedCorners {
  private slots = new Int32Array(FIRST_SLOTS).fill(EMPTY);
  private keys = new Uint32Array(FIRST_SLOTS * 3);
  private readonly points: Vec3[] = [];

  /** How many distinct positions were read. */
  get size(): number {
    return this.points.length;
  }

  /** Mixes all bits into the low ones (float patterns of round numbers end in zeros). */
  private static hash(x: number, y: number, z: number): number {
    let h = (Math.imul(x, 0x9e3779b1) + Math.imul(y, 0x85ebca77) + Math.imul(z, 0xc2b2ae3d)) | 0;
    h ^= h >>> 16;
    h = Math.imul(h, 0x85ebca6b);
    h ^= h >>> 13;
    h = Math.imul(h, 0xc2b2ae35);
    return h ^ (h >>> 16);
  }

  /** The point of the three little-endian floats at `at`. */
  read(view: DataView, at: number): Vec3 {
    const x = view.getUint32(at, true);
    const y = view.getUint32(at + 4, true);
    const z = view.getUint32(at + 8, true);
    const mask = this.slots.length - 1;
    let slot = SharedCorners.hash(x, y, z) & mask;
    for (;;) {
      const index = this.slots[slot]!;
      if (index === EMPTY) break;
      const k = index * 3;
      if (this.keys[k] === x && this.keys[k + 1] === y && this.keys[k + 2] === z) return this.points[index]!;
      slot = (slot + 1) & mask;
    }
    const point = new Vec3(view.getFloat32(at, true), view.getFloat32(at + 4, true), view.getFloat32(at + 8, true));
    const index = this.points.length;
    this.points.push(point);
    if (this.keys.length < (index + 1) * 3) {
      const keys = new Uint32Array(this.keys.length * 2);
      keys.set(this.keys);
      this.keys = keys;
    }
    this.keys.set([x, y, z], index * 3);
    this.slots[slot] = index;
    if (this.points.length * 2 > this.slots.length) this.grow();
    return point;
  }

  private grow(): void {
    const slots = new Int32Array(this.slots.length * 2).fill(EMPTY);
    const mask = slots.length - 1;
    for (let index = 0; index < this.points.length; index++) {
      const k = index * 3;
      let slot = SharedCorners.hash(this.keys[k]!, this.keys[k + 1]!, this.keys[k + 2]!) & mask;
      while (slots[slot] !== EMPTY) slot = (slot + 1) & mask;
      slots[slot] = index;
    }
    this.slots = slots;
  }
}
