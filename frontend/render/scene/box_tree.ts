// `BoxTree`: a bounding-box hierarchy over items with a box function. Bulk build
// splits at the median of the item centres along the node's largest axis; queries
// answer the items containing a point, overlapping a box, or met by a ray in order
// of the ray's entry distance into their nodes.
import type { Box3 } from "../../platform/core/box";
import type { Point3Like } from "../../platform/core/vec3";

const LEAF_SIZE = 12;
const MAX_DEPTH = 24;

interface Node {
  /** lower x y z, upper x y z */
  box: Float64Array;
  items: number[];
  children: [Node, Node] | undefined;
  depth: number;
}

function emptyBox(): Float64Array {
  return new Float64Array([Infinity, Infinity, Infinity, -Infinity, -Infinity, -Infinity]);
}

export interface RayLike {
  readonly origin: Point3Like;
  readonly direction: Point3Like;
}

/** The entry distance of a ray into the box (0 from inside), or Infinity when it misses. */
export function rayBoxEntry(ox: number, oy: number, oz: number, ix: number, iy: number, iz: number, b: ArrayLike<number>, offset = 0): number {
  let t0 = 0;
  let t1 = Infinity;
  const o = [ox, oy, oz];
  const inv = [ix, iy, iz];
  for (let axis = 0; axis < 3; axis++) {
    const lo = b[offset + axis]!;
    const hi = b[offset + axis + 3]!;
    const d = inv[axis]!;
    if (!Number.isFinite(d)) {
      if (o[axis]! < lo || o[axis]! > hi) return Infinity;
      continue;
    }
    let near = (lo - o[axis]!) * d;
    let far = (hi - o[axis]!) * d;
    if (near > far) [near, far] = [far, near];
    if (near > t0) t0 = near;
    if (far < t1) t1 = far;
    if (t0 > t1) return Infinity;
  }
  return t0;
}

export class BoxTree<T> {
  private readonly items: T[] = [];
  private boxes = new Float64Array(0);
  private root: Node;

  /** `boxes`, when given, holds the items' boxes already (lower x y z, upper x y z per item). */
  constructor(items: readonly T[], private readonly boxOf: (item: T) => Box3, boxes?: Float64Array) {
    this.items = items.slice();
    if (boxes && boxes.length >= this.items.length * 6) this.boxes = boxes.slice(0, this.items.length * 6);
    else {
      this.boxes = new Float64Array(this.items.length * 6);
      this.items.forEach((item, i) => this.storeBox(i, boxOf(item)));
    }
    this.root = this.build(this.items.map((_, i) => i), 0);
  }

  get size(): number {
    return this.items.length;
  }

  private storeBox(i: number, box: Box3): void {
    const b = this.boxes;
    b[i * 6] = box.lower.x;
    b[i * 6 + 1] = box.lower.y;
    b[i * 6 + 2] = box.lower.z;
    b[i * 6 + 3] = box.upper.x;
    b[i * 6 + 4] = box.upper.y;
    b[i * 6 + 5] = box.upper.z;
  }

  private extend(box: Float64Array, i: number): void {
    const b = this.boxes;
    for (let k = 0; k < 3; k++) {
      if (b[i * 6 + k]! < box[k]!) box[k] = b[i * 6 + k]!;
      if (b[i * 6 + 3 + k]! > box[3 + k]!) box[3 + k] = b[i * 6 + 3 + k]!;
    }
  }

  private build(indices: number[], depth: number): Node {
    const box = emptyBox();
    for (const i of indices) this.extend(box, i);
    const node: Node = { box, items: indices, children: undefined, depth };
    if (indices.length > LEAF_SIZE && depth < MAX_DEPTH) this.split(node);
    return node;
  }

  private split(node: Node): void {
    const box = node.box;
    const size = [box[3]! - box[0]!, box[4]! - box[1]!, box[5]! - box[2]!];
    const axis = size[0]! >= size[1]! && size[0]! >= size[2]! ? 0 : size[1]! >= size[2]! ? 1 : 2;
    const b = this.boxes;
    const centre = (i: number) => b[i * 6 + axis]! + b[i * 6 + axis + 3]!;
    const sorted = node.items.slice().sort((x, y) => centre(x) - centre(y));
    const half = sorted.length >> 1;
    node.items = [];
    node.children = [this.build(sorted.slice(0, half), node.depth + 1), this.build(sorted.slice(half), node.depth + 1)];
  }

  insert(item: T): void {
    const i = this.items.push(item) - 1;
    const boxes = new Float64Array(this.items.length * 6);
    boxes.set(this.boxes);
    this.boxes = boxes;
    this.storeBox(i, this.boxOf(item));
    let node = this.root;
    for (;;) {
      this.extend(node.box, i);
      const inside = node.children?.filter((child) => this.contains(child.box, i)) ?? [];
      if (inside.length !== 1) break;
      node = inside[0]!;
    }
    node.items.push(i);
    if (node.children === undefined && node.items.length > LEAF_SIZE && node.depth < MAX_DEPTH) this.split(node);
  }

  private contains(box: Float64Array, i: number): boolean {
    const b = this.boxes;
    for (let k = 0; k < 3; k++) if (b[i * 6 + k]! < box[k]! || b[i * 6 + 3 + k]! > box[3 + k]!) return false;
    return true;
  }

  /** Items whose box contains the point. */
  queryPoint(p: Point3Like): T[] {
    const q = new Float64Array([p.x, p.y, p.z, p.x, p.y, p.z]);
    return this.queryArray(q);
  }

  /** Items whose box overlaps the box (touching counts). */
  queryBox(box: Box3): T[] {
    return this.queryArray(new Float64Array([box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z]));
  }

  private queryArray(q: Float64Array): T[] {
    const out: T[] = [];
    const overlaps = (b: ArrayLike<number>, o: number) =>
      b[o]! <= q[3]! && q[0]! <= b[o + 3]! && b[o + 1]! <= q[4]! && q[1]! <= b[o + 4]! && b[o + 2]! <= q[5]! && q[2]! <= b[o + 5]!;
    const stack = [this.root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      if (!overlaps(node.box, 0)) continue;
      for (const i of node.items) if (overlaps(this.boxes, i * 6)) out.push(this.items[i]!);
      if (node.children) stack.push(node.children[0], node.children[1]);
    }
    return out;
  }

  /**
   * Visits the items of the nodes a ray enters, nearest node first; nodes entered
   * beyond `limit()` are pruned; `visit` answering true stops the walk.
   */
  walkRay(ray: RayLike, visit: (item: T) => boolean | void, limit: () => number = () => Infinity): void {
    const { x: ox, y: oy, z: oz } = ray.origin;
    const ix = 1 / ray.direction.x;
    const iy = 1 / ray.direction.y;
    const iz = 1 / ray.direction.z;
    const heap = new NodeHeap();
    const entry = rayBoxEntry(ox, oy, oz, ix, iy, iz, this.root.box);
    if (entry !== Infinity) heap.push(this.root, entry);
    while (heap.size > 0) {
      const [node, distance] = heap.pop();
      if (distance > limit()) break;
      for (const i of node.items) if (visit(this.items[i]!) === true) return;
      if (!node.children) continue;
      for (const child of node.children) {
        const d = rayBoxEntry(ox, oy, oz, ix, iy, iz, child.box);
        if (d !== Infinity && d <= limit()) heap.push(child, d);
      }
    }
  }
}

/** A binary min-heap of nodes by entry distance. */
class NodeHeap {
  private nodes: Node[] = [];
  private keys: number[] = [];

  get size(): number {
    return this.nodes.length;
  }

  push(node: Node, key: number): void {
    let i = this.nodes.length;
    this.nodes.push(node);
    this.keys.push(key);
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (this.keys[parent]! <= key) break;
      this.swap(i, parent);
      i = parent;
    }
  }

  pop(): [Node, number] {
    const top: [Node, number] = [this.nodes[0]!, this.keys[0]!];
    const lastNode = this.nodes.pop()!;
    const lastKey = this.keys.pop()!;
    if (this.nodes.length > 0) {
      this.nodes[0] = lastNode;
      this.keys[0] = lastKey;
      let i = 0;
      for (;;) {
        const l = i * 2 + 1;
        const r = l + 1;
        let smallest = i;
        if (l < this.keys.length && this.keys[l]! < this.keys[smallest]!) smallest = l;
        if (r < this.keys.length && this.keys[r]! < this.keys[smallest]!) smallest = r;
        if (smallest === i) break;
        this.swap(i, smallest);
        i = smallest;
      }
    }
    return top;
  }

  private swap(a: number, b: number): void {
    [this.nodes[a], this.nodes[b]] = [this.nodes[b]!, this.nodes[a]!];
    [this.keys[a], this.keys[b]] = [this.keys[b]!, this.keys[a]!];
  }
}
