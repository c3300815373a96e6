// Backup benchmark: one backup tick (write the plan's elements to nodes and
// text in time slices, as the window does, and write a version with its meta
// through the desktop store, on a real folder) for generated plans of 1,000,
// 10,000 and 50,000 elements, and of 50,000 elements inside one group, against
// the plan writer alone on the same plan (goal: the tick's main-thread time
// adds under 10 %, and no main-thread block over 50 ms at 10,000 elements);
// and a tiered pruning of 500 versions. The first tick of each plan is
// checked to write the writer's bytes. Prints the writer's median, the tick's median and
// 95th percentile (wall time, main-thread time of its slices), the longest
// slice, the longest event-loop block during the ticks, and peak memory.
// Usage: node bench/backup_bench.mjs
import { mkdtempSync, rmSync } from "node:fs";
import * as fs from "node:fs/promises";
import { tmpdir } from "node:os";
import { monitorEventLoopDelay } from "node:perf_hooks";
import { dirname, join, sep } from "node:path";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
import { generatedPlan } from "./document/testing/generated_plan";
import { ElementRegistry } from "./document/elements/element_registry";
import { registerElementTypes } from "./document/elements/element_types";
import { PlanDocument, readPlanDocument } from "./document/plan/plan_document";
import { PlanModel } from "./document/plan/plan_model";
export { encodePlanDocument, encodePlanDocumentSliced } from "./document/plan/plan_document";
const registry = new ElementRegistry();
registerElementTypes(registry);
/** A plan of count generated elements; grouped puts them all into one group. */
export function generatedPlanDocument(count, grouped) {
  const root = generatedPlan(count);
  if (grouped) root._items = [{ _type: "Group", id: "0", label: "all", _items: root._items }];
  const plan = new PlanDocument(new PlanModel(), { registry });
  readPlanDocument(root, plan);
  return plan;
}
export { BackupManager } from "./platform/backups/backup_manager";
export { DesktopBackupStore } from "./platform/backups/desktop_backup_store";
export { InstanceRegistry } from "./platform/backups/instance_registry";
`,
  "backup-bench",
);

const folder = mkdtempSync(join(tmpdir(), "backup-bench-"));

/** The store's file operations on node's file system, inside the bench folder. */
const files = {
  separator: sep,
  configFolder: async () => folder,
  dataFolder: async () => folder,
  tempFolder: async () => folder,
  documentsFolder: async () => folder,
  join: async (...parts) => join(...parts),
  dirname: async (path) => dirname(path),
  exists: (path) => fs.access(path).then(() => true, () => false),
  mkdirRecursive: (path) => fs.mkdir(path, { recursive: true }).then(() => {}),
  readBytes: async (path) => new Uint8Array(await fs.readFile(path)),
  writeBytes: (path, bytes) => fs.writeFile(path, bytes),
  readText: (path) => fs.readFile(path, "utf8"),
  writeText: (path, text) => fs.writeFile(path, text),
  listFolder: async (path) => (await fs.readdir(path, { withFileTypes: true })).map((e) => ({ name: e.name, isFile: e.isFile(), isDirectory: e.isDirectory() })),
  rename: (from, to) => fs.rename(from, to),
  remove: (path, recursive = false) => fs.rm(path, { recursive }),
  fileSize: async (path) => (await fs.stat(path)).size,
};

const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const median = (values) => percentile(values, 0.5);
const roundsOf = (count) => (count > 10000 ? 7 : 21);
const fixed = (value, width) => value.toFixed(1).padStart(width);

try {
  let time = Date.parse("2026-11-04T12:00:00.000Z");
  const store = new api.DesktopBackupStore(files);
  const registryText = { text: null };
  const registry = new api.InstanceRegistry({ storage: { read: async () => registryText.text, write: async (t) => void (registryText.text = t) } });
  const manager = new api.BackupManager({ store, registry, now: () => time });
  console.log("elements        writer ms  tick wall p50/p95 ms  tick main-thread p50/p95 ms  slices  longest slice ms  longest block ms  tick adds");
  for (const [count, grouped] of [[1000, false], [10000, false], [50000, false], [50000, true]]) {
    const plan = api.generatedPlanDocument(count, grouped);
    const reference = { serviceId: "localfs", path: `/plans/generated-${count}${grouped ? "-grouped" : ""}.qzf`, name: `generated-${count}.qzf` };
    let figures = { busyMs: 0, longestMs: 0, pauses: 0 };
    let sliced;
    manager.bind({ currentReference: reference, isModified: true });
    manager.setSerializer(async (slices) => {
      const bytes = await api.encodePlanDocumentSliced(plan, slices);
      slices.finish();
      figures = slices;
      sliced = bytes;
      return bytes;
    });
    const writer = [];
    const wall = [];
    const busy = [];
    let longestSlice = 0;
    let longestBlock = 0;
    let pauses = 0;
    const rounds = roundsOf(count);
    for (let i = 0; i < rounds + 2; i++) {
      let start = performance.now();
      const whole = api.encodePlanDocument(plan);
      const w = performance.now() - start;
      manager.noteChange();
      time += 1000;
      const blocks = monitorEventLoopDelay({ resolution: 1 });
      blocks.enable();
      start = performance.now();
      const version = await manager.tick();
      const t = performance.now() - start;
      blocks.disable();
      if (version === undefined) throw new Error("the tick made no backup");
      // The sliced bytes are the writer's but for the fresh id of the Layers element.
      const text = (bytes) => new TextDecoder().decode(bytes).replace(/<Layers id="\d+"/, "<Layers");
      if (i === 0 && text(sliced) !== text(whole)) throw new Error(`the tick wrote other bytes than the writer for ${count} elements`);
      if (i < 2) continue;
      writer.push(w);
      wall.push(t);
      busy.push(figures.busyMs);
      longestSlice = Math.max(longestSlice, figures.longestMs);
      longestBlock = Math.max(longestBlock, blocks.max / 1e6);
      pauses = figures.pauses;
    }
    const w = median(writer);
    const b = median(busy);
    console.log(
      `${String(count).padStart(6)} ${grouped ? "in 1 group" : "          "}  ${fixed(w, 9)}  ${fixed(median(wall), 9)} / ${fixed(percentile(wall, 0.95), 7)}  ${fixed(b, 14)} / ${fixed(percentile(busy, 0.95), 10)}  ${String(pauses + 1).padStart(6)}  ${fixed(longestSlice, 16)}  ${fixed(longestBlock, 16)}  ${fixed(((b - w) / w) * 100, 7)} %`,
    );
  }

  // Pruning: 500 versions one minute apart, the newest now.
  const reference = { serviceId: "transient", path: "quarn5/prune/plan.qzf", name: "plan.qzf" };
  const bytes = new TextEncoder().encode("<Plan/>");
  const newest = time;
  for (let i = 499; i >= 0; i--) await store.createVersion(reference, bytes, newest - i * 60_000);
  const start = performance.now();
  await manager.prune(reference, "tiered");
  const ms = performance.now() - start;
  console.log(`pruning 500 versions (tiered): ${ms.toFixed(1)} ms, ${(await store.versions(reference)).length} kept`);
  printPeakMemory();
} finally {
  rmSync(folder, { recursive: true, force: true });
}
