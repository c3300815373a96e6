// The model's vertex and triangle lists read from the text: prefixes, both
// quotes, empty and self-closing lists, references, missing indices; the rest
// of the text keeps its structure for the XML reader.
import { describe, expect, it } from "vitest";
import { extractMeshLists, NO_INDEX } from "./threemf_lists";

describe("extractMeshLists", () => {
  it("reads the lists and leaves a named empty element in their place", () => {
    const text = [
      '<model><resources><object id="1"><mesh>',
      "<vertices><vertex x=\"1\" y='2' z=\"&#51;\"/><vertex y=\"5\" x=\"4\" z=\"6\"></vertex><vertex x=\"\" y=\"no\" z=\"1e1\"/></vertices>",
      '<triangles><triangle v1="0" v2="1" v3="2" pid="7" p1="1" p2="2" p3="3"/><triangle v1="2" v2="-1" v3="1.5"/></triangles>',
      '</mesh></object><object id="2"><m:mesh><m:vertices/><c:triangles></c:triangles></m:mesh></object></resources></model>',
    ].join("");
    const { text: rest, lists } = extractMeshLists(text);
    expect(rest).toBe(
      '<model><resources><object id="1"><mesh><vertices data-list="0"/><triangles data-list="1"/></mesh></object><object id="2"><m:mesh><m:vertices/><c:triangles data-list="2"/></m:mesh></object></resources></model>',
    );
    expect(lists[0]).toEqual({ kind: "vertices", positions: Float64Array.from([1, 2, 3, 4, 5, 6, 0, 0, 10]) });
    const triangles = lists[1]!.kind === "triangles" ? lists[1]!.triangles : undefined;
    expect(triangles?.count).toBe(2);
    expect([...triangles!.vertices]).toEqual([0, 1, 2, 2, NO_INDEX, NO_INDEX]);
    expect([...triangles!.properties]).toEqual([1, 2, 3, NO_INDEX, NO_INDEX, NO_INDEX]);
    expect(triangles!.pids).toEqual(["7", undefined]);
    expect(lists[2]).toEqual({ kind: "triangles", triangles: expect.objectContaining({ count: 0 }) });
  });

  it("leaves an unclosed list to the XML reader", () => {
    const text = "<model><resources><object><mesh><vertices><vertex x=\"1\"/></mesh></object></resources></model>";
    expect(extractMeshLists(text)).toEqual({ text, lists: [] });
  });
});
