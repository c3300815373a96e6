// The mesh-operations worker: answers the mesh operations client's messages
// with the WebAssembly build of the mesh library, fetched relative to this
// worker's own address, or with the script implementation without it.
import { TESSEL_WASM_FILE } from "../platform/build_info";
import { createScriptMeshEngine, WORKER_SCRATCH_BYTES } from "./client/script_mesh_engine";
import type { PageToWorker } from "./client/mesh_messages";
import { loadTesselModule } from "./wasm/tessel_module";
import { MeshWorkerHost } from "./worker/mesh_worker_host";

const host = new MeshWorkerHost((message, transfer) => self.postMessage(message, { transfer }), createScriptMeshEngine(WORKER_SCRATCH_BYTES));
self.addEventListener("message", (event: MessageEvent<PageToWorker>) => host.receive(event.data));
void host.start(() => loadTesselModule(new URL(TESSEL_WASM_FILE, self.location.href)));
