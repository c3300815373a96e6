import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import {
  boxAnchors,
  connectorLineAnchors,
  nearestPathPositionId,
  nearestPolygonPositionId,
  pathAnchors,
  polygonAnchors,
  resolveBoxPositionId,
  resolvePathPositionId,
  resolvePolygonPositionId,
  type SubPathEnds,
} from "./drawing_anchors";

const v = (x: number, y: number) => new Vec3(x, y, 0);
const X = v(1, 0);

/** An open sub-path of two straight segments and a closed triangle. */
const PATH: SubPathEnds[] = [
  {
    closed: false,
    segments: [
      { start: v(0, 0), end: v(10, 0), startDirection: X, endDirection: X },
      { start: v(10, 0), end: v(20, 0), startDirection: X, endDirection: X },
    ],
  },
  { closed: true, segments: [{ start: v(0, 5), end: v(5, 5), startDirection: X, endDirection: X }] },
];

describe("drawing anchors", () => {
  it("a path offers its segment starts and the two ends of an open sub-path", () => {
    const anchors = pathAnchors(PATH);
    expect(anchors.map((a) => [a.hint, a.priority, a.positionId])).toEqual([
      ["path_endpoint", 0, "0,0,start"],
      ["path_point", 1, "0,1,start"],
      ["path_endpoint", 0, "0,1,end"],
      ["path_point", 1, "1,0,start"],
    ]);
    expect(anchors[0]!.direction!.x).toBe(-1);
  });

  it.each([
    ["0,1,end", v(0, 0), v(20, 0)],
    ["0,1", v(19, 0), v(20, 0)],
    ["0,1", v(11, 0), v(10, 0)],
    ["1,0,start", undefined, v(0, 5)],
  ])("the path position id %s near %o is %o", (id, previous, position) => {
    expect(resolvePathPositionId(PATH, id, previous)?.position).toEqual(position);
  });

  it("path and polygon position ids of the nearest place", () => {
    expect(nearestPathPositionId(PATH, v(9, 1))).toBe("0,0,end");
    expect(nearestPolygonPositionId([v(0, 0), v(4, 0), v(4, 4)], v(5, 5))).toBe("P2");
    expect(resolvePathPositionId(PATH, "7,0,start", undefined)).toBeUndefined();
  });

  it("a connector line marks its two ends as the links a and b", () => {
    const anchors = connectorLineAnchors([v(0, 0), v(1, 1), v(2, 0)]);
    expect(anchors.map((a) => [a.hint, a.priority, a.linkId, a.sourceMarker])).toEqual([
      ["connector_start", 1, "a", "source"],
      ["path_point", 1.5, undefined, "off"],
      ["connector_end", 1, "b", "source"],
    ]);
  });

  it("a box offers corners, edge midpoints and its centre, and resolves their ids", () => {
    const anchors = boxAnchors(4, 2);
    expect(anchors.map((a) => a.positionId)).toEqual([
      "bb-corner-0", "bb-corner-1", "bb-corner-2", "bb-corner-3", "bb-mid-0", "bb-mid-1", "bb-mid-2", "bb-mid-3", "bb-center",
    ]);
    expect(anchors.every((a) => a.priority === 0)).toBe(true);
    expect(resolveBoxPositionId("bb-mid-3", 4, 2)?.position).toEqual(v(0, 1));
    expect(resolveBoxPositionId("bb-corner-4", 4, 2)).toBeUndefined();
  });

  it("a polygon offers its points and resolves edge fractions, clamped", () => {
    const points = [v(0, 0), v(4, 0), v(4, 4)];
    const anchors = polygonAnchors(points);
    expect(anchors.map((a) => [a.positionId, a.direction === undefined])).toEqual([
      ["P0", false],
      ["P1", true],
      ["P2", false],
    ]);
    expect(resolvePolygonPositionId(points, "E0,1,0.25")?.position).toEqual(v(1, 0));
    expect(resolvePolygonPositionId(points, "E1,2,7")).toMatchObject({ position: v(4, 4), hint: "polygon_edge" });
    expect(resolvePolygonPositionId(points, "P9")).toBeUndefined();
  });
});
