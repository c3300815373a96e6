import { describe, expect, it } from "vitest";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { PlanElement } from "../../document/elements/plan_element";
import { FollowCamera } from "../../editor/views/follow_camera";
import { poseOnHandle } from "../../track/placed/route_handle";
import { deadEnd, place, trainOf } from "../testing/track_fixtures";
import { pathOn, reversedPath } from "./track_paths";
import { TrackSide } from "./track_side";

/** The straights of the fixture are this long. */
const LENGTH = 230;
const SECTION = { innerWidth: 4500, wallThickness: 500, height: 6000 };
/** max(4500 + 2 × 500, 6000 + 500) at 1:87. */
const SIZE = 6500 / 87;

let nextId = 500;
function tunnelMarker(pieceId: string, address: string, section: Partial<typeof SECTION> = SECTION): TrackAnnotation {
  const annotation = new TrackAnnotation();
  annotation.id = String(nextId++);
  annotation.kind = "tunnel";
  annotation.ensureDefaults();
  for (const [name, value] of Object.entries(section)) annotation.parameters.set(name, "f", value);
  annotation.setAnchor(pieceId, address);
  return annotation;
}

/** The track-side lookups over a fixture and its tunnel markers, at the plan scale `scale()`. */
function sideOf(base: (id: string) => PlanElement | undefined, markers: TrackAnnotation[], scale = () => 87): TrackSide {
  const find = (id: string) => markers.find((m) => m.id === id) ?? base(id);
  return new TrackSide(() => markers, find, undefined, scale);
}

describe("tunnel lookups", () => {
  it.each([
    // A tunnel on one route, its size from the second marker (the first has no section yet).
    { name: "within one route", bands: [["0", "c0,c1,50", "none"], ["0", "c1,c0,50", "section"]], from: ["0", 60], exit: ["0", 180], distance: 120, size: SIZE },
    { name: "from inside it", bands: [["0", "c0,c1,50", "section"], ["0", "c1,c0,50", "section"]], from: ["0", 100], exit: ["0", 180], distance: 80, size: SIZE },
    // Two tunnels 0.3 before and 0.4 after a joint: one run over two routes, to the second one's end.
    { name: "over a gap of 0.7 at a joint", bands: [["0", "c0,c1,50", "section"], ["0", "c1,c0,0.3", "section"], ["1", "c0,c1,0.4", "section"], ["2", "c1,c0,130", "section"]], from: ["0", 60], exit: ["2", 100], distance: 2 * LENGTH + 100 - 60, size: SIZE },
    // 0.7 before and 0.6 after the joint: apart, the first ends before the joint.
    { name: "not over a gap of 1.3", bands: [["0", "c0,c1,50", "section"], ["0", "c1,c0,0.7", "section"], ["1", "c0,c1,0.6", "section"], ["2", "c1,c0,130", "section"]], from: ["0", 60], exit: ["0", LENGTH - 0.7], distance: LENGTH - 0.7 - 60, size: SIZE },
    // Its end marker at the joint leaves nothing on the next route: the tunnel ends at the joint.
    { name: "ending at a joint", bands: [["0", "c0,c1,50", "section"], ["0", "c1,c0,0", "section"]], from: ["0", 60], exit: ["0", LENGTH], distance: LENGTH - 60, size: SIZE },
    // Before the tunnel, on its route or the one before: nothing at the start, no exit.
    { name: "before it on its route", bands: [["1", "c0,c1,50", "section"], ["1", "c1,c0,50", "section"]], from: ["1", 20], exit: undefined },
    { name: "before it on an earlier route", bands: [["1", "c0,c1,0", "section"], ["1", "c1,c0,50", "section"]], from: ["0", 200], exit: undefined },
    // No marker with a positive size: no tunnel at all.
    { name: "without a section", bands: [["0", "c0,c1,50", "none"], ["0", "c1,c0,50", "none"]], from: ["0", 100], exit: undefined },
    // Running on into a route beyond the reach of 5000.
    { name: "longer than the reach", bands: [["0", "c0,c1,10", "section"]], from: ["0", 20], exit: undefined },
  ] as const)("finds the exit of a tunnel $name", async ({ bands, from, exit, ...expected }) => {
    const { plan, pieces } = await deadEnd(exit === undefined && bands.length === 1 ? 24 : 4);
    const markers = bands.map(([piece, at, section]) => tunnelMarker(pieces[Number(piece)]!.id, at, section === "none" ? {} : SECTION));
    const side = sideOf(plan.find, markers);
    const found = side.tunnelExitAhead(pathOn(pieces[Number(from[0])], "c0", "c1")!, from[1]);
    if (exit === undefined) {
      expect(found).toBeUndefined();
      return;
    }
    expect(found?.distance).toBeCloseTo((expected as { distance: number }).distance, 6);
    expect(found?.size).toBeCloseTo((expected as { size: number }).size, 9);
    const at = poseOnHandle(pathOn(pieces[Number(exit[0])], "c0", "c1")!, exit[1]).position;
    expect(found!.pose.position.distance(at)).toBeLessThan(1e-6);
    // Facing the way of travel: along c0 → c1.
    expect(found!.pose.direction.dot(pieces[1]!.connectorPose("c1")!.position.sub(pieces[0]!.connectorPose("c0")!.position).normalize())).toBeCloseTo(1, 6);
  });

  it("knows the tunnel here either way round, and its exit the other way is the tunnel's other end", async () => {
    const { plan, pieces } = await deadEnd(3);
    const markers = [tunnelMarker(pieces[0]!.id, "c0,c1,50"), tunnelMarker(pieces[1]!.id, "c1,c0,30")];
    const side = sideOf(plan.find, markers);
    const path = pathOn(pieces[0], "c0", "c1")!;
    expect([40, 60, 229].map((s) => side.tunnelHere(path, s))).toEqual([false, true, true]);
    expect(side.tunnelHere(reversedPath(path), LENGTH - 60)).toBe(true);
    expect(side.tunnelHere(pathOn(pieces[1], "c0", "c1")!, 210)).toBe(false);
    expect(side.tunnelExitAhead(reversedPath(path), LENGTH - 100)?.distance).toBeCloseTo(50, 6);
  });

  it("builds the tunnel table on first use per plan scale and again only after a change of the plan", async () => {
    const { plan, pieces } = await deadEnd(3);
    const first = tunnelMarker(pieces[0]!.id, "c0,c1,50");
    const markers = [first, tunnelMarker(pieces[0]!.id, "c1,c0,50")];
    let scale = 87;
    const side = sideOf(plan.find, markers, () => scale);
    const path = pathOn(pieces[0], "c0", "c1")!;
    const size = () => side.tunnelExitAhead(path, 100)?.size;
    expect(size()).toBeCloseTo(SIZE, 9);
    scale = 160;
    expect(size()).toBeCloseTo(6500 / 160, 9);
    first.parameters.set("height", "f", 9000);
    expect(size()).toBeCloseTo(6500 / 160, 9);
    side.drop(false);
    expect(size()).toBeCloseTo(9500 / 160, 9);
    // A marker moved to another piece: its tunnel is found there after the change, not before.
    const moved = pathOn(pieces[2], "c0", "c1")!;
    first.setAnchor(pieces[2]!.id, "c0,c1,50");
    expect(side.tunnelHere(moved, 100)).toBe(false);
    side.drop(false);
    expect(side.tunnelHere(moved, 100)).toBe(true);
  });
});

describe("a train's tunnel for the follow camera", () => {
  it("has none outside, the exit ahead once its head is in, whole inside once its tail is; the follow camera watches it go in and flies to the exit", async () => {
    const { plan, pieces } = await deadEnd(12);
    const markers = [tunnelMarker(pieces[3]!.id, "c0,c1,0"), tunnelMarker(pieces[10]!.id, "c1,c0,0")];
    const train = trainOf(plan, ["quarn.freightWagon", "quarn.freightWagon"]);
    train.trackSide = sideOf(plan.find, markers);
    train.rerail(place(pieces[2]!, 200));
    train.speed = 0.5;
    const camera = new FollowCamera({ planScale: 87 });
    const infos: string[] = [];
    const states: string[] = [];
    const tunnelStart = pieces[3]!.connectorPose("c0")!.position;
    const exit = pieces[10]!.connectorPose("c1")!.position;
    const inward = exit.sub(tunnelStart).normalize();
    for (let frame = 0; frame < 400 && train.followers[0]!.position.path?.elementId !== pieces[10]!.id; frame++) {
      train.step(16);
      camera.update(train, 16, 1.5);
      const info = train.tunnel();
      const text = info === undefined ? "none" : info.wholeInside ? "inside" : "entering";
      if (infos.at(-1) !== text) {
        infos.push(text);
        // The rear end is past the mouth when the train counts as whole inside, not before.
        const rear = train.vehicles.at(-1)!.endPoint("rear");
        if (text !== "none") expect(rear.sub(tunnelStart).dot(inward) > 0).toBe(text === "inside");
      }
      if (states.at(-1) !== camera.tunnel.state) states.push(camera.tunnel.state);
      if (info !== undefined) {
        expect(info.exit.position.distance(exit)).toBeLessThan(1e-6);
        expect(info.exit.direction.dot(inward)).toBeCloseTo(1, 6);
        expect(info.size).toBeCloseTo(SIZE, 9);
      }
    }
    expect(infos).toEqual(["none", "entering", "inside"]);
    expect(states.slice(0, 3)).toEqual(["follow", "watch-in", "crossing"]);
  });
});
