// The worker transport: one classic worker running the mesh worker script;
// messages go with the transfer list of their plain meshes, and a failure of
// the worker itself becomes an error without an id.
import type { PageToWorker, WorkerToPage } from "./mesh_messages";
import type { MeshTransport } from "./mesh_transport";

export class WorkerMeshTransport implements MeshTransport {
  readonly kind = "worker";
  readonly servesStructure = true;
  onMessage: (message: WorkerToPage) => void = () => {};
  private readonly worker: Worker;

  constructor(scriptUrl: string | URL) {
    this.worker = new Worker(scriptUrl);
    this.worker.addEventListener("message", (event: MessageEvent<WorkerToPage>) => this.onMessage(event.data));
    this.worker.addEventListener("error", (event: ErrorEvent) => {
      event.preventDefault();
      this.onMessage({ t: "error", msg: event.message || "mesh worker failed" });
    });
    this.worker.addEventListener("messageerror", () => this.onMessage({ t: "error", msg: "mesh worker failed" }));
  }

  post(message: PageToWorker, transfer: ArrayBuffer[]): void {
    this.worker.postMessage(message, transfer);
  }

  terminate(): void {
    this.worker.terminate();
    this.onMessage = () => {};
  }
}
