// The flat list pool: lists keep their items and order through growth, moves and removals.
import { describe, expect, it } from "vitest";
import { FlatLists } from "./flat_lists";

const contents = (lists: FlatLists) => Array.from({ length: lists.listCount }, (_, l) => lists.toArray(l));

describe("FlatLists", () => {
  it("keeps every list's items in order while lists outgrow their room and move", () => {
    const lists = new FlatLists(3, [1, 0, 2]);
    const expected: number[][] = [[], [], []];
    // Interleaved pushes make each list move several times past the others.
    for (let i = 0; i < 40; i++) {
      const l = (i * 7) % 3;
      lists.push(l, 100 + i);
      expected[l]!.push(100 + i);
    }
    const added = lists.addList();
    lists.push(added, 5);
    expected.push([5]);
    expect(contents(lists)).toEqual(expected);
  });

  it("removes an item from the middle, the start and the end keeping the rest in order", () => {
    const lists = new FlatLists(2, [4, 4]);
    for (const x of [1, 2, 3, 4]) lists.push(0, x);
    for (const x of [9, 8]) lists.push(1, x);
    lists.removeAt(0, lists.indexOf(0, 2));
    lists.removeAt(0, 0);
    lists.removeAt(0, lists.count(0) - 1);
    expect(contents(lists)).toEqual([[3], [9, 8]]);
    expect([lists.includes(0, 3), lists.includes(0, 1), lists.indexOf(1, 8)]).toEqual([true, false, 1]);
    lists.clear(1);
    lists.push(1, 7);
    expect(contents(lists)).toEqual([[3], [7]]);
  });
});
