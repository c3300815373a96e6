// Track tools and region operations benchmark: union and difference of two
// star outlines of 1,000 and 10,000 segments against polygon-clipping on the
// same outlines (smooth outlines crossing a few times; the fragment
// classification is linear in the outline per crossing, so outlines crossing
// each other at thousands of points take quadratic time), fill triangulation
// against earcut, the close-gap search on
// the shipped H0 library within its 400 ms budget, and the parallel of a
// 200-piece run. Prints times, ratios and peak memory.
// Usage: node bench/track_tools_bench.mjs
import polygonClipping from "polygon-clipping";
import earcut from "earcut";
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const entry = `${LIBRARY_ENTRY}
import { Pose } from "./platform/core/pose";
import { Vec3 } from "./platform/core/vec3";
import { pathBoolean } from "./track/geometry/path_boolean";
import { fillTriangulation } from "./track/geometry/region_fill";
import { mulberry32 } from "./platform/core/mulberry32";
import { pathOfLoops, randomStar } from "./track/testing/region_oracle";
import { TrackPlan } from "./track/testing/shipped_library";
import { cataloguePieces } from "./track/tools/gap_catalogue";
import { solveGap } from "./track/tools/gap_solver";
import { chainRuns, layParallel, offsetRecords, parallelRecords, prepareRun } from "./track/tools/parallel_track";
export { pathBoolean, fillTriangulation, pathOfLoops, mulberry32, randomStar, cataloguePieces, solveGap, chainRuns, layParallel, offsetRecords, parallelRecords, prepareRun, TrackPlan, Pose, Vec3 };
`;

const api = await importEntry(entry, "track-tools-bench");
const modules = await loadShippedLibrary(api);

function outline(n, cx, cy, r, phase) {
  return Array.from({ length: n }, (_, i) => {
    const angle = (2 * Math.PI * i) / n + phase;
    const radius = r * (1 + 0.05 * Math.sin(5 * angle));
    return new api.Vec3(cx + radius * Math.cos(angle), cy + radius * Math.sin(angle), 0);
  });
}

function time(label, runs, action) {
  action();
  const start = performance.now();
  for (let i = 0; i < runs; i++) action();
  const ms = (performance.now() - start) / runs;
  console.log(`${label}: ${ms.toFixed(2)} ms`);
  return ms;
}

/** Per action, the fastest and the middle time per call over `rounds` batches of `batch` calls, the actions taking turns. */
function timeInTurns(rounds, batch, actions) {
  const samples = actions.map(() => []);
  for (let round = 0; round < rounds; round++) {
    actions.forEach((action, k) => {
      const start = performance.now();
      for (let i = 0; i < batch; i++) action();
      samples[k].push((performance.now() - start) / batch);
    });
  }
  return samples.map((times) => {
    times.sort((x, y) => x - y);
    return { fastest: times[0], middle: times[times.length >> 1] };
  });
}

for (const n of [1000, 10000]) {
  const random = api.mulberry32(n);
  // Outlines as drawings have them: smooth, crossing each other a few times.
  const a = outline(n, 0, 0, 1000, 0);
  const b = outline(n, 300, 100, 900, 0.3);
  const pa = api.pathOfLoops([a]);
  const pb = api.pathOfLoops([b]);
  const ga = [[a.map((p) => [p.x, p.y])]];
  const gb = [[b.map((p) => [p.x, p.y])]];
  const runs = n > 5000 ? 2 : 5;
  for (const [operation, reference] of [["union", polygonClipping.union], ["difference", polygonClipping.difference]]) {
    const ours = time(`${operation} of ${n}-segment outlines`, runs, () => api.pathBoolean(pa, pb, operation));
    const theirs = time(`  polygon-clipping`, runs, () => reference(ga, gb));
    console.log(`  ratio ${(ours / theirs).toFixed(2)} (goal within 3)`);
  }
  const holes = [api.randomStar(random, n / 10, 0, 0, 200).reverse()].map((hole) => hole.map((p) => new api.Vec3(p.x, p.y, 0)));
  // Batches of both sides taken in turns, so that a loaded machine slows both alike; the fastest
  // and the middle batch are reported. Both sides reach their optimised code only after some dozens of calls.
  const flat = [...a, ...holes[0]].flatMap((p) => [p.x, p.y]);
  const [ours, theirs] = timeInTurns(n > 5000 ? 12 : 60, n > 5000 ? 2 : 10, [() => api.fillTriangulation([a, ...holes]), () => earcut(flat, [a.length])]);
  console.log(`fill triangulation of ${n} + ${n / 10} points: fastest ${ours.fastest.toFixed(3)} ms, middle ${ours.middle.toFixed(3)} ms`);
  console.log(`  earcut: fastest ${theirs.fastest.toFixed(3)} ms, middle ${theirs.middle.toFixed(3)} ms`);
  console.log(`  ratio ${(ours.fastest / theirs.fastest).toFixed(2)} fastest, ${(ours.middle / theirs.middle).toFixed(2)} middle (goal within 2)`);
}

const record = modules.record("Quillmore H0");
const catalogue = api.cataloguePieces([{ name: "Quillmore H0", rails: [...record.rails.values()] }]);
// A library of about 100 pieces: the shipped ones at several scales.
const large = [1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9].flatMap((k) => catalogue.map((p) => ({ ...p, id: `${p.id}*${k}`, length: p.length * k, curvature: p.curvature / k })));
// A turn of 1.2 rad no set of these curves makes: the whole search runs; then a turn of 60° they do make.
for (const angle of [1.2, Math.PI / 3]) {
  let solutions = [];
  time(`close gap on a ${large.length}-piece library, turn ${angle.toFixed(2)} rad`, 3, () => {
    solutions = api.solveGap(large, { x: 0, y: 0, angle: 0 }, { x: 1500, y: 700, angle });
  });
  console.log(`  solutions found: ${solutions.length} (budget 400 ms)`);
}

const plan = new api.TrackPlan(modules);
let last = plan.place("Quillmore H0", "QH 2230 Straight 230 mm", new api.Pose(new api.Vec3(0, 0, 0)));
for (let i = 1; i < 200; i++) {
  const next = plan.attach("Quillmore H0", i % 3 === 0 ? "QH 2301 Curve R1 30°" : "QH 2230 Straight 230 mm", last, "c1");
  last.connections.set("c1", next.id);
  next.connections.set("c0", last.id);
  last = next;
}
time("parallel records of a 200-piece run, from the pieces", 20, () => {
  for (const run of api.chainRuns(plan.pieces).runs) api.parallelRecords(run, 61.6);
});
// While the dialog is open the runs stay prepared; an update offsets them and lays the pieces.
const prepared = api.chainRuns(plan.pieces).runs.map(api.prepareRun);
let spacing = 61.6;
let nextId = 1000;
time("parallel preview update of a 200-piece run (records and pieces)", 20, () => {
  spacing += 0.1;
  for (const run of prepared) {
    const records = api.offsetRecords(run, spacing);
    api.layParallel(records, catalogue, (m, r) => modules.findRail(m, r), undefined, false, () => String(nextId++));
  }
});
console.log("  goal: under one 60 Hz frame (16.7 ms) per preview update");
printPeakMemory();
