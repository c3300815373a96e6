// The example plan "signals_oval": an oval of the shipped H0 library with a
// passing loop on its south side, block "b1" on the north side guarded by a
// signal that is clear while the block is free ("!b1"), a level-crossing
// barrier that comes down while the block is occupied, a 30 km/h speed limit
// on the south main line, five catenary poles along it, and two trains: the
// slow "Goods" inside b1 and the faster "Local" on the east curves behind it.
// Local waits at the signal until Goods has left b1, then catches it up
// slowly and couples. Written by the plan writer; the test of the example
// compares the shipped file with what this writes.
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import { PlanElement } from "../../document/elements/plan_element";
import { PlanDocument, encodePlanDocument } from "../../document/plan/plan_document";
import { PlanModel } from "../../document/plan/plan_model";
import { addTrain } from "../../document/plan/trains_container";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { registerParametricTypes } from "../../objects/types/register_types";
import { setAnchor, bedHeight } from "../../objects/trackside/track_anchoring";
import type { TracksideObject } from "../../objects/trackside/trackside_object";
import { TrackAnnotation } from "../../track/drawing/track_annotation";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { joinFreeEnds } from "../../track/placed/joining";
import type { RefExt } from "../../track/placed/ref_ext";
import { registerTrackElementTypes } from "../../track/register";
import { TrackPlan } from "../../track/testing/shipped_library";

const H0 = "Quillmore H0";
const STRAIGHT = "QH 2230 Straight 230 mm";
const TURNOUT_LEFT = "QH 2401 Turnout left 15°";
const TURNOUT_RIGHT = "QH 2402 Turnout right 15°";

function railNamed(modules: ModuleRegistry, prefix: string): string {
  const name = [...(modules.record(H0)?.rails.keys() ?? [])].find((rail) => rail.startsWith(prefix));
  if (name === undefined) throw new Error(`no rail ${prefix} in ${H0}`);
  return name;
}

/** The track: south side A, three straights, B; the east curves; five straights north; the west curves; the loop from A's branch to B's. */
function layTrack(modules: ModuleRegistry): TrackPlan {
  const curve = railNamed(modules, "QH 2301");
  const loopCurve = railNamed(modules, "QH 2322");
  const plan = new TrackPlan(modules);
  const a = plan.place(H0, TURNOUT_LEFT);
  let last: RefExt = a;
  for (let i = 0; i < 3; i++) last = plan.attach(H0, STRAIGHT, last, "c1");
  const b = plan.attach(H0, TURNOUT_RIGHT, last, "c1", "c1");
  last = b;
  let end = "c0";
  for (const rail of [...Array<string>(6).fill(curve), ...Array<string>(5).fill(STRAIGHT), ...Array<string>(6).fill(curve)]) {
    last = plan.attach(H0, rail, last, end);
    end = "c1";
  }
  let loop = plan.attach(H0, loopCurve, a, "c2", "c1");
  for (let i = 0; i < 2; i++) loop = plan.attach(H0, STRAIGHT, loop, i === 0 ? "c0" : "c1");
  plan.attach(H0, loopCurve, loop, "c1", "c1");
  joinFreeEnds(plan.pieces, plan.pieces, { amongThemselves: true });
  return plan;
}

function marker(id: string, kind: string, region: string, piece: RefExt, address: string): TrackAnnotation {
  const annotation = new TrackAnnotation();
  annotation.id = id;
  annotation.kind = kind;
  annotation.ensureDefaults();
  annotation.parameters.set("regionId", "s", region);
  annotation.setAnchor(piece.id, address);
  return annotation;
}

function train(name: string, piece: RefExt, into: number, speed: number, keys: [string, string][]): PlanElement {
  const element = new PlanElement();
  element.type = "Train";
  const attributes: [string, string][] = [
    ["instance", piece.id],
    ["from", "c0"],
    ["to", "c1"],
    ["into", String(into)],
    ["speed", String(speed)],
    ["direction", "1"],
    ["trainName", name],
    ["headlight", "1"],
  ];
  for (const [attribute, value] of attributes) element.setAttribute(attribute, value);
  element.children = keys.map(([key, bodyRef]) => {
    const wagon = new PlanElement();
    wagon.type = "Wagon";
    wagon.setAttribute("key", key);
    wagon.setAttribute("bodyRef", bodyRef);
    wagon.parent = element;
    return wagon;
  });
  return element;
}

/** The example plan as a model over the given libraries (H0 loaded). */
export function signalsOvalModel(modules: ModuleRegistry): PlanModel {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  registerTrackElementTypes(registry);
  registerParametricTypes(registry);
  const track = layTrack(modules);
  const piece = (n: number) => track.pieces[n - 1]!;
  const model = new PlanModel({ data: new Map([["modules", modules]]) });
  model.add(track.pieces);
  model.properties().set("scale", "f", 87);
  const find = (id: string) => model.find(id);

  // b1: from 5 into the second north straight to 5 before the end of the third.
  const markers = [
    marker("900", "block", "b1", piece(13), "c0,c1,5"),
    marker("901", "block", "b1", piece(14), "c1,c0,5"),
    marker("902", "speedLimit", "", piece(2), "c0,c1,5"),
    marker("903", "speedLimit", "", piece(4), "c1,c0,5"),
  ];
  for (const limit of markers.slice(2)) limit.parameters.set("speedKmh", "f", 30);

  const signal = registry.create("ParamSignal", undefined) as TracksideObject;
  signal.id = "910";
  signal.parameters.set("clearWhen", "s", "!b1");
  signal.parameters.set("verticalOffset", "f", -bedHeight(piece(12)) * model.context.scale);
  setAnchor(signal, piece(12).id, { from: "c0", to: "c1", distance: 150, centre: false });

  // The barrier stands north of the third north straight, its boom across the track when down.
  const barrier = registry.create("ParamBarrier", undefined) as TracksideObject;
  barrier.id = "911";
  barrier.parameters.set("openWhen", "s", "!b1");
  barrier.parameters.set("swingSeconds", "f", 1.5);
  const beside = piece(14).resolveAddress("c0,c1,115")!;
  barrier.setPoseParts(new Pose(beside.position.add(new Vec3(0, 0, 1).cross(beside.direction).scale(-40)), beside.direction));

  // Catenary poles south of the south main line, one in the middle of each piece from A to B.
  const poles = [1, 2, 3, 4, 5].map((n, i) => {
    const pole = registry.create("PropPole", undefined) as TracksideObject;
    pole.id = String(920 + i);
    pole.parameters.set("anchorSide", "i", -1);
    // B lies turned: its main route runs west from c1 to c0.
    const [from, to] = n === 5 ? ["c1", "c0"] : ["c0", "c1"];
    setAnchor(pole, piece(n).id, { from, to, distance: 115, centre: false });
    return pole;
  });

  const objects = [signal, barrier, ...poles];
  model.add([...markers, ...objects]);
  for (const annotation of markers) annotation.follow(find);
  for (const object of [signal, ...poles]) object.follow(find);

  addTrain(
    model,
    train("Goods", piece(13), 200, 0.08, [
      ["w1", "quarn.tankLocomotive"],
      ["w2", "quarn.freightWagon"],
      ["w3", "quarn.freightWagon"],
    ]),
  );
  addTrain(
    model,
    train("Local", piece(9), 100, 0.17, [
      ["w4", "quarn.tankLocomotive"],
      ["w5", "quarn.coach"],
      ["w6", "quarn.coach"],
    ]),
  );
  return model;
}

/** The example plan's file bytes. */
export function signalsOvalBytes(modules: ModuleRegistry): Uint8Array {
  return encodePlanDocument(new PlanDocument(signalsOvalModel(modules)));
}

export const SIGNALS_OVAL_ASSET = "examples/signals_oval.qzf";
