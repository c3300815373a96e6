import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { ConditionState } from "../../document/links/conditions";
import { linearDeterminant, poseMatrix } from "../../document/elements/pose_matrix";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { LinkAnchor } from "../../document/links/link_types";
import { parseTrackAddress } from "../../track/placed/track_address";
import { deadEnd } from "../../sim/testing/track_fixtures";
import { TrackSide } from "../../sim/track/track_side";
import { pathOn } from "../../sim/track/track_paths";
import type { TrackPlan } from "../../track/testing/shipped_library";
import { BARRIER, BARRIER_BEHAVIOUR, swungBoom } from "./barrier";
import { POLE, POLE_BEHAVIOUR } from "./pole";
import { GREEN, RED, SIGNAL, SIGNAL_BEHAVIOUR } from "./signal";
import { anchorOf, bedHeight } from "./track_anchoring";
import { poleAnchorDisc, TracksideKind } from "./trackside_kind";
import { TracksideObject } from "./trackside_object";

const SCALE = 87;
let nextId = 900;

function element(plan: TrackPlan | undefined, kind: "signal" | "barrier" | "pole"): TracksideObject {
  const [type, behaviour] = kind === "signal" ? [SIGNAL, SIGNAL_BEHAVIOUR] : kind === "barrier" ? [BARRIER, BARRIER_BEHAVIOUR] : [POLE, POLE_BEHAVIOUR];
  const object = new TracksideObject(type, behaviour);
  object.id = String(nextId++);
  object.context = createElementContext({ scale: SCALE, findElement: (id) => plan?.find(id) });
  return object;
}

describe("signals", () => {
  it.each([
    ["", false, "clear"],
    ["", true, "clear"],
    ["b1", true, "clear"],
    ["b1", false, "stop"],
    ["!b1", true, "stop"],
    ["b1 &", true, "stop"],
    ["(b1", false, "stop"],
  ])("clearWhen %j with block b1 occupied %s shows %s", (clearWhen, occupied, state) => {
    const conditions = new ConditionState();
    conditions.set("blocks", { b1: occupied });
    const signal = element(undefined, "signal");
    signal.parameters.set("clearWhen", "s", clearWhen);
    signal.tick(16, (c) => conditions.evaluate(c));
    expect(signal.stateText()).toBe(state);
  });

  it("the tick answers true only when the clear flag changed, and the lit lamp and plan symbol follow it", () => {
    const conditions = new ConditionState();
    const signal = element(undefined, "signal");
    signal.parameters.set("clearWhen", "s", "go");
    const holds = (c: string) => conditions.evaluate(c);
    expect(signal.tick(16, holds)).toBe(true);
    expect(signal.tick(16, holds)).toBe(false);
    const colourOfLit = () => {
      const lamp = SIGNAL_BEHAVIOUR.stateParts(signal.view(), signal.state)[0]!;
      const material = lamp.materials.get(lamp.triangleMaterial(0));
      return { colour: material?.color, z: lamp.bounds().center().z, emission: material?.emission };
    };
    const stop = colourOfLit();
    expect(stop.colour).toEqual(RED);
    expect(stop.emission).toBe(1);
    expect(signal.planSymbol()[2]!.color).toEqual(RED);
    conditions.set("switches", { go: true });
    expect(signal.tick(16, holds)).toBe(true);
    const clear = colourOfLit();
    expect(clear.colour).toEqual(GREEN);
    expect(signal.planSymbol()[2]!.color).toEqual(GREEN);
    // Height 4000, head height 1360: the red lamp at 4000 − 0.28 × 1360, the green one at 4000 − 0.72 × 1360.
    expect([stop.z, clear.z]).toEqual([expect.closeTo(4000 - 0.28 * 1360, 6), expect.closeTo(4000 - 0.72 * 1360, 6)]);
    expect(signal.mesh().triangleCount).toBeGreaterThan(signal.ownMesh().triangleCount);
  });

  it("a mirrored signal keeps its look on the other side: sideOffset changes sign, the frame stays proper", () => {
    const signal = element(undefined, "signal");
    signal.setPoseParts(new Pose(new Vec3(10, 5, 0), new Vec3(0, 1, 0)));
    const mirrored = signal.transformedCopy(Mat4.fromRows([[-1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])) as TracksideObject;
    expect(mirrored.view().float("sideOffset")).toBe(-3500);
    expect(linearDeterminant(poseMatrix(mirrored.pose))).toBeCloseTo(1, 9);
    const world = (e: TracksideObject) => e.mesh().transformed(e.worldTransform(true)).bounds();
    const [a, b] = [world(signal), world(mirrored)];
    expect([b.lower.x, b.upper.x, b.lower.y, b.upper.y]).toEqual([expect.closeTo(-a.upper.x, 6), expect.closeTo(-a.lower.x, 6), expect.closeTo(a.lower.y, 6), expect.closeTo(a.upper.y, 6)]);
  });
});

describe("signal placement on the track", () => {
  it.each([
    ["right of c0 → c1", -30],
    ["left of it", 30],
  ])("a signal dragged over a track point with the pointer %s faces as it will when dropped, anchored to nothing yet", async (_name, cursorY) => {
    const { plan, pieces } = await deadEnd(2);
    const piece = pieces[0]!;
    const along = piece.resolveAddress("c0,c1,100")!;
    const left = new Vec3(0, 0, 1).cross(along.direction).normalize();
    const pointer = along.position.add(left.scale(cursorY));
    const dragged = element(plan, "signal");
    const target = new LinkAnchor({ position: along.position, hint: "track_pos", positionId: "c0,c1,100", sourceElement: piece });
    new TracksideKind(undefined, () => false).snappedOnto(dragged, target, pointer);
    expect(anchorOf(dragged)).toBeUndefined();
    const dropped = element(plan, "signal");
    dropped.attach(piece, parseTrackAddress("c0,c1,100")!, pointer);
    expect(poseMatrix(dragged.pose).applyToDirection(new Vec3(1, 0, 0)).dot(poseMatrix(dropped.pose).applyToDirection(new Vec3(1, 0, 0)))).toBeCloseTo(1, 9);
    expect(dragged.pose.position.distance(along.position)).toBeLessThan(1e-6);
  });

  it.each([
    ["a cursor right of c0 → c1 keeps the address", -30, "c0,c1,100.000", 1],
    ["a cursor left of it reverses the address", 30, "c1,c0,130.000", -1],
  ])("%s", async (_name, cursorY, address, facing) => {
    const { plan, pieces } = await deadEnd(2);
    const piece = pieces[0]!;
    const signal = element(plan, "signal");
    const along = piece.resolveAddress("c0,c1,100")!;
    const left = new Vec3(0, 0, 1).cross(along.direction).normalize();
    expect(signal.attach(piece, parseTrackAddress("c0,c1,100")!, along.position.add(left.scale(cursorY)))).toBe(true);
    expect(anchorOf(signal)?.address).toBe(address);
    const frame = poseMatrix(signal.pose);
    const y = frame.applyToDirection(new Vec3(0, 1, 0));
    expect(y.dot(along.direction)).toBeCloseTo(facing, 6);
    expect(signal.pose.position.distance(along.position)).toBeLessThan(1e-6);
    // The head (along +x) lies on the cursor's side.
    const head = frame.applyToDirection(new Vec3(1, 0, 0));
    expect(Math.sign(head.dot(left))).toBe(cursorY > 0 ? 1 : -1);
    expect(signal.view().float("verticalOffset")).toBeCloseTo(-bedHeight(piece) * SCALE, 6);
  });

  it("flip re-anchors with the connectors swapped and s mirrored, turning the element about its up axis", async () => {
    const { plan, pieces } = await deadEnd(2);
    const piece = pieces[1]!;
    const signal = element(plan, "signal");
    const along = piece.resolveAddress("c0,c1,40.1234")!;
    signal.attach(piece, parseTrackAddress("c0,c1,40.1234")!, along.position.sub(new Vec3(0, 0, 1).cross(along.direction).scale(20)));
    const before = poseMatrix(signal.pose).applyToDirection(new Vec3(0, 1, 0));
    expect(signal.flip(plan.find)).toBe(true);
    const length = piece.routeBetween("c0", "c1")!.polyline.length;
    expect(anchorOf(signal)?.address).toBe(`c1,c0,${(length - 40.123).toFixed(3)}`);
    expect(poseMatrix(signal.pose).applyToDirection(new Vec3(0, 1, 0)).dot(before)).toBeCloseTo(-1, 6);
  });

  it("the track's signal index finds the placed signal ahead while it is at stop", async () => {
    const { plan, pieces } = await deadEnd(3);
    const signal = element(plan, "signal");
    const along = pieces[2]!.resolveAddress("c0,c1,100")!;
    signal.attach(pieces[2]!, parseTrackAddress("c0,c1,100")!, along.position.sub(new Vec3(0, 0, 1).cross(along.direction).scale(20)));
    signal.parameters.set("clearWhen", "s", "b1");
    const conditions = new ConditionState();
    const side = new TrackSide(() => [signal], plan.find, (c) => conditions.evaluate(c));
    expect(side.signalAhead(pathOn(pieces[0], "c0", "c1")!, 30)?.distance).toBeCloseTo(2 * 230 + 100 - 30, 6);
    conditions.set("blocks", { b1: true });
    side.drop();
    expect(side.signalAhead(pathOn(pieces[0], "c0", "c1")!, 30)).toBeUndefined();
  });
});

describe("barriers", () => {
  it.each([
    [0.1, 100, 0.5],
    [0.2, 100, 0.5],
    [4, 1000, 0.25],
    [4, -50, 0],
  ])("swingSeconds %s swings a closing boom by dt %s ms to %s", (seconds, dt, position) => {
    expect(swungBoom(0, false, dt, seconds)).toBeCloseTo(position, 12);
  });

  it("a boom moves towards its target and stops there; the state text is down above 0.5", () => {
    const conditions = new ConditionState();
    const barrier = element(undefined, "barrier");
    barrier.parameters.set("openWhen", "s", "!b1");
    barrier.parameters.set("swingSeconds", "f", 0.1);
    const holds = (c: string) => conditions.evaluate(c);
    expect(barrier.tick(100, holds)).toBe(false);
    conditions.set("blocks", { b1: true });
    expect(barrier.tick(100, holds)).toBe(true);
    expect([barrier.stateText(), barrier.stateText(false)]).toEqual(["up", "0.5000"]);
    barrier.tick(60, holds);
    expect([barrier.stateText(), barrier.stateText(false)]).toEqual(["down", "0.8000"]);
    barrier.tick(500, holds);
    expect(barrier.state.boom).toBe(1);
    expect(barrier.tick(100, holds)).toBe(false);
    expect(barrier.planSymbol()[0]!.color.r).toBeGreaterThan(0.8);
  });

  it("a lowered boom lies along −y at the post top", () => {
    const barrier = element(undefined, "barrier");
    const parts = BARRIER_BEHAVIOUR.stateParts(barrier.view(), { clear: true, boom: 1 });
    const box = parts.reduce((b, part) => b.addBox(part.bounds()), parts[0]!.bounds().clone());
    expect([box.lower.y, box.upper.y]).toEqual([expect.closeTo(-5000, 6), expect.closeTo(0, 6)]);
    expect(box.center().z).toBeCloseTo(1200, 6);
    const up = BARRIER_BEHAVIOUR.stateParts(barrier.view(), { clear: true, boom: 0 });
    expect(up[4]!.bounds().upper.z).toBeCloseTo(1200 + 5000, 6);
  });
});

describe("pole anchoring", () => {
  it.each([
    ["anchorSide 1 stands left of a → b", 1, 1],
    ["anchorSide −1 stands right", -1, -1],
    ["anchorSide 0 decides from the cursor and stores it", 0, -1],
  ])("%s, anchorDistance / plan scale from the track point, facing it", async (_name, stored, side) => {
    const { plan, pieces } = await deadEnd(1);
    const pole = element(plan, "pole");
    pole.parameters.set("anchorSide", "i", stored);
    const along = pieces[0]!.resolveAddress("c0,c1,50")!;
    const left = new Vec3(0, 0, 1).cross(along.direction).normalize();
    expect(pole.attach(pieces[0]!, parseTrackAddress("c0,c1,50")!, along.position.sub(left.scale(25)))).toBe(true);
    const offset = pole.pose.position.sub(along.position);
    expect(offset.dot(left)).toBeCloseTo((side * 2000) / SCALE, 6);
    expect(poseMatrix(pole.pose).applyToDirection(new Vec3(1, 0, 0)).dot(left)).toBeCloseTo(-side, 6);
    expect(pole.view().int("anchorSide")).toBe(side);
  });

  it.each([
    [2000, 500],
    [800, 400],
  ])("a selected mast at distance %i marks its anchor with a disc of radius %i", (distance, radius) => {
    const pole = new TracksideObject(POLE, POLE_BEHAVIOUR);
    pole.context = createElementContext({ scale: SCALE });
    pole.parameters.set("anchorDistance", "f", distance);
    const box = poleAnchorDisc(pole).bounds();
    expect(box.center().x).toBeCloseTo(distance / SCALE, 5);
    expect(box.size().y).toBeCloseTo((2 * radius) / SCALE, 5);
  });

  it("a mast dropped right of the track keeps anchorSide −1 and its distance when the track moves, its foot at the bed's base", async () => {
    const { plan, pieces } = await deadEnd(1);
    const pole = element(plan, "pole");
    const piece = pieces[0]!;
    const along = piece.resolveAddress("c0,c1,50")!;
    const left = new Vec3(0, 0, 1).cross(along.direction).normalize();
    expect(pole.attach(piece, parseTrackAddress("c0,c1,50")!, along.position.sub(left.scale(25)))).toBe(true);
    expect(pole.view().float("verticalOffset")).toBeCloseTo(-bedHeight(piece) * SCALE, 9);
    piece.setPoseParts(new Pose(piece.pose.position.add(new Vec3(300, 120, 0)), piece.pose.direction, piece.pose.up));
    expect(pole.followMovedElements(new Set([piece.id]))).toBe(true);
    const moved = piece.resolveAddress("c0,c1,50")!;
    const side = new Vec3(0, 0, 1).cross(moved.direction).normalize();
    expect(pole.view().int("anchorSide")).toBe(-1);
    expect(pole.pose.position.sub(moved.position).dot(side)).toBeCloseTo(-2000 / SCALE, 6);
  });
});

describe("barrier anchoring", () => {
  it.each([
    ["a cursor right of a → b stands it right", -1 as const],
    ["a cursor left stands it left", 1 as const],
  ])("%s of the track, 3000 / plan scale from the centre line on the ground beside the bed, its boom along the track; it keeps its side when the track moves", async (_name, side) => {
    const { plan, pieces } = await deadEnd(1);
    const barrier = element(plan, "barrier");
    const piece = pieces[0]!;
    const along = piece.resolveAddress("c0,c1,50")!;
    const left = new Vec3(0, 0, 1).cross(along.direction).normalize();
    expect(barrier.attach(piece, parseTrackAddress("c0,c1,50")!, along.position.add(left.scale(side * 25)))).toBe(true);
    const offset = barrier.pose.position.sub(along.position);
    expect([offset.dot(left), offset.z]).toEqual([expect.closeTo((side * 3000) / SCALE, 6), expect.closeTo(-bedHeight(piece), 6)]);
    // The lowered boom (along −y) points along the track: a → b on the right, b → a on the left.
    expect(poseMatrix(barrier.pose).applyToDirection(new Vec3(0, -1, 0)).dot(along.direction)).toBeCloseTo(-side, 6);
    expect(anchorOf(barrier)).toEqual({ pieceId: piece.id, address: "c0,c1,50.000" });
    piece.setPoseParts(new Pose(piece.pose.position.add(new Vec3(0, 40, 0)), piece.direction, piece.up));
    expect(barrier.follow((id) => plan.find(id))).toBe(true);
    const moved = piece.resolveAddress("c0,c1,50")!;
    expect(barrier.pose.position.sub(moved.position).dot(left)).toBeCloseTo((side * 3000) / SCALE, 6);
  });
});
