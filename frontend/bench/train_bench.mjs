// Train benchmark: 10 trains of 20 vehicles run on a 2,000-piece oval of the
// shipped H0 library with 20 speed-limit bands; the time of one
// `TrainManager` step is measured over 600 frames of 16.7 ms (p50 and p95, as
// a share of a 60 Hz frame), and the rebuild of the track-side tables after
// one edit (dropped, then asked once by every train): an edit beside the track
// and one moving a speed-limit marker (the walked legs of track kept, only the
// marker's region walked again), an edit of the track that names no pieces
// (every piece read again, nothing walked again where none changed), an undo
// (every piece a copy: read again alike), the tables made from nothing (as
// after an edit that changed most of the track: all walked anew), and an edit
// of one piece (only the regions whose walks went over it walked again: on
// the closed oval every region's walk goes once round it).
// The CPU time a step takes (all threads, mean over the 600) is printed too,
// and peak memory, and hashes of what the steps and the lookups gave (every
// axle's place and pose, every vehicle's pose and joints, each train's speeds
// after each step; the limits here and ahead each train's lead asked), so that
// a faster step or rebuild can be checked to give the same numbers.
// Usage: node bench/train_bench.mjs [straights per side]
import { createHash } from "node:crypto";
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const perSide = Number(process.argv[2] ?? 994);
const FRAME = 1000 / 60;

const entry = `${LIBRARY_ENTRY}
import { TrackPlan } from "./track/testing/shipped_library";
import { TrackAnnotation } from "./track/drawing/track_annotation";
import { RunningTrain } from "./sim/trains/running_train";
import { RunningVehicle } from "./sim/trains/running_vehicle";
import { TrainManager } from "./sim/trains/train_manager";
import { TrackSide } from "./sim/track/track_side";
import { shippedVehicle } from "./sim/vehicles/vehicle_definitions";

const STRAIGHT = "QH 2230 Straight 230 mm";
const CURVE = "QH 2301 Curve R1 30°";

export function makeRun(modules, perSide) {
  const plan = new TrackPlan(modules);
  plan.layOval("Quillmore H0", STRAIGHT, CURVE, perSide, 6);
  const markers = [];
  for (let k = 0; k < 20; k++) {
    const marker = new TrackAnnotation();
    marker.id = "m" + k;
    marker.kind = "speedLimit";
    marker.ensureDefaults();
    marker.parameters.set("regionId", "s", "r" + k);
    marker.parameters.set("speedKmh", "f", 80);
    marker.setAnchor(plan.pieces[k * 90 + 5].id, "c0,c1,10");
    markers.push(marker);
  }
  // One map of ids, as the plan's model keeps.
  const byId = new Map(markers.map((m) => [m.id, m]));
  let pieceOf = plan.find;
  const find = (id) => byId.get(id) ?? pieceOf(id);
  let side = new TrackSide(() => markers, find);
  const manager = new TrainManager();
  for (let t = 0; t < 10; t++) {
    const vehicles = [];
    for (let v = 0; v < 20; v++) vehicles.push(new RunningVehicle(shippedVehicle(v % 2 === 0 ? "quarn.coach" : "quarn.freightWagon"), 16.5, "t" + t + "v" + v, false, false));
    const train = new RunningTrain("T" + t, vehicles, find);
    train.trackSide = side;
    train.rerail({ elementId: plan.pieces[Math.floor(((t + 1) * plan.pieces.length) / 10) - 1].id, from: "c0", to: "c1", distance: 100 });
    train.speed = 0.3;
    manager.trains.push(train);
  }
  const moveMarker = (i) => markers[0].setAnchor(plan.pieces[5].id, "c0,c1," + (10 + (i % 2)));
  const pieceId = (i) => plan.pieces[(i + plan.pieces.length) % plan.pieces.length].id;
  /** Every piece replaced by a copy with the same id, as an undo's replay leaves them. */
  const replaceAll = () => {
    const copies = new Map(plan.pieces.map((piece) => [piece.id, pieceOf(piece.id).clone()]));
    pieceOf = (id) => copies.get(id);
  };
  /** Tables made from nothing, asked by the trains. */
  const freshSide = () => {
    side = new TrackSide(() => markers, find);
    for (const train of manager.trains) train.trackSide = side;
    return side;
  };
  return { moveMarker, pieceId, replaceAll, freshSide, pieces: plan.pieces.length, closed: plan.pieces[0].connections.get("c0") !== undefined, manager, side: () => side };
}
`;

const api = await importEntry(entry, "train-bench");
const modules = await loadShippedLibrary(api);
const { pieces, closed, manager, side, moveMarker, pieceId, replaceAll, freshSide } = api.makeRun(modules, perSide);
for (let i = 0; i < 30; i++) manager.step(FRAME);
/** Adds the trains' state to a hash: numbers by their bits, ids as text (outside the timed part). */
const numbers = new Float64Array(1);
const addNumber = (hash, x) => {
  numbers[0] = x;
  hash.update(new Uint8Array(numbers.buffer));
};
const addVec = (hash, v) => {
  addNumber(hash, v.x);
  addNumber(hash, v.y);
  addNumber(hash, v.z);
};
const addPose = (hash, pose) => {
  if (pose === undefined) return hash.update("-");
  addVec(hash, pose.position);
  addVec(hash, pose.direction);
  addVec(hash, pose.up);
};
const addTrains = (hash) => {
  for (const train of manager.trains) {
    hash.update(train.name + ":");
    for (const x of [train.speed, train.appliedSpeed, train.automaticSpeed, train.lastDirection]) addNumber(hash, x);
    for (const follower of train.followers) {
      const { path, s } = follower.position;
      hash.update(path === undefined ? "off;" : path.elementId + "|" + path.entry + "|" + path.exit + ";");
      addNumber(hash, s);
      addPose(hash, follower.position.pose);
      addNumber(hash, follower.wheelAngle);
      hash.update(follower.derailed ? "d" : "r");
    }
    for (const vehicle of train.vehicles) {
      addPose(hash, vehicle.pose);
      addPose(hash, vehicle.frontJoint);
      addPose(hash, vehicle.rearJoint);
      addNumber(hash, vehicle.travelled);
      hash.update((vehicle.derailed ? "d" : "r") + (vehicle.lampsLit ? "l" : "-"));
    }
  }
};
const stepHash = createHash("sha256");
const times = [];
// The process's CPU time as well: on a loaded machine it says more than the wall clock.
let cpuTotal = 0;
for (let i = 0; i < 600; i++) {
  const cpuBefore = process.cpuUsage();
  const start = performance.now();
  manager.step(FRAME);
  times.push(performance.now() - start);
  const cpu = process.cpuUsage(cpuBefore);
  cpuTotal += cpu.user + cpu.system;
  addTrains(stepHash);
}
const cpuPerStep = cpuTotal / 1000 / 600;
times.sort((a, b) => a - b);
const p50 = times[Math.floor(times.length * 0.5)];
const p95 = times[Math.floor(times.length * 0.95)];
/** The median and worst time of the tables rebuilt after an edit, of the track or beside it (trackChanged "fresh": made from nothing). */
const lookupHash = createHash("sha256");
const rebuild = (trackChanged, edit = () => {}, touched = undefined) => {
  const times = [];
  for (let i = 0; i < 7; i++) {
    edit(i);
    const start = performance.now();
    if (trackChanged === "fresh") freshSide();
    else side().drop(trackChanged, touched);
    for (const train of manager.trains) {
      const lead = train.followers[0].position;
      if (lead.path !== undefined) side().speedLimitsHere(lead.path, lead.s);
    }
    times.push(performance.now() - start);
    for (const train of manager.trains) {
      const lead = train.followers[0].position;
      if (lead.path === undefined) continue;
      const here = side().speedLimitsHere(lead.path, lead.s);
      lookupHash.update(JSON.stringify([here, side().speedLimitAhead(lead.path, lead.s, Infinity, train.prototypeFactor) ?? null]));
    }
  }
  times.sort((a, b) => a - b);
  return { median: times[3], worst: times[6] };
};
const besideTrack = rebuild(false);
const ofMarker = rebuild(false, moveMarker);
const ofTrack = rebuild(true);
const ofUndo = rebuild(true, replaceAll);
const fromNothing = rebuild("fresh");
const ofOnePiece = rebuild(true, undefined, new Set([pieceId(10)]));
const derailed = manager.trains.filter((train) => train.isDerailed()).length;
console.log(`pieces: ${pieces} (loop closed: ${closed}), trains: ${manager.trains.length} of 20 vehicles, derailed: ${derailed}`);
console.log(`TrainManager step: p50 ${p50.toFixed(2)} ms (${(p50 / FRAME).toFixed(3)} of a 60 Hz frame), p95 ${p95.toFixed(2)} ms (${(p95 / FRAME).toFixed(3)}); CPU time ${cpuPerStep.toFixed(2)} ms a step`);
for (const [what, ms] of [
  ["beside the track", besideTrack],
  ["moving a marker", ofMarker],
  ["of the track that names no pieces (every piece read again)", ofTrack],
  ["taken back by an undo (every piece a copy, read again)", ofUndo],
  ["that changed most of the track (made from nothing, all walked anew)", fromNothing],
  ["of one piece (on all 20 regions' walks)", ofOnePiece],
]) console.log(`track-side tables rebuilt after an edit ${what}: ${ms.median.toFixed(1)} ms (${(ms.median / FRAME).toFixed(2)} of a frame), worst of 7 ${ms.worst.toFixed(1)} ms`);
console.log(`results: steps ${stepHash.digest("hex").slice(0, 16)}, lookups ${lookupHash.digest("hex").slice(0, 16)}`);
printPeakMemory();
