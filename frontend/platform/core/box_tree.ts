// `BoxTree`: a bounding-box hierarchy over items with a box function, built in
// bulk or by insertion, answering point, box and ray queries. Every spatial
// index of the page shares it: the scene's pick and ray indexes, the triangle
// ray casters and the mesh engine's searches over triangle and edge boxes.
//
// The bulk build reads each item's box once into a flat array (lower x y z,
// upper x y z) and splits a node at the median of its items' centres along the
// node box's largest axis, found by selection rather than a sort, so a build
// takes time proportional to n log n with no comparator calls. Items with an
// empty box take part in no node: no query meets them.
import { Box3 } from "./box";
import { Vec3, type Point3Like } from "./vec3";

const LEAF_ITEMS = 12;
const MAX_DEPTH = 24;
/** Below this a direction component counts as parallel to the axis (as `Ray.intersectBox` has it). */
const PARALLEL = 1e-12;

export interface BoxTreeOptions {
  /** A node holding more items splits (12 unless given). */
  leafItems?: number;
}

export interface RayLike {
  readonly origin: Point3Like;
  readonly direction: Point3Like;
}

export interface RayVisit<T> {
  items: readonly T[];
  /** Entry distance of the ray into the node's box. */
  entry: number;
}

/**
 * The entry parameter of a ray into the box (0 from inside),
 * or Infinity when it misses or the box is empty.
 */
export function rayBoxEntry(o: Point3Like, d: Point3Like, lx: number, ly: number, lz: number, ux: number, uy: number, uz: number): number {
  if (!(lx <= ux && ly <= uy && lz <= uz)) return Infinity;
  let near = 0;
  let far = Infinity;
  for (let axis = 0; axis < 3; axis++) {
    const oa = axis === 0 ? o.x : axis === 1 ? o.y : o.z;
    const da = axis === 0 ? d.x : axis === 1 ? d.y : d.z;
    const lo = axis === 0 ? lx : axis === 1 ? ly : lz;
    const hi = axis === 0 ? ux : axis === 1 ? uy : uz;
    if (Math.abs(da) < PARALLEL) {
      if (oa < lo || oa > hi) return Infinity;
      continue;
    }
    let t0 = (lo - oa) / da;
    let t1 = (hi - oa) / da;
    if (t0 > t1) {
      const swap = t0;
      t0 = t1;
      t1 = swap;
    }
    if (t0 > near) near = t0;
    if (t1 < far) far = t1;
    if (near > far) return Infinity;
  }
  return near;
}

/** The box function of a tree over a box array: its items have no boxes beyond the array's. */
function noBox(): Box3 {
  throw new Error("BoxTree.insert: a tree over a box array takes no insertions");
}

/**
 * The tree is flat: node n has its box at 6 n of `nodeBoxes`; an inner node its
 * children in `left` and `right`; a leaf -1 there and its items at
 * `order[first[n] .. first[n] + count[n]]`. Items inserted later stay in the
 * node they stop at, listed in `added[n]`.
 */
export class BoxTree<T> {
  private readonly items: T[];
  /** Six numbers per item: lower x y z, upper x y z. */
  private boxes: Float64Array;
  private readonly leafItems: number;
  /** The items are their own positions (a tree over a box array). */
  private readonly indexItems: boolean;
  private order = new Int32Array(0);
  private orderLength = 0;
  private keys = new Float64Array(0);
  private nodes = 0;
  private nodeBoxes = new Float64Array(0);
  private left = new Int32Array(0);
  private right = new Int32Array(0);
  private first = new Int32Array(0);
  private count = new Int32Array(0);
  private depth = new Uint8Array(0);
  private added: (number[] | undefined)[] = [];
  private stack: Int32Array | undefined;
  /** Per node, its items as the ray walk yields them, made on the first visit. */
  private visitItems: (T[] | undefined)[] = [];

  /** `boxes`, when given, holds the items' boxes already (six numbers each); it is kept, not copied. */
  constructor(
    private readonly boxOf: (item: T) => Box3,
    items: readonly T[] = [],
    options: BoxTreeOptions = {},
    boxes?: Float64Array,
  ) {
    this.items = items.slice();
    this.leafItems = Math.max(1, options.leafItems ?? LEAF_ITEMS);
    this.indexItems = (boxOf as unknown) === noBox;
    const n = this.items.length;
    if (boxes !== undefined && boxes.length >= 6 * n) this.boxes = boxes;
    else {
      this.boxes = new Float64Array(6 * n);
      for (let i = 0; i < n; i++) this.storeBox(i, boxOf(this.items[i]!));
    }
    this.order = new Int32Array(n);
    for (let i = 0; i < n; i++) if (this.hasBox(i)) this.order[this.orderLength++] = i;
    this.keys = new Float64Array(n);
    this.reserveNodes(Math.max(1, Math.ceil((2 * this.orderLength) / this.leafItems) + 1));
    this.build(0, this.orderLength, 0);
  }

  /** A tree whose items are the positions 0 .. n - 1 of the boxes (six numbers each); the array is kept, not copied. */
  static overBoxes(boxes: Float64Array, options: BoxTreeOptions = {}): BoxTree<number> {
    const positions = Array.from({ length: Math.floor(boxes.length / 6) }, (_, i) => i);
    return new BoxTree<number>(noBox, positions, options, boxes);
  }

  get size(): number {
    return this.items.length;
  }

  /** The box of every item's box (empty when no item has one). */
  bounds(): Box3 {
    const box = new Box3();
    const nb = this.nodeBoxes;
    if (this.nodes > 0 && nb[0]! <= nb[3]!) box.addPoint(new Vec3(nb[0]!, nb[1]!, nb[2]!)).addPoint(new Vec3(nb[3]!, nb[4]!, nb[5]!));
    return box;
  }

  /** Goes to the child whose box contains the item's box when exactly one does, else stays in the node. */
  insert(item: T): void {
    const box = this.boxOf(item);
    const i = this.items.push(item) - 1;
    if (this.boxes.length < 6 * this.items.length) {
      const grown = new Float64Array(Math.max(12, 2 * this.boxes.length));
      grown.set(this.boxes);
      this.boxes = grown;
    }
    this.storeBox(i, box);
    let node = 0;
    if (this.hasBox(i)) {
      for (;;) {
        this.widen(node, i);
        if (this.left[node]! < 0) break;
        const inLeft = this.holds(this.left[node]!, i);
        if (inLeft === this.holds(this.right[node]!, i)) break;
        node = inLeft ? this.left[node]! : this.right[node]!;
      }
    }
    (this.added[node] ??= []).push(i);
    this.visitItems[node] = undefined;
    if (this.left[node]! < 0 && this.count[node]! + this.added[node]!.length > this.leafItems && this.depth[node]! < MAX_DEPTH) this.splitLeaf(node);
  }

  /** Items whose box contains the point. */
  containing(p: Point3Like): T[] {
    return this.query(p.x, p.y, p.z, p.x, p.y, p.z);
  }

  /** Items whose box overlaps the box (touching counts). */
  overlapping(box: Box3): T[] {
    if (box.isEmpty()) return [];
    return this.query(box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z);
  }

  /** Items whose box touches the box [lower x y z, upper x y z], into `out` (emptied first). */
  query(lx: number, ly: number, lz: number, hx: number, hy: number, hz: number, out: T[] = []): T[] {
    out.length = 0;
    if (!(lx <= hx && ly <= hy && lz <= hz)) return out;
    const b = this.boxes;
    const nb = this.nodeBoxes;
    const order = this.order;
    const touches = (o: number) => !(b[o]! > hx || b[o + 3]! < lx || b[o + 1]! > hy || b[o + 4]! < ly || b[o + 2]! > hz || b[o + 5]! < lz);
    // Depth first, so the stack holds at most one node per level and a sibling each.
    const stack = (this.stack ??= new Int32Array(2 * MAX_DEPTH + 4));
    let top = 0;
    stack[top++] = 0;
    while (top > 0) {
      const node = stack[--top]!;
      const o = 6 * node;
      if (nb[o]! > hx || nb[o + 3]! < lx || nb[o + 1]! > hy || nb[o + 4]! < ly || nb[o + 2]! > hz || nb[o + 5]! < lz) continue;
      const end = this.first[node]! + this.count[node]!;
      for (let k = this.first[node]!; k < end; k++) {
        const i = order[k]!;
        if (touches(6 * i)) out.push(this.itemAt(i));
      }
      const added = this.added[node];
      if (added !== undefined) for (const i of added) if (touches(6 * i)) out.push(this.itemAt(i));
      if (this.left[node]! >= 0) {
        stack[top++] = this.right[node]!;
        stack[top++] = this.left[node]!;
      }
    }
    return out;
  }

  /** Node contents in order of the ray's entry distance, pruning nodes beyond the limit. */
  *rayWalk(ray: RayLike, maxDistance = Infinity): Generator<RayVisit<T>> {
    const { origin: o, direction: d } = ray;
    const nb = this.nodeBoxes;
    const heap = new NodeHeap();
    const push = (node: number) => {
      const b = 6 * node;
      const entry = rayBoxEntry(o, d, nb[b]!, nb[b + 1]!, nb[b + 2]!, nb[b + 3]!, nb[b + 4]!, nb[b + 5]!);
      if (entry !== Infinity && entry <= maxDistance) heap.push(node, entry);
    };
    if (this.nodes > 0) push(0);
    while (heap.size > 0) {
      const entry = heap.topKey();
      const node = heap.pop();
      if (this.count[node]! > 0 || this.added[node] !== undefined) yield { items: this.itemsOf(node), entry };
      if (this.left[node]! >= 0) {
        push(this.left[node]!);
        push(this.right[node]!);
      }
    }
  }

  private itemAt(i: number): T {
    return this.indexItems ? (i as T) : this.items[i]!;
  }

  private itemsOf(node: number): T[] {
    let items = this.visitItems[node];
    if (items === undefined) {
      items = [];
      const end = this.first[node]! + this.count[node]!;
      for (let k = this.first[node]!; k < end; k++) items.push(this.itemAt(this.order[k]!));
      for (const i of this.added[node] ?? []) items.push(this.itemAt(i));
      this.visitItems[node] = items;
    }
    return items;
  }

  private storeBox(i: number, box: Box3): void {
    const b = this.boxes;
    const o = 6 * i;
    b[o] = box.lower.x;
    b[o + 1] = box.lower.y;
    b[o + 2] = box.lower.z;
    b[o + 3] = box.upper.x;
    b[o + 4] = box.upper.y;
    b[o + 5] = box.upper.z;
  }

  private hasBox(i: number): boolean {
    const b = this.boxes;
    const o = 6 * i;
    return b[o]! <= b[o + 3]! && b[o + 1]! <= b[o + 4]! && b[o + 2]! <= b[o + 5]!;
  }

  private widen(node: number, i: number): void {
    const b = this.boxes;
    const nb = this.nodeBoxes;
    const o = 6 * i;
    const n = 6 * node;
    for (let a = 0; a < 3; a++) {
      if (b[o + a]! < nb[n + a]!) nb[n + a] = b[o + a]!;
      if (b[o + 3 + a]! > nb[n + 3 + a]!) nb[n + 3 + a] = b[o + 3 + a]!;
    }
  }

  private holds(node: number, i: number): boolean {
    const b = this.boxes;
    const nb = this.nodeBoxes;
    const o = 6 * i;
    const n = 6 * node;
    return b[o]! >= nb[n]! && b[o + 1]! >= nb[n + 1]! && b[o + 2]! >= nb[n + 2]! && b[o + 3]! <= nb[n + 3]! && b[o + 4]! <= nb[n + 4]! && b[o + 5]! <= nb[n + 5]!;
  }

  private reserveNodes(capacity: number): void {
    if (capacity <= this.left.length) return;
    const grow = <A extends Int32Array | Uint8Array | Float64Array>(from: A, make: (n: number) => A, per = 1): A => {
      const to = make(capacity * per);
      to.set(from);
      return to;
    };
    this.nodeBoxes = grow(this.nodeBoxes, (n) => new Float64Array(n), 6);
    this.left = grow(this.left, (n) => new Int32Array(n));
    this.right = grow(this.right, (n) => new Int32Array(n));
    this.first = grow(this.first, (n) => new Int32Array(n));
    this.count = grow(this.count, (n) => new Int32Array(n));
    this.depth = grow(this.depth, (n) => new Uint8Array(n));
  }

  /** The node of the items at order[start, end), built in bulk; its number. */
  private build(start: number, end: number, depth: number): number {
    if (this.nodes >= this.left.length) this.reserveNodes(2 * this.left.length);
    const node = this.nodes++;
    const nb = this.nodeBoxes;
    const n = 6 * node;
    nb[n] = nb[n + 1] = nb[n + 2] = Infinity;
    nb[n + 3] = nb[n + 4] = nb[n + 5] = -Infinity;
    const order = this.order;
    for (let k = start; k < end; k++) this.widen(node, order[k]!);
    this.depth[node] = depth;
    if (end - start <= this.leafItems || depth >= MAX_DEPTH) {
      // Leaf items in the order they were given, whatever order the selection left them in.
      for (let k = start + 1; k < end; k++) {
        const i = order[k]!;
        let j = k - 1;
        for (; j >= start && order[j]! > i; j--) order[j + 1] = order[j]!;
        order[j + 1] = i;
      }
      this.left[node] = this.right[node] = -1;
      this.first[node] = start;
      this.count[node] = end - start;
      return node;
    }
    const sx = nb[n + 3]! - nb[n]!;
    const sy = nb[n + 4]! - nb[n + 1]!;
    const sz = nb[n + 5]! - nb[n + 2]!;
    const axis = sx >= sy && sx >= sz ? 0 : sy >= sz ? 1 : 2;
    const b = this.boxes;
    const keys = this.keys;
    for (let k = start; k < end; k++) {
      const i = order[k]!;
      const key = b[6 * i + axis]! + b[6 * i + 3 + axis]!;
      // An item unbounded on both sides of the axis has no centre: it counts as at 0.
      keys[i] = key === key ? key : 0;
    }
    const middle = (start + end) >> 1;
    selectNth(order, keys, start, end, middle);
    this.first[node] = this.count[node] = 0;
    const left = this.build(start, middle, depth + 1);
    const right = this.build(middle, end, depth + 1);
    this.left[node] = left;
    this.right[node] = right;
    return node;
  }

  /** A leaf grown past its size by insertions becomes the root of a subtree over its items, placed after the others. */
  private splitLeaf(node: number): void {
    const own = [...this.order.subarray(this.first[node]!, this.first[node]! + this.count[node]!), ...this.added[node]!.filter((i) => this.hasBox(i))];
    const start = this.orderLength;
    if (this.order.length < start + own.length) {
      const grown = new Int32Array(2 * (start + own.length));
      grown.set(this.order.subarray(0, start));
      this.order = grown;
    }
    if (this.keys.length < this.items.length) {
      const grown = new Float64Array(2 * this.items.length);
      grown.set(this.keys);
      this.keys = grown;
    }
    this.order.set(own, start);
    this.orderLength += own.length;
    const built = this.build(start, start + own.length, this.depth[node]!);
    // The new subtree's root takes the leaf's place.
    this.nodeBoxes.copyWithin(6 * node, 6 * built, 6 * built + 6);
    this.left[node] = this.left[built]!;
    this.right[node] = this.right[built]!;
    this.first[node] = this.first[built]!;
    this.count[node] = this.count[built]!;
    this.added[node] = this.added[node]!.filter((i) => !this.hasBox(i));
    if (this.added[node]!.length === 0) this.added[node] = undefined;
    this.visitItems[node] = undefined;
  }
}

/** Reorders order[start, end) so that position k holds the item of the k-th smallest key, smaller keys before it and larger after. */
function selectNth(order: Int32Array, keys: Float64Array, start: number, end: number, k: number): void {
  let lo = start;
  let hi = end - 1;
  while (hi > lo) {
    const pivot = keys[order[(lo + hi) >> 1]!]!;
    let i = lo;
    let j = hi;
    while (i <= j) {
      while (keys[order[i]!]! < pivot) i++;
      while (keys[order[j]!]! > pivot) j--;
      if (i <= j) {
        const swap = order[i]!;
        order[i] = order[j]!;
        order[j] = swap;
        i++;
        j--;
      }
    }
    if (k <= j) hi = j;
    else if (k >= i) lo = i;
    else return;
  }
}

/** A binary min-heap of nodes by entry distance. */
class NodeHeap {
  private readonly nodes: number[] = [];
  private readonly keys: number[] = [];

  get size(): number {
    return this.nodes.length;
  }

  topKey(): number {
    return this.keys[0]!;
  }

  push(node: number, key: number): void {
    const { nodes, keys } = this;
    let i = nodes.length;
    nodes.push(node);
    keys.push(key);
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (keys[parent]! <= key) break;
      nodes[i] = nodes[parent]!;
      keys[i] = keys[parent]!;
      i = parent;
    }
    nodes[i] = node;
    keys[i] = key;
  }

  pop(): number {
    const { nodes, keys } = this;
    const top = nodes[0]!;
    const lastNode = nodes.pop()!;
    const lastKey = keys.pop()!;
    const n = nodes.length;
    if (n > 0) {
      let i = 0;
      for (;;) {
        const l = 2 * i + 1;
        if (l >= n) break;
        const r = l + 1;
        const c = r < n && keys[r]! < keys[l]! ? r : l;
        if (keys[c]! >= lastKey) break;
        nodes[i] = nodes[c]!;
        keys[i] = keys[c]!;
        i = c;
      }
      nodes[i] = lastNode;
      keys[i] = lastKey;
    }
    return top;
  }
}
