// Wire network benchmark: 1,000 catenary poles, one on every second straight
// of a 2,000-piece oval of the shipped H0 library at 1:87, the wire network
// rebuilt and drawn after one edit (a pole moved along its piece), as the
// window does after every change of the poles (keeping each pole's place, the
// ways beyond route ends, each pole's wire points and each span's lines while
// what they stem from stands): median and worst of 20
// rebuilds as a share of a 60 Hz frame, then the median after an edit of one
// piece of track (the ways beyond around it and the route groups that stand
// on or searched over it worked out again) and after an edit that does not
// name its pieces (every kept way beyond a route end read against its joint
// again), and after an undo (every piece and pole replaced by a copy, as the
// undo's replay does: the poles' places are worked out again, kept ways and
// links stand for copies alike). Peak memory is printed, and a hash of each
// phase's results (spans, parities, drawn lines) with the last result checked
// against a network and drawing made from nothing.
// Usage: node bench/wire_network_bench.mjs [straights per side]
import { createHash } from "node:crypto";
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const perSide = Number(process.argv[2] ?? 988);
const FRAME = 1000 / 60;
const SCALE = 87;

const entry = `${LIBRARY_ENTRY}
import { createElementContext } from "./document/elements/element_context";
import { TrackPlan } from "./track/testing/shipped_library";
import { POLE, POLE_BEHAVIOUR } from "./objects/trackside/pole";
import { setAnchor } from "./objects/trackside/track_anchoring";
import { TracksideObject } from "./objects/trackside/trackside_object";
import { wireNetwork, WireNetworkCache } from "./objects/trackside/wire_network";
import { drawWires, WireDrawingCache } from "./objects/trackside/wire_drawing";

const STRAIGHT = "QH 2230 Straight 230 mm";
const CURVE = "QH 2301 Curve R1 30°";

export function makeRun(modules, perSide, scale) {
  const plan = new TrackPlan(modules);
  plan.layOval("Quillmore H0", STRAIGHT, CURVE, perSide, 12);
  const context = createElementContext({ scale, findElement: (id) => plan.find(id) });
  const straights = plan.pieces.filter((piece) => piece.railName === STRAIGHT);
  const poles = [];
  for (let i = 0; i < straights.length && poles.length < 1000; i += 2) {
    const pole = new TracksideObject(POLE, POLE_BEHAVIOUR);
    pole.id = "p" + i;
    pole.context = context;
    pole.parameters.set("anchorSide", "i", 1);
    setAnchor(pole, straights[i].id, { from: "c0", to: "c1", distance: 115, centre: false });
    pole.follow(plan.find);
    poles.push(pole);
  }
  let find = plan.find;
  let current = poles;
  const wired = () => true;
  // The window keeps each pole's place and the ways beyond route ends while the track stands.
  const cache = new WireNetworkCache();
  const drawing = new WireDrawingCache();
  /** trackChanged: true for an edit of the whole track, or the id of the one piece edited. */
  const rebuild = (trackChanged = false) => {
    const start = performance.now();
    if (trackChanged === true) cache.trackChanged();
    else if (trackChanged !== false) cache.trackChanged(new Set([trackChanged]), find);
    const network = wireNetwork(current, find, scale, wired, cache);
    const built = performance.now();
    const mesh = drawWires(network, scale, drawing);
    const drawMs = performance.now() - built;
    return { spans: network.spans.length, lines: mesh.indexCount / 2, networkMs: built - start, drawMs, network, mesh };
  };
  const edit = (k) => {
    const pole = poles[k % poles.length];
    setAnchor(pole, straights[(k % poles.length) * 2].id, { from: "c0", to: "c1", distance: 100 + (k % 30), centre: false });
    pole.follow(plan.find);
  };
  const pieceId = (k) => straights[(k * 37) % straights.length].id;
  /** Every piece and pole replaced by a copy with the same id, as an undo's replay leaves them. */
  const replaceAll = () => {
    const copies = new Map();
    for (const piece of plan.pieces) copies.set(piece.id, find(piece.id).clone());
    for (const pole of current) copies.set(pole.id, pole.clone());
    find = (id) => copies.get(id);
    current = poles.map((pole) => copies.get(pole.id));
    for (const pole of current) pole.follow(find);
    return true;
  };
  /** The network and drawing made from nothing (no kept places, ways, links, points or lines), to check the kept ones against. */
  const fresh = () => {
    const network = wireNetwork(current, find, scale, wired);
    return { network, mesh: drawWires(network, scale) };
  };
  return { pieces: plan.pieces.length, poles: poles.length, rebuild, edit, pieceId, replaceAll, fresh };
}
`;

const api = await importEntry(entry, "wire-network-bench");
const modules = await loadShippedLibrary(api);
const run = api.makeRun(modules, perSide, SCALE);
let shape = run.rebuild();
for (let i = 0; i < 5; i++) run.rebuild();
/**
 * Adds a rebuild's result to a hash: each span by its poles' ids, each pole's
 * parity, and the drawn lines (positions and indices), so that a faster
 * rebuild can be checked to give the same network and drawing.
 */
const addResult = (hash, { network, mesh }) => {
  for (const [a, b] of network.spans) hash.update(a.id + "-" + b.id + ";");
  for (const [id, parity] of network.parity) hash.update(id + "=" + parity + ";");
  hash.update(new Uint8Array(mesh.positions.buffer, mesh.positions.byteOffset, mesh.vertexCount * 3 * 4));
  hash.update(new Uint8Array(mesh.indices.buffer, mesh.indices.byteOffset, mesh.indexCount * 4));
};
/** Wall times of `count` rebuilds after `edit`, and the process's CPU time per rebuild (on a loaded machine it says more). */
const measure = (count, edit) => {
  const times = [];
  const hash = createHash("sha256");
  let cpu = 0;
  for (let i = 0; i < count; i++) {
    const kind = edit(i);
    const cpuBefore = process.cpuUsage();
    const start = performance.now();
    shape = run.rebuild(kind);
    times.push(performance.now() - start);
    const used = process.cpuUsage(cpuBefore);
    cpu += used.user + used.system;
    // Outside the timed part.
    addResult(hash, shape);
  }
  return { times, cpu: cpu / 1000 / count, hash: hash.digest("hex").slice(0, 16) };
};
const ofPole = measure(20, (i) => (run.edit(i), false));
const afterPieceEdit = measure(10, (i) => run.pieceId(i));
const afterTrackEdit = measure(10, () => true);
const afterUndo = measure(10, () => run.replaceAll());
const middle = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const times = [...ofPole.times].sort((a, b) => a - b);
const median = times[Math.floor(times.length / 2)];
const worst = times[times.length - 1];
console.log(`last rebuild: network ${shape.networkMs.toFixed(2)} ms, drawing ${shape.drawMs.toFixed(2)} ms`);
console.log(`pieces: ${run.pieces}, poles: ${run.poles}, spans: ${shape.spans}, wire lines: ${shape.lines}`);
console.log(`wire network rebuilt and drawn after one edit: median ${median.toFixed(2)} ms (${(median / FRAME).toFixed(3)} of a 60 Hz frame), worst ${worst.toFixed(2)} ms (${(worst / FRAME).toFixed(3)}); CPU time ${ofPole.cpu.toFixed(1)} ms a rebuild; results ${ofPole.hash}`);
for (const [what, measured] of [
  ["one piece of track", afterPieceEdit],
  ["the track that names no pieces (every kept way read again)", afterTrackEdit],
  ["the track taken back by an undo (every element a new copy)", afterUndo],
]) {
  const worstOf = Math.max(...measured.times);
  console.log(`after an edit of ${what}: median ${middle(measured.times).toFixed(2)} ms (${(middle(measured.times) / FRAME).toFixed(3)} of a frame), worst ${worstOf.toFixed(2)} ms; CPU time ${measured.cpu.toFixed(1)} ms a rebuild; results ${measured.hash}`);
}
const resultHash = (result) => {
  const hash = createHash("sha256");
  addResult(hash, result);
  return hash.digest("hex").slice(0, 16);
};
const last = resultHash(shape);
const fromNothing = resultHash(run.fresh());
console.log(`last network and drawing ${last}, made from nothing ${fromNothing}: ${last === fromNothing ? "alike" : "DIFFERENT"}`);
printPeakMemory();
