// Many small growable lists of non-negative integers in one Int32Array (the
// corners and the triangles of every welded vertex): list l holds
// items[start[l] .. start[l] + length[l]), with room up to capacity[l]. A
// list that outgrows its room moves to the end of the pool with twice the
// room, so building is one counting pass and later edits stay amortised
// constant; no array object per list for the garbage collector to trace.
//
// Hot loops read `items`, `start` and `length` directly; those arrays are
// replaced when the pool grows, so they are read again after any edit.

import type { MeshScratch } from "./mesh_scratch";

export class FlatLists {
  items: Int32Array;
  start: Int32Array;
  length: Int32Array;
  private capacity: Int32Array;
  private lists = 0;
  /** Items in use or reserved, from the pool's start. */
  private used = 0;

  /** `listCount` lists, list l with room for `room[l]` items (all empty). */
  constructor(listCount: number, room?: ArrayLike<number>, scratch?: MeshScratch) {
    const capacity = Math.max(16, listCount);
    this.start = scratch ? scratch.int32(capacity, false) : new Int32Array(capacity);
    this.length = scratch ? scratch.int32(capacity) : new Int32Array(capacity);
    this.capacity = scratch ? scratch.int32(capacity, false) : new Int32Array(capacity);
    let used = 0;
    for (let l = 0; l < listCount; l++) {
      const r = room === undefined ? 0 : room[l]!;
      this.start[l] = used;
      this.capacity[l] = r;
      used += r;
    }
    // Twice the room at once: lists that outgrow theirs move into the second half without copying the pool, and
    // its pages cost nothing until written.
    this.items = scratch ? scratch.int32(Math.max(16, 2 * used), false) : new Int32Array(Math.max(16, 2 * used));
    this.used = used;
    this.lists = listCount;
  }

  get listCount(): number {
    return this.lists;
  }

  /** A new empty list; answers its number. */
  addList(): number {
    if (this.lists === this.start.length) {
      const size = 2 * this.lists;
      this.start = withRoom(this.start, size);
      this.length = withRoom(this.length, size);
      this.capacity = withRoom(this.capacity, size);
    }
    const l = this.lists++;
    this.start[l] = this.used;
    this.length[l] = 0;
    this.capacity[l] = 0;
    return l;
  }

  count(l: number): number {
    return this.length[l]!;
  }

  /** The i-th item of list l (i below its count). */
  at(l: number, i: number): number {
    return this.items[this.start[l]! + i]!;
  }

  indexOf(l: number, value: number): number {
    const items = this.items, from = this.start[l]!, n = this.length[l]!;
    for (let i = 0; i < n; i++) if (items[from + i] === value) return i;
    return -1;
  }

  includes(l: number, value: number): boolean {
    return this.indexOf(l, value) >= 0;
  }

  push(l: number, value: number): void {
    const n = this.length[l]!;
    if (n === this.capacity[l]) this.move(l, Math.max(4, 2 * n));
    this.items[this.start[l]! + n] = value;
    this.length[l] = n + 1;
  }

  /** Removes the i-th item, keeping the order of the rest. */
  removeAt(l: number, i: number): void {
    const from = this.start[l]!, n = this.length[l]!;
    // Lists are short: a loop is cheaper than a call of `copyWithin`.
    const items = this.items;
    for (let k = from + i + 1; k < from + n; k++) items[k - 1] = items[k]!;
    this.length[l] = n - 1;
  }

  clear(l: number): void {
    this.length[l] = 0;
  }

  /** The items of list l as a new array (safe to hold across edits). */
  toArray(l: number): number[] {
    const from = this.start[l]!, n = this.length[l]!;
    const out = new Array<number>(n);
    for (let i = 0; i < n; i++) out[i] = this.items[from + i]!;
    return out;
  }

  /** Gives list l room for `room` items at the end of the pool. */
  private move(l: number, room: number): void {
    if (this.used + room > this.items.length) this.items = withRoom(this.items, this.used + room);
    const from = this.start[l]!, n = this.length[l]!, to = this.used, items = this.items;
    for (let k = 0; k < n; k++) items[to + k] = items[from + k]!;
    this.start[l] = this.used;
    this.capacity[l] = room;
    this.used += room;
  }
}

/** A copy of the typed array with room for at least `size` elements: twice its length or more. */
export function withRoom<T extends Int32Array | Float64Array | Uint8Array>(array: T, size: number): T {
  const bigger = new (array.constructor as new (length: number) => T)(Math.max(size, 2 * array.length));
  bigger.set(array);
  return bigger;
}
