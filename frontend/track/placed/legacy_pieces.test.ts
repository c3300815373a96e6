import { describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { shippedRegistry } from "../testing/shipped_library";
import { legacyTrackFactory, placedPiece } from "./legacy_pieces";

const piece = {
  id: "12",
  library: "Quillmore H0",
  rail: "QH 2230 Straight 230 mm",
  layer: "3",
  color: { r: 0, g: 1, b: 0, a: 1 },
  pose: new Pose(new Vec3(10, -20, 0), new Vec3(0, -1, 0)),
  connections: new Map([["c1", "13"]]),
};

describe("placed pieces of older plans", () => {
  it("name their library and rail and keep id, layer, colour, pose and joins", () => {
    const placed = placedPiece(piece);
    expect([placed.type, placed.id, placed.moduleName, placed.railName, placed.layer]).toEqual(["RefExt", "12", piece.library, piece.rail, "3"]);
    expect(placed.lineColor).toEqual(piece.color);
    expect(placed.pose.position.equals(new Vec3(10, -20, 0))).toBe(true);
    expect([...placed.connections]).toEqual([["c1", "13"]]);
    expect(placed.modifiedRail).toBeUndefined();
  });

  it("give a flexible piece its own Bezier rail with c0, c1 and route p0", () => {
    const points = [new Vec3(0, 0, 0), new Vec3(50, 0, 0), new Vec3(100, 20, 0), new Vec3(150, 20, 0)];
    const placed = placedPiece({ ...piece, flexible: { points, startDirection: new Vec3(-1, 0, 0), endDirection: new Vec3(1, 0, 0) } });
    const rail = placed.modifiedRail!;
    expect(rail.paths.map((path) => [path.id, path.from, path.to, path.children?.[0]?.type])).toEqual([["p0", "c0", "c1", "BezSeg"]]);
    expect(rail.connectors.get("c1")!.pose.position.equals(new Vec3(150, 20, 0))).toBe(true);
    expect(rail.connectors.get("c0")!.pose.direction.equals(new Vec3(-1, 0, 0))).toBe(true);
  });

  it("answer the connectors of a loaded rail and none for an unknown one", async () => {
    const tracks = legacyTrackFactory(await shippedRegistry());
    await tracks.loadLibraries([piece.library, "No Such Library"]);
    expect([...(tracks.railConnectors(piece.library, piece.rail)?.keys() ?? [])].sort()).toEqual(["c0", "c1"]);
    expect(tracks.railConnectors(piece.library, "no such rail")).toBeUndefined();
  });
});
