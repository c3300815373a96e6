// Joining benchmark of placed track pieces: 5,000 straights of the shipped H0
// library are pasted as 50 rows of 100 onto a plan that already holds 1,000
// pieces (20 before each row), in a shuffled order as a paste may hand them
// over, and their free ends are joined to the plan and among themselves. The grid-indexed join is timed against the join as written
// (every open connector against every other in order) in the same process, the
// pairs of both are compared, and time, ratio and peak memory are printed.
// Usage: node bench/track_join_bench.mjs [rows] [pieces per row]
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const rows = Number(process.argv[2] ?? 50);
const perRow = Number(process.argv[3] ?? 100);
const existingPerRow = 20;

const entry = `${LIBRARY_ENTRY}
import { Pose } from "./platform/core/pose";
import { Vec3 } from "./platform/core/vec3";
import { createElementContext } from "./document/elements/element_context";
import { RefExt } from "./track/placed/ref_ext";
import { joinFreeEnds } from "./track/placed/joining";
import { joinable } from "./track/placed/connector_rule";
export { joinFreeEnds };

/** The plan: existing rows ending at x = 0, then the pasted rows starting there. */
export function makePlan(modules, rows, perRow, existingPerRow) {
  const byId = new Map();
  const context = createElementContext({ findElement: (id) => byId.get(id), data: new Map([["modules", modules]]) });
  const plan = [];
  const pasted = [];
  let id = 1;
  const place = (x, y) => {
    const piece = new RefExt();
    piece.id = String(id++);
    piece.context = context;
    piece.moduleName = "Quillmore H0";
    piece.railName = "QH 2230 Straight 230 mm";
    piece.setPoseParts(new Pose(new Vec3(x, y, 0)));
    byId.set(piece.id, piece);
    plan.push(piece);
    return piece;
  };
  for (let r = 0; r < rows; r++) for (let i = existingPerRow; i > 0; i--) place(-230 * i, r * 100);
  const spots = [];
  for (let r = 0; r < rows; r++) for (let i = 0; i < perRow; i++) spots.push([230 * i, r * 100]);
  let seed = 12345;
  for (let i = spots.length - 1; i > 0; i--) {
    seed = (seed * 16807) % 2147483647;
    const j = seed % (i + 1);
    [spots[i], spots[j]] = [spots[j], spots[i]];
  }
  for (const [x, y] of spots) pasted.push(place(x, y));
  return { plan, pasted };
}

/** The join as written: every open slot of the new pieces against every other open slot in order. */
export function quadraticJoin(plan, pasted) {
  const fresh = new Set(pasted);
  const slots = (element) =>
    element.linkDescriptors(true).filter((d) => d.anchor !== undefined).map((d) => ({
      element,
      own: d.own,
      pose: new Pose(d.anchor.position, d.anchor.direction, d.anchor.up),
      used: false,
    }));
  const others = plan.filter((e) => e instanceof RefExt && !fresh.has(e)).flatMap(slots);
  const news = pasted.flatMap(slots);
  const pairs = [];
  for (const slot of news) {
    const other = others.find((o) => !o.used && joinable(slot.pose, o.pose));
    if (other === undefined) continue;
    other.used = slot.used = true;
    pairs.push({ a: { ...slot.own }, b: { ...other.own } });
  }
  news.forEach((slot, i) => {
    if (slot.used) return;
    for (let j = i + 1; j < news.length; j++) {
      const other = news[j];
      if (other.used || other.element === slot.element || !joinable(slot.pose, other.pose)) continue;
      other.used = slot.used = true;
      pairs.push({ a: { ...slot.own }, b: { ...other.own } });
      break;
    }
  });
  return pairs;
}
`;

const api = await importEntry(entry, "track-join-bench");

const modules = await loadShippedLibrary(api);
const median = (run, rounds) => {
  const times = [];
  let result;
  for (let i = 0; i < rounds; i++) {
    const fresh = api.makePlan(modules, rows, perRow, existingPerRow);
    const start = performance.now();
    result = run(fresh);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(times.length / 2)], result };
};
const noApply = { amongThemselves: true, apply: () => undefined };
for (let i = 0; i < 2; i++) api.joinFreeEnds(api.makePlan(modules, 2, 10, 2).plan, api.makePlan(modules, 2, 10, 2).pasted, noApply);
const indexed = median(({ plan, pasted }) => api.joinFreeEnds(plan, pasted, noApply), 7);
const reference = median(({ plan, pasted }) => api.quadraticJoin(plan, pasted), 3);
const applied = median(({ plan, pasted }) => api.joinFreeEnds(plan, pasted, { amongThemselves: true }), 5);
const same = JSON.stringify(indexed.result) === JSON.stringify(reference.result);
const pieces = rows * perRow;
console.log(`pieces pasted: ${pieces}, already in the plan: ${rows * existingPerRow}, pairs: ${indexed.result.length}`);
console.log(`indexed join: ${indexed.ms.toFixed(1)} ms (with the links applied: ${applied.ms.toFixed(1)} ms)`);
console.log(`join as written: ${reference.ms.toFixed(1)} ms`);
console.log(`ratio written / indexed: ${(reference.ms / indexed.ms).toFixed(1)}`);
console.log(`same pairs: ${same}`);
printPeakMemory();
if (!same) process.exit(1);
