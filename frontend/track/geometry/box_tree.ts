// `BoxTree`: a bounding-box hierarchy over items with a box function, built in
// bulk or by insertion, answering point, box and ray queries.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import type { Point3Like } from "../../platform/core/vec3";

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
    this.root = this.build([...items], 0);
  }

  private build(items: T[], depth: number): Node<T> {
    const box = new Box3();
    for (const item of items) box.addBox(this.boxOf(item));
    if (items.length <= LEAF_ITEMS || depth >= MAX_DEPTH) return { box, items, children: undefined, depth };
    const axis = largestAxis(box);
    const keyed = items.map((item) => {
      const b = this.boxOf(item);
      return { item, key: b.lower[axis] + b.upper[axis] };
    });
    keyed.sort((a, b) => a.key - b.key);
    const half = keyed.length >> 1;
    const left = this.build(keyed.slice(0, half).map((k) => k.item), depth + 1);
    const right = this.build(keyed.slice(half).map((k) => k.item), depth + 1);
    return { box, items: [], children: [left, right], depth };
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
