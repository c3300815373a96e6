// `QuadTree`: points in a fixed 2-D box, split into quadrants past a capacity,
// with radius queries.
import { Box2 } from "../../platform/core/box";
import { Vec2, type Point2Like } from "../../platform/core/vec2";

interface QuadNode<T> {
  box: Box2;
  depth: number;
  items: T[];
  children: QuadNode<T>[] | undefined;
}

export class QuadTree<T> {
  private readonly root: QuadNode<T>;

  constructor(
    box: Box2,
    private readonly positionOf: (item: T) => Point2Like,
    private readonly capacity = 4,
    private readonly maxDepth = 5,
  ) {
    this.root = { box: box.clone(), depth: 0, items: [], children: undefined };
  }

  /** Adds an item; one outside the root box is refused. */
  insert(item: T): boolean {
    const p = this.positionOf(item);
    if (!this.root.box.containsPoint(p)) {
      console.error("Point is outside of QuadTree bounds");
      return false;
    }
    let node = this.root;
    while (node.children !== undefined) node = node.children[this.quadrant(node, p)]!;
    if (node.items.length >= this.capacity && node.depth < this.maxDepth) {
      this.split(node);
      node = node.children![this.quadrant(node, p)]!;
      while (node.children !== undefined) node = node.children[this.quadrant(node, p)]!;
    }
    node.items.push(item);
    return true;
  }

  /** +1 when x ≥ centre x, +2 when y ≥ centre y. */
  private quadrant(node: QuadNode<T>, p: Point2Like): number {
    const centre = node.box.center();
    return (p.x >= centre.x ? 1 : 0) + (p.y >= centre.y ? 2 : 0);
  }

  private split(node: QuadNode<T>): void {
    const { lower, upper } = node.box;
    const centre = node.box.center();
    node.children = [0, 1, 2, 3].map((q) => {
      const box = new Box2();
      box.lower = new Vec2(q & 1 ? centre.x : lower.x, q & 2 ? centre.y : lower.y);
      box.upper = new Vec2(q & 1 ? upper.x : centre.x, q & 2 ? upper.y : centre.y);
      return { box, depth: node.depth + 1, items: [], children: undefined };
    });
    const items = node.items;
    node.items = [];
    for (const item of items) {
      let child = node.children[this.quadrant(node, this.positionOf(item))]!;
      if (child.items.length >= this.capacity && child.depth < this.maxDepth) this.split(child);
      while (child.children !== undefined) child = child.children[this.quadrant(child, this.positionOf(item))]!;
      child.items.push(item);
    }
  }

  /** Items within the radius of the point. */
  within(point: Point2Like, radius: number): T[] {
    const p = Vec2.from(point);
    const out: T[] = [];
    const stack = [this.root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      const dx = Math.max(node.box.lower.x - p.x, 0, p.x - node.box.upper.x);
      const dy = Math.max(node.box.lower.y - p.y, 0, p.y - node.box.upper.y);
      if (dx * dx + dy * dy > radius * radius) continue;
      for (const item of node.items) if (p.distance(this.positionOf(item)) <= radius) out.push(item);
      if (node.children !== undefined) stack.push(...node.children);
    }
    return out;
  }

  /** The depth of the deepest node (0 for the root alone). */
  depth(): number {
    let deepest = 0;
    const stack = [this.root];
    while (stack.length > 0) {
      const node = stack.pop()!;
      deepest = Math.max(deepest, node.depth);
      if (node.children !== undefined) stack.push(...node.children);
    }
    return deepest;
  }
}
