import { describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import type { RefExt } from "../../track/placed/ref_ext";
import { deadEnd, turnout } from "../../sim/testing/track_fixtures";
import type { TrackPlan } from "../../track/testing/shipped_library";
import { LINES } from "../../render/scene/render_mesh";
import { POLE, POLE_BEHAVIOUR, poleWires } from "./pole";
import { setAnchor } from "./track_anchoring";
import { TracksideObject } from "./trackside_object";
import { drawWires, messengerPieces, WireDrawingCache, wirePoints } from "./wire_drawing";
import { wireNetwork, WireNetworkCache } from "./wire_network";

const SCALE = 87;
/** The fixture's straights, plan millimetres. */
const STRAIGHT_LENGTH = 230;
let nextId = 700;

function pole(plan: TrackPlan, piece: RefExt, s: number, from = "c0", to = "c1"): TracksideObject {
  const element = new TracksideObject(POLE, POLE_BEHAVIOUR);
  element.id = String(nextId++);
  element.context = createElementContext({ scale: SCALE, findElement: (id) => plan.find(id) });
  element.parameters.set("anchorSide", "i", 1);
  setAnchor(element, piece.id, { from, to, distance: s, centre: false });
  element.follow(plan.find);
  return element;
}

const wired = (element: unknown) => element instanceof TracksideObject && poleWires(element.view()).system !== "none";

/** A pole at a plan distance along a run of straights from its start. */
function poleAlong(plan: TrackPlan, pieces: readonly RefExt[], distance: number): TracksideObject {
  const index = Math.floor(distance / STRAIGHT_LENGTH);
  return pole(plan, pieces[index]!, distance - index * STRAIGHT_LENGTH);
}

describe("the overhead wire network", () => {
  it.each([
    ["a 100 m gap stays unlinked", 100000, 0],
    ["a 70 m gap links", 70000, 1],
    ["an 80 m gap, the limit, links", 79999, 1],
  ])("across pieces at 1:87: %s", async (_name, gap, spans) => {
    const { plan, pieces } = await deadEnd(8);
    const poles = [poleAlong(plan, pieces, 50), poleAlong(plan, pieces, 50 + gap / SCALE)];
    const network = wireNetwork(poles, plan.find, SCALE, wired);
    expect(network.spans).toHaveLength(spans);
  });

  it("three poles in a row get parities 0, 1, 0, each span recorded once, so the contact wire zigzags", async () => {
    const { plan, pieces } = await deadEnd(3);
    const poles = [pole(plan, pieces[0]!, 50), pole(plan, pieces[1]!, 50), pole(plan, pieces[2]!, 180, "c1", "c0")];
    const network = wireNetwork(poles, plan.find, SCALE, wired);
    expect(network.spans.map(([a, b]) => [a.id, b.id])).toEqual([[poles[0]!.id, poles[1]!.id], [poles[1]!.id, poles[2]!.id]]);
    expect(poles.map((p) => network.parity.get(p.id))).toEqual([0, 1, 0]);
    // The wire point hangs anchorDistance ± stagger from the pole, towards the track.
    const reach = poles.map((p) => {
      const point = wirePoints(p, network)!.contact.sub(p.pose.position);
      return Math.round(Math.hypot(point.x, point.y) * SCALE);
    });
    expect(reach).toEqual([2300, 1700, 2300]);
    // A pole raised by its vertical offset carries its wires up with its boom.
    const before = wirePoints(poles[1]!, network)!.contact.z;
    poles[1]!.parameters.set("verticalOffset", "f", 870);
    expect((wirePoints(poles[1]!, network)!.contact.z - before) * SCALE).toBeCloseTo(870, 6);
  });

  it("keeps each pole's place between rebuilds and works a moved pole's place out again; a track change drops what was kept", async () => {
    const { plan, pieces } = await deadEnd(6);
    const poles = [pole(plan, pieces[0]!, 50), pole(plan, pieces[1]!, 50), pole(plan, pieces[3]!, 50)];
    const cache = new WireNetworkCache();
    const spans = (network: ReturnType<typeof wireNetwork>) => network.spans.map(([a, b]) => [a.id, b.id]);
    expect(spans(wireNetwork(poles, plan.find, SCALE, wired, cache))).toEqual([[poles[0]!.id, poles[1]!.id], [poles[1]!.id, poles[2]!.id]]);
    // The third pole moves 5 m (prototype) further: still linked, as a fresh network says too.
    setAnchor(poles[2]!, pieces[3]!.id, { from: "c0", to: "c1", distance: 50 + 5000 / SCALE, centre: false });
    expect(spans(wireNetwork(poles, plan.find, SCALE, wired, cache))).toEqual(spans(wireNetwork(poles, plan.find, SCALE, wired)));
    // Now 93 m (prototype) beyond the second: the kept place follows the anchor, the span goes.
    setAnchor(poles[2]!, pieces[5]!.id, { from: "c0", to: "c1", distance: 200, centre: false });
    expect(spans(wireNetwork(poles, plan.find, SCALE, wired, cache))).toEqual([[poles[0]!.id, poles[1]!.id]]);
    // Close behind the second again, but its piece unjoined: after the track change the search no longer crosses over.
    setAnchor(poles[2]!, pieces[2]!.id, { from: "c0", to: "c1", distance: 10, centre: false });
    expect(spans(wireNetwork(poles, plan.find, SCALE, wired, cache))).toHaveLength(2);
    pieces[1]!.connections.delete("c1");
    pieces[2]!.connections.delete("c0");
    cache.trackChanged();
    expect(spans(wireNetwork(poles, plan.find, SCALE, wired, cache))).toEqual([[poles[0]!.id, poles[1]!.id]]);
  });

  it("kept links and drawings after each edit of the poles or the track equal a network and drawing made from nothing", async () => {
    const { plan, pieces } = await deadEnd(8);
    let find = plan.find;
    const poles = [0, 1, 2, 4, 5, 7].map((i) => pole(plan, pieces[i]!, 60));
    const cache = new WireNetworkCache();
    const drawing = new WireDrawingCache();
    const joint = (a: number, b: number, joined: boolean) => {
      if (joined) {
        pieces[a]!.connections.set("c1", pieces[b]!.id);
        pieces[b]!.connections.set("c0", pieces[a]!.id);
      } else {
        pieces[a]!.connections.delete("c1");
        pieces[b]!.connections.delete("c0");
      }
    };
    /** Track edits name the pieces they touched, as a change record does. */
    const trackEdit = (ids: number[], edit: () => void) => () => {
      edit();
      cache.trackChanged(new Set(ids.map((i) => pieces[i]!.id)), find);
    };
    const undoLike = (change: (copies: TracksideObject[]) => void) => () => {
      const copies = poles.map((p) => p.clone() as TracksideObject);
      change(copies);
      poles.splice(0, poles.length, ...copies);
      cache.trackChanged();
    };
    const edits: [string, () => void][] = [
      ["a pole moves along its piece", () => setAnchor(poles[1]!, pieces[1]!.id, { from: "c0", to: "c1", distance: 200, centre: false })],
      ["a pole moves onto an empty piece", () => setAnchor(poles[3]!, pieces[3]!.id, { from: "c0", to: "c1", distance: 20, centre: false })],
      ["a pole loses its wires", () => poles[4]!.parameters.set("wireSystem", "s", "none")],
      ["a pole is added", () => poles.push(pole(plan, pieces[6]!, 100))],
      ["a pole is removed", () => poles.splice(0, 1)],
      ["a pole is raised", () => poles[2]!.parameters.set("verticalOffset", "f", 500)],
      ["two pieces are unjoined", trackEdit([3, 4], () => joint(3, 4, false))],
      ["they are joined again", trackEdit([3, 4], () => joint(3, 4, true))],
      // The other side of the joint still names it: its way back is found from the ways that led onto the named piece.
      ["a piece drops its joint and only it is named", trackEdit([5], () => pieces[5]!.connections.delete("c1"))],
      ["the joint is whole again", trackEdit([5], () => pieces[5]!.connections.set("c1", pieces[6]!.id))],
      ["a piece with poles is unjoined at both ends", trackEdit([1], () => (joint(0, 1, false), joint(1, 2, false)))],
      // A change that names nothing has every kept way read against its joint again.
      ["two pieces are unjoined and nothing is named", () => (joint(4, 5, false), cache.trackChanged())],
      ["they are joined again and nothing is named", () => (joint(4, 5, true), cache.trackChanged())],
      ["a piece becomes a longer track and nothing is named", () => ((pieces[3]!.railName = "QH 2901 Flexible track 690 mm"), cache.trackChanged())],
      [
        "a piece is joined past its neighbour to the next one and nothing is named",
        () => {
          joint(5, 6, false);
          joint(6, 7, false);
          pieces[5]!.connections.set("c1", pieces[7]!.id);
          pieces[7]!.connections.set("c0", pieces[5]!.id);
          cache.trackChanged();
        },
      ],
      // An undo puts a copy of every element in its place and names nothing.
      ["every pole is replaced by a copy", undoLike(() => undefined)],
      ["a copy comes with a higher contact wire", undoLike((copies) => copies[1]!.parameters.set("wireHeight", "f", 6000))],
      ["a copy comes with a wider stagger", undoLike((copies) => copies[2]!.parameters.set("stagger", "f", 500))],
      ["a copy comes moved along its piece", undoLike((copies) => setAnchor(copies[3]!, pieces[5]!.id, { from: "c0", to: "c1", distance: 150, centre: false }))],
      // Last: the edits above change the pieces themselves.
      [
        "every piece and pole is replaced by a copy",
        undoLike(() => {
          const copies = new Map(pieces.map((piece) => [piece.id, piece.clone()]));
          find = (id) => copies.get(id);
        }),
      ],
    ];
    const shape = (network: ReturnType<typeof wireNetwork>, positions: Float32Array, count: number) => ({
      spans: network.spans.map(([a, b]) => [a.id, b.id]),
      parity: [...network.parity],
      points: [...positions.subarray(0, count * 3)],
    });
    wireNetwork(poles, find, SCALE, wired, cache);
    for (const [what, edit] of edits) {
      edit();
      for (const p of poles) p.follow(find);
      const kept = wireNetwork(poles, find, SCALE, wired, cache);
      const keptMesh = drawWires(kept, SCALE, drawing);
      const fresh = wireNetwork(poles, find, SCALE, wired);
      const freshMesh = drawWires(fresh, SCALE);
      expect(shape(kept, keptMesh.positions, keptMesh.vertexCount), what).toEqual(shape(fresh, freshMesh.positions, freshMesh.vertexCount));
      // Kept links name the poles as they are now (a copy where one came in the pole's place).
      expect(kept.spans.flat().every((element) => poles.includes(element as TracksideObject)), what).toBe(true);
    }
    // A copy with the same wires in the same place hangs them at the points kept for the pole it replaced.
    const network = wireNetwork(poles, find, SCALE, wired, cache);
    const before = drawing.pointsOf(poles[0]!, network);
    const copy = poles[0]!.clone() as TracksideObject;
    copy.follow(find);
    expect(drawing.pointsOf(copy, network)).toBe(before);
  });

  it("a search passes through a switch into both branches; a pole without a wire system takes no part", async () => {
    const { plan, lead, branches } = await turnout();
    const root = pole(plan, lead, 200);
    const left = pole(plan, branches.get("c1")!, 30);
    const right = pole(plan, branches.get("c2")!, 30);
    const network = wireNetwork([root, left, right], plan.find, SCALE, wired);
    expect(network.spans.map(([a, b]) => [a.id, b.id])).toEqual([[root.id, left.id], [root.id, right.id]]);
    expect([root, left, right].map((p) => network.parity.get(p.id))).toEqual([0, 1, 1]);
    left.parameters.set("wireSystem", "s", "none");
    expect(wireNetwork([root, left, right], plan.find, SCALE, wired).spans).toHaveLength(1);
  });

  it("draws the contact wire, a sagging messenger in p pieces and a dropper from each inner point; tramway draws the contact wire only", async () => {
    const { plan, pieces } = await deadEnd(3);
    const poles = [pole(plan, pieces[0]!, 20), pole(plan, pieces[1]!, 200)];
    const network = wireNetwork(poles, plan.find, SCALE, wired);
    const distance = wirePoints(poles[0]!, network)!.contact.distance(wirePoints(poles[1]!, network)!.contact);
    const p = messengerPieces(distance, SCALE);
    expect(p).toBe(Math.round((distance * SCALE) / 9000));
    const mesh = drawWires(network, SCALE);
    expect(mesh.primitive).toBe(LINES);
    expect(mesh.indexCount / 2).toBe(1 + p + (p - 1));
    poles[0]!.parameters.set("wireSystem", "s", "tramway");
    expect(drawWires(network, SCALE).indexCount / 2).toBe(1);
    expect([messengerPieces(1, SCALE), messengerPieces(1e6, SCALE)]).toEqual([2, 16]);
  });
});
