// Change-history benchmark of the plan model: on a plan of 1,000 elements,
// 10,000 edits of mixed kinds (attributes, poses, adds, moves into groups,
// deletes, change groups) are committed, then all of them are undone, then
// all redone. Prints the time of each phase, the records replayed per undo
// and the peak memory, and checks that undo and redo reach the very same
// document texts as the edits did.
// Usage: node bench/plan_model_bench.mjs [edit count] [element count]
import { importEntry, peakMemoryMiB } from "./bench_support.mjs";

const edits = Number(process.argv[2] ?? 10000);
const elements = Number(process.argv[3] ?? 1000);

const entry = `
export { PlanModel } from "./document/plan/plan_model";
export { elementBuilder, modelText, placed, planRegistry } from "./document/plan/testing/plan_fixtures";
export { Pose } from "./platform/core/pose";
export { Vec3 } from "./platform/core/vec3";
`;
const api = await importEntry(entry, "plan-model-bench");
const { PlanModel, elementBuilder, modelText, placed, planRegistry, Pose, Vec3 } = api;

const make = elementBuilder(planRegistry());
const model = new PlanModel();
const initial = [];
for (let i = 1; i <= elements; i++) {
  initial.push(make(i % 10 === 0 ? { _type: "Group", id: String(i), pos: `${i},0,0` } : placed("Polygon", String(i), i, i % 37)));
}
model.add(initial);
model.resetHistory(true);

/** The i-th edit; every kind draws its target from the elements present now. */
function edit(i) {
  const list = model.elements;
  const pick = (k) => list[(i * 7919 + k * 104729) % list.length];
  switch (i % 10) {
    case 0:
    case 1:
    case 2:
    case 3:
      model.setAttribute([pick(0)], "label", `edit ${i}`);
      return;
    case 4:
    case 5: {
      const copy = pick(1).clone();
      copy.setPoseParts(new Pose(new Vec3(i % 500, (i * 3) % 700, 0), new Vec3(Math.cos(i), Math.sin(i), 0)));
      model.setPoses([copy]);
      return;
    }
    case 6:
      model.add([make(placed("Polygon", model.newId(), i % 900, i % 300))]);
      return;
    case 7: {
      const group = list.find((e, k) => e.type === "Group" && k >= (i % list.length)) ?? list.find((e) => e.type === "Group");
      const element = pick(2);
      if (group !== undefined && element !== group && element.type !== "Group") model.move([element], group);
      else model.setAttribute([element], "label", `moved ${i}`);
      return;
    }
    case 8:
      model.delete([pick(3)]);
      return;
    default:
      model.inChangeGroup(() => {
        model.setAttribute([pick(4)], "label", `group ${i}`);
        model.add([make(placed("Polygon", model.newId(), i % 400, 7))]);
      });
  }
}

const checkEvery = Math.max(1, Math.floor(edits / 50));
const texts = new Map([[0, modelText(model)]]);
const started = performance.now();
let checkMs = 0;
for (let i = 1; i <= edits; i++) {
  edit(i);
  if (i % checkEvery === 0) {
    const t = performance.now();
    texts.set(i, modelText(model));
    checkMs += performance.now() - t;
  }
}
const commitMs = performance.now() - started - checkMs;

const replays = [];
model.onChange((move, record) => move && record.t === "changeGroup" && replays.push(record.entries.length - 2));
let undoMs = 0;
let undone = 0;
for (let i = edits; i > 0; i--) {
  const t = performance.now();
  if (!model.undo()) throw new Error(`undo ${i} was not available`);
  undoMs += performance.now() - t;
  undone++;
  const expected = texts.get(i - 1);
  if (expected !== undefined && modelText(model) !== expected) throw new Error(`undo to ${i - 1} differs from the edited document`);
}
let redoMs = 0;
for (let i = 1; i <= edits; i++) {
  const t = performance.now();
  if (!model.redo()) throw new Error(`redo ${i} was not available`);
  redoMs += performance.now() - t;
  const expected = texts.get(i);
  if (expected !== undefined && modelText(model) !== expected) throw new Error(`redo to ${i} differs from the edited document`);
}

replays.sort((a, b) => a - b);
const long = replays.filter((n) => n > model.snapshotInterval).length;
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;
console.log(`plan model: ${elements} elements, ${edits} edits, ${model.allElements().length} elements at the end`);
console.log(`  commit ${edits} edits       ${commitMs.toFixed(1)} ms (${((commitMs / edits) * 1000).toFixed(1)} us per edit)`);
console.log(`  undo all ${undone}           ${undoMs.toFixed(1)} ms (${((undoMs / undone) * 1000).toFixed(1)} us per undo)`);
console.log(`  redo all ${edits}           ${redoMs.toFixed(1)} ms`);
console.log(`  records replayed per undo: median ${replays[replays.length >> 1]}, max ${replays.at(-1)}, ${long} undos replayed more than ${model.snapshotInterval}`);
console.log(`  documents checked at ${texts.size} points: undo and redo gave the same texts`);
console.log(`  heap used at the end      ${mib(process.memoryUsage().heapUsed)}`);
console.log(`  peak resident set size    ${peakMemoryMiB().toFixed(1)} MiB`);
