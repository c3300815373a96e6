import { describe, expect, it, vi } from "vitest";
import { Box3 } from "./box";
import { BoxTree } from "./box_tree";
import { Ray } from "./geometry3";
import { Vec3 } from "./vec3";

function randomBoxes(count: number): Box3[] {
  let seed = 7;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  return Array.from({ length: count }, () => {
    const p = new Vec3(random() * 100, random() * 100, random() * 10);
    return Box3.of([p, p.add(new Vec3(random() * 5, random() * 5, random()))]);
  });
}

function flatBoxes(boxes: readonly Box3[]): Float64Array {
  return Float64Array.from(boxes.flatMap((b) => [b.lower.x, b.lower.y, b.lower.z, b.upper.x, b.upper.y, b.upper.z]));
}

describe("BoxTree", () => {
  it("answers point and box queries like a scan, built in bulk or by insertion", () => {
    const boxes = randomBoxes(500);
    const bulk = new BoxTree((b: Box3) => b, boxes);
    const inserted = new BoxTree((b: Box3) => b);
    for (const box of boxes) inserted.insert(box);
    const query = Box3.of([new Vec3(20, 20, 0), new Vec3(40, 35, 5)]);
    const expected = boxes.filter((b) => b.intersects(query));
    expect(new Set(bulk.overlapping(query))).toEqual(new Set(expected));
    expect(new Set(inserted.overlapping(query))).toEqual(new Set(expected));
    const p = boxes[17]!.center();
    expect(new Set(bulk.containing(p))).toEqual(new Set(boxes.filter((b) => b.containsPoint(p))));
  });

  it("a bulk build reads each box once; empty boxes widen no node and are never met", () => {
    const boxes = [...randomBoxes(200), new Box3(), new Box3(), ...randomBoxes(40)];
    const boxOf = vi.fn((b: Box3) => b);
    const tree = new BoxTree(boxOf, boxes);
    expect(boxOf).toHaveBeenCalledTimes(boxes.length);
    const everything = Box3.of([new Vec3(-1e9, -1e9, -1e9), new Vec3(1e9, 1e9, 1e9)]);
    expect(new Set(tree.overlapping(everything))).toEqual(new Set(boxes.filter((b) => !b.isEmpty())));
    const ray = new Ray(new Vec3(-10, 50, 5), new Vec3(1, 0.01, 0));
    const met = [...tree.rayWalk(ray)].flatMap((visit) => visit.items.filter((b) => ray.intersectBox(b) !== null));
    expect(new Set(met)).toEqual(new Set(boxes.filter((b) => ray.intersectBox(b) !== null)));
    // Its bounds are those of the boxes, grown by an insertion; a tree of empty boxes has none.
    const union = (list: Box3[]) => list.reduce((all, b) => all.addBox(b), new Box3());
    expect(tree.bounds()).toEqual(union(boxes));
    const far = Box3.of([new Vec3(500, -20, 3), new Vec3(501, -19, 40)]);
    tree.insert(far);
    expect(tree.bounds()).toEqual(union([...boxes, far]));
    expect(new BoxTree((b: Box3) => b, [new Box3()]).bounds().isEmpty()).toBe(true);
  });

  it("walks the nodes hit by a ray in order of entry distance, within the limit", () => {
    const tree = new BoxTree((b: Box3) => b, randomBoxes(300));
    const ray = new Ray(new Vec3(-10, 50, 5), new Vec3(1, 0, 0));
    const entries = [...tree.rayWalk(ray)].map((visit) => visit.entry);
    expect(entries.length).toBeGreaterThan(0);
    expect([...entries].sort((a, b) => a - b)).toEqual(entries);
    expect([...tree.rayWalk(ray, 40)].every((visit) => visit.entry <= 40)).toBe(true);
  });

  describe("on a grid of points", () => {
    const items = Array.from({ length: 200 }, (_, i) => new Vec3((i % 20) * 10, Math.floor(i / 20) * 10, 0));
    const boxOf = (p: Vec3) => Box3.of([p, p.add(new Vec3(5, 5, 5))]);

    it("answers point and box queries, also after inserting", () => {
      const tree = new BoxTree(boxOf, items);
      expect(tree.containing(new Vec3(12, 12, 1))).toEqual([new Vec3(10, 10, 0)]);
      expect(tree.overlapping(Box3.of([new Vec3(0, 0, 0), new Vec3(10, 0, 0)]))).toHaveLength(2);
      tree.insert(new Vec3(-100, 0, 0));
      expect(tree.containing(new Vec3(-98, 2, 2))).toEqual([new Vec3(-100, 0, 0)]);
    });

    it("walks every node a ray enters, prunes beyond the limit and walks no further than asked", () => {
      const tree = new BoxTree(boxOf, items);
      const ray = { origin: new Vec3(-10, 2, 2), direction: new Vec3(1, 0, 0) };
      const met = new Set<Vec3>();
      for (const visit of tree.rayWalk(ray)) for (const p of visit.items) met.add(p);
      expect(items.filter((p) => p.y === 0).every((p) => met.has(p))).toBe(true);
      const near: Vec3[] = [];
      for (const visit of tree.rayWalk(ray, 15)) near.push(...visit.items);
      expect(near.every((p) => p.x <= 100)).toBe(true);
      let calls = 0;
      for (const visit of tree.rayWalk(ray)) if (++calls === 1 && visit.items.length > 0) break;
      expect(calls).toBe(1);
    });
  });

  it("over a box array with small leaves: the same answers as a scan, positions as items; nothing for a box with NaN or inside out", () => {
    const boxes = randomBoxes(400);
    const flat = flatBoxes(boxes);
    const tree = BoxTree.overBoxes(flat, { leafItems: 4 });
    const out: number[] = [];
    for (const [lower, upper] of [
      [new Vec3(10, 10, 0), new Vec3(30, 20, 3)],
      [new Vec3(50, 50, 5), new Vec3(50, 50, 5)],
      [new Vec3(-1, -1, -1), new Vec3(200, 200, 20)],
    ] as const) {
      const query = Box3.of([lower, upper]);
      tree.query(lower.x, lower.y, lower.z, upper.x, upper.y, upper.z, out);
      expect([...out].sort((a, b) => a - b)).toEqual(boxes.flatMap((b, i) => (b.intersects(query) ? [i] : [])));
    }
    expect(tree.query(0, 0, 0, NaN, 100, 10)).toEqual([]);
    expect(tree.query(50, 0, 0, 10, 100, 10)).toEqual([]);
    expect(() => tree.insert(0)).toThrow("a tree over a box array takes no insertions");
  });
});
