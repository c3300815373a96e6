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

/** A marker: the piece's index, its address and its section (none: not applied yet). */
type MarkerAt = [piece: number, address: string, section: "none" | "large" | "small"];

interface ExitCase {
  name: string;
  markers: MarkerAt[];
  /** The straights laid in a row. */
  straights?: number;
  /** The position asked from: piece index and distance from its c0. */
  from: [piece: number, s: number];
  /** The exit expected: piece index, distance from its c0, distance along the track and the tunnel's size. */
  exit?: { piece: number; s: number; distance: number; size: number };
}

const SMALL = { innerWidth: 3000, wallThickness: 300, height: 4000 };
const SECTIONS = { none: {}, large: SECTION, small: SMALL };

describe("tunnel lookups", () => {
  const cases: ExitCase[] = [
    // The size comes from the first marker with a positive one.
    { name: "within one route, sized by its second marker when the first has no section", markers: [[0, "c0,c1,50", "none"], [0, "c1,c0,50", "small"]], from: [0, 60], exit: { piece: 0, s: 180, distance: 120, size: 4300 / 87 } },
    { name: "within one route, sized by its first marker", markers: [[0, "c0,c1,50", "large"], [0, "c1,c0,50", "small"]], from: [0, 100], exit: { piece: 0, s: 180, distance: 80, size: SIZE } },
    // Two tunnels 0.3 before and 0.4 after a joint: one run over two routes, to the second one's end, sized there.
    { name: "over a gap of 0.7 at a joint", markers: [[0, "c0,c1,50", "large"], [0, "c1,c0,0.3", "large"], [1, "c0,c1,0.4", "small"], [2, "c1,c0,130", "small"]], from: [0, 60], exit: { piece: 2, s: 100, distance: 2 * LENGTH + 100 - 60, size: 4300 / 87 } },
    // 0.7 before and 0.6 after the joint: apart, the first ends before the joint.
    { name: "not over a gap of 1.3", markers: [[0, "c0,c1,50", "large"], [0, "c1,c0,0.7", "large"], [1, "c0,c1,0.6", "small"], [2, "c1,c0,130", "small"]], from: [0, 60], exit: { piece: 0, s: LENGTH - 0.7, distance: LENGTH - 0.7 - 60, size: SIZE } },
    // Its end marker at the joint leaves nothing on the next route: the tunnel ends at the joint.
    { name: "ending at a joint", markers: [[0, "c0,c1,50", "large"], [0, "c1,c0,0", "large"]], from: [0, 60], exit: { piece: 0, s: LENGTH, distance: LENGTH - 60, size: SIZE } },
    // Before the tunnel, on its route or the one before: nothing at the start, no exit.
    { name: "before it on its route", markers: [[1, "c0,c1,50", "large"], [1, "c1,c0,50", "large"]], from: [1, 20] },
    { name: "before it on an earlier route", markers: [[1, "c0,c1,0", "large"], [1, "c1,c0,50", "large"]], from: [0, 200] },
    // No marker with a positive size: no tunnel at all.
    { name: "without a section", markers: [[0, "c0,c1,50", "none"], [0, "c1,c0,50", "none"]], from: [0, 100] },
    // Running on beyond the reach of 5000.
    { name: "longer than the reach", markers: [[0, "c0,c1,10", "large"]], straights: 24, from: [0, 20] },
  ];

  it.each(cases)("finds the exit of a tunnel $name", async ({ markers, straights, from, exit }) => {
    const { plan, pieces } = await deadEnd(straights ?? 4);
    const side = sideOf(
      plan.find,
      markers.map(([piece, address, section]) => tunnelMarker(pieces[piece]!.id, address, SECTIONS[section])),
    );
    const found = side.tunnelExitAhead(pathOn(pieces[from[0]], "c0", "c1")!, from[1]);
    if (exit === undefined) {
      expect(found).toBeUndefined();
      return;
    }
    expect(found?.distance).toBeCloseTo(exit.distance, 6);
    expect(found?.size).toBeCloseTo(exit.size, 9);
    const at = poseOnHandle(pathOn(pieces[exit.piece], "c0", "c1")!, exit.s).position;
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
