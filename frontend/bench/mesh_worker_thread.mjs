// The mesh operations' worker transport for node benches: the worker side of
// the protocol (with the mesh library's WebAssembly module) bundled to a
// file and run in a node worker thread, behind a transport the mesh client
// takes. Each answer carries the time the worker thread spent on its message.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Worker } from "node:worker_threads";
import { bundleScript } from "../build/page_script.mjs";
import { root } from "./bench_support.mjs";

const WORKER_ENTRY = `
import { parentPort, workerData } from "node:worker_threads";
import { readFileSync } from "node:fs";
import { MeshWorkerHost } from "./mesh/worker/mesh_worker_host";
import { scriptMeshEngine } from "./mesh/client/script_mesh_engine";
import { TesselModule } from "./mesh/wasm/tessel_module";
let received = 0;
const host = new MeshWorkerHost((message, transfer) => parentPort.postMessage({ ...message, workerMs: performance.now() - received }, transfer), scriptMeshEngine);
parentPort.on("message", (message) => {
  received = performance.now();
  host.receive(message);
});
void host.start(async () => {
  const { module, instance } = await WebAssembly.instantiate(readFileSync(workerData), {});
  return TesselModule.from(module, instance);
});
`;

/**
 * Bundles the worker side once; `transport()` starts a worker thread with the
 * module at `wasmPath` and returns its transport, `onWorkerMs` hears the worker
 * thread's time of each answered message, `dispose()` removes the bundle.
 */
export async function meshWorkerThreads(wasmPath, onWorkerMs = () => {}) {
  const folder = mkdtempSync(join(tmpdir(), "mesh-worker-thread-"));
  const file = join(folder, "worker.mjs");
  writeFileSync(file, await bundleScript({ contents: WORKER_ENTRY, resolveDir: root }, { format: "esm", platform: "node" }));
  const transport = () => {
    const worker = new Worker(file, { workerData: wasmPath });
    const transport = {
      kind: "worker",
      servesStructure: true,
      onMessage: () => {},
      post: (message, transfer) => worker.postMessage(message, transfer),
      terminate: () => void worker.terminate(),
    };
    worker.on("message", ({ workerMs, ...message }) => {
      if (workerMs !== undefined) onWorkerMs(workerMs);
      transport.onMessage(message);
    });
    return transport;
  };
  return { transport, dispose: () => rmSync(folder, { recursive: true, force: true }) };
}
