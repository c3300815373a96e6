// Backup benchmark: one backup tick (serialise the plan and write a version
// with its meta through the desktop store, on a real folder) for generated
// plans of 1,000, 10,000 and 50,000 elements, against the plan writer alone
// on the same plan (goal: the tick adds under 10 %; the serialisation, the
// tick's one synchronous block, stays under 50 ms at 10,000 elements); and a
// tiered pruning of 500 versions. Prints median times and peak memory.
// Usage: node bench/backup_bench.mjs
import { mkdtempSync, rmSync } from "node:fs";
import * as fs from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join, sep } from "node:path";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
export { generatedPlan } from "./document/testing/generated_plan";
export { encodeUtf8Document } from "./document/syntax/layout_writer";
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

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rounds = 9;

try {
  let time = Date.parse("2026-11-04T12:00:00.000Z");
  const store = new api.DesktopBackupStore(files);
  const registryText = { text: null };
  const registry = new api.InstanceRegistry({ storage: { read: async () => registryText.text, write: async (t) => void (registryText.text = t) } });
  const manager = new api.BackupManager({ store, registry, now: () => time });
  console.log("elements   writer ms   serialise+write ms (tick)   serialise ms   tick adds");
  for (const count of [1000, 10000, 50000]) {
    const tree = api.generatedPlan(count);
    const reference = { serviceId: "localfs", path: `/plans/generated-${count}.qzf`, name: `generated-${count}.qzf` };
    let serialise = 0;
    manager.bind({ currentReference: reference, isModified: true });
    manager.setSerializer(() => {
      const start = performance.now();
      const bytes = api.encodeUtf8Document(tree);
      serialise = performance.now() - start;
      return bytes;
    });
    const writer = [];
    const tick = [];
    const serialised = [];
    for (let i = 0; i < rounds + 2; i++) {
      let start = performance.now();
      api.encodeUtf8Document(tree);
      const w = performance.now() - start;
      manager.noteChange();
      time += 1000;
      start = performance.now();
      const version = await manager.tick();
      const t = performance.now() - start;
      if (version === undefined) throw new Error("the tick made no backup");
      if (i < 2) continue;
      writer.push(w);
      tick.push(t);
      serialised.push(serialise);
    }
    const [w, t, s] = [median(writer), median(tick), median(serialised)];
    console.log(`${String(count).padStart(8)}   ${w.toFixed(1).padStart(9)}   ${t.toFixed(1).padStart(26)}   ${s.toFixed(1).padStart(12)}   ${(((t - w) / w) * 100).toFixed(1).padStart(8)} %`);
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
