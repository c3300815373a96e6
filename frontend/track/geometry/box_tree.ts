// `BoxTree`: a bounding-box hierarchy over items with a box function, built in
// bulk or by insertion, answering point, box and ray queries.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Vec3, type Point3Like } from "../../platform/core/vec3";

const LEAF_ITEMS = 12;
const MAX_DEPTH = 24;

interface Node<T> {
  box: Box3;
  items: T[];
  children: [Node<T>, Node<T>] | undefined;
  depth: number;
}

function containsBox(outer: Box3, inner: Box3): boolean {
  return outer.containsPoint(inner.lower) && outer.containsPoint(inner.upper);
}

function largestAxis(box: Box3): "x" | "y" | "z" {
  const size = box.size();
  return size.x >= size.y && size.x >= size.z ? "x" : size.y >= size.z ? "y" : "z";
}

/** The items of a bulk build with their boxes in flat arrays (six numbers each) and a key per item for sorting. */
interface FlatItems<T> {
  items: readonly T[];
  boxes: Float64Array;
  /** 1 for an empty box (it adds nothing to a node's box). */
  empty: Uint8Array;
  keys: Float64Array;
}

/**
 * The node of the items at `order` (positions into `flat`): their box; a leaf of
 * at most LEAF_ITEMS items or at MAX_DEPTH, else two children of the halves in
 * the order of lower + upper along the box's largest axis (a stable sort: equal
 * keys keep their order).
 */
function buildNode<T>(flat: FlatItems<T>, order: Int32Array, depth: number): Node<T> {
  const { boxes, empty, keys } = flat;
  let lx = Infinity, ly = Infinity, lz = Infinity, ux = -Infinity, uy = -Infinity, uz = -Infinity;
  let any = false;
  for (let k = 0; k < order.length; k++) {
    const i = order[k]!;
    if (empty[i] === 1) continue;
    any = true;
    const b = 6 * i;
    lx = Math.min(lx, boxes[b]!, boxes[b + 3]!);
    ly = Math.min(ly, boxes[b + 1]!, boxes[b + 4]!);
    lz = Math.min(lz, boxes[b + 2]!, boxes[b + 5]!);
    ux = Math.max(ux, boxes[b]!, boxes[b + 3]!);
    uy = Math.max(uy, boxes[b + 1]!, boxes[b + 4]!);
    uz = Math.max(uz, boxes[b + 2]!, boxes[b + 5]!);
  }
  const box = new Box3();
  if (any) {
    box.lower = new Vec3(lx, ly, lz);
    box.upper = new Vec3(ux, uy, uz);
  }
  if (order.length <= LEAF_ITEMS || depth >= MAX_DEPTH) return { box, items: Array.from(order, (i) => flat.items[i]!), children: undefined, depth };
  const axis = largestAxis(box);
  const offset = axis === "x" ? 0 : axis === "y" ? 1 : 2;
  for (let k = 0; k < order.length; k++) {
    const b = 6 * order[k]!;
    keys[order[k]!] = boxes[b + offset]! + boxes[b + 3 + offset]!;
  }
  order.sort((a, b) => keys[a]! - keys[b]!);
  const half = order.length >> 1;
  const left = buildNode(flat, order.subarray(0, half), depth + 1);
  const right = buildNode(flat, order.subarray(half), depth + 1);
  return { box, items: [], children: [left, right], depth };
}

export interface RayVisit<T> {
  items: readonly T[];
  /** Entry distance of the ray into the node's box. */
  entry: number;
}

export class BoxTree<T> {
  private root: Node<T>;

  constructor(
    private readonly boxOf: (item: T) => Box3,
    items: readonly T[] = [],
  ) {
    this.root = this.build(items, 0);
  }

  /** The bulk build reads each item's box once, into flat arrays: lower x y z, upper x y z per item. */
  private build(items: readonly T[], depth: number): Node<T> {
    const n = items.length;
    const boxes = new Float64Array(6 * n);
    const empty = new Uint8Array(n);
    const order = new Int32Array(n);
    for (let i = 0; i < n; i++) {
      const box = this.boxOf(items[i]!);
      const k = 6 * i;
      boxes[k] = box.lower.x;
      boxes[k + 1] = box.lower.y;
      boxes[k + 2] = box.lower.z;
      boxes[k + 3] = box.upper.x;
      boxes[k + 4] = box.upper.y;
      boxes[k + 5] = box.upper.z;
      empty[i] = box.isEmpty() ? 1 : 0;
      order[i] = i;
    }
    return buildNode({ items, boxes, empty, keys: new Float64Array(n) }, order, depth);
  }

  /** Goes to the child whose box contains the item's box when exactly one does, else stays in the node. */
  insert(item: T): void {
    const itemBox = this.boxOf(item);
    let node = this.root;
    for (;;) {
      node.box.addBox(itemBox);
      if (node.children === undefined) break;
      const holders = node.children.filter((child) => containsBox(child.box, itemBox));
      if (holders.length !== 1) break;
      node = holders[0]!;
    }
    node.items.push(item);
    if (node.children === undefined && node.items.length > LEAF_ITEMS && node.depth < MAX_DEPTH) {
      const rebuilt = this.build(node.items, node.depth);
      node.items = rebuilt.items;
      node.children = rebuilt.children;
    }
  }

  /** Items whose box contains the point. */
  containing(p: Point3Like): T[] {
    const out: T[] = [];
    const stack = [this.root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      if (!node.box.containsPoint(p)) continue;
      for (const item of node.items) if (this.boxOf(item).containsPoint(p)) out.push(item);
      if (node.children !== undefined) stack.push(...node.children);
    }
    return out;
  }

  /** Items whose box overlaps the box. */
  overlapping(box: Box3): T[] {
    const out: T[] = [];
    const stack = [this.root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      if (!node.box.intersects(box)) continue;
      for (const item of node.items) if (this.boxOf(item).intersects(box)) out.push(item);
      if (node.children !== undefined) stack.push(...node.children);
    }
    return out;
  }

  /** Node contents in order of the ray's entry distance, pruning nodes beyond the limit. */
  *rayWalk(ray: Ray, maxDistance = Infinity): Generator<RayVisit<T>> {
    const queue: { node: Node<T>; entry: number }[] = [];
    const push = (node: Node<T>) => {
      const entry = ray.intersectBox(node.box);
      if (entry === null || entry > maxDistance) return;
      let i = queue.length;
      queue.push({ node, entry });
      while (i > 0 && queue[i - 1]!.entry < entry) {
        queue[i] = queue[i - 1]!;
        i--;
      }
      queue[i] = { node, entry };
    };
    push(this.root);
    while (queue.length > 0) {
      const { node, entry } = queue.pop()!;
      if (node.items.length > 0) yield { items: node.items, entry };
      if (node.children !== undefined) for (const child of node.children) push(child);
    }
  }
}
