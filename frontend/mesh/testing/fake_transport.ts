// Test support: a transport that records what the client posts and lets the
// test answer as a worker would.
import type { MeshTransport } from "../client/mesh_transport";
import type { PageToWorker, WorkerToPage } from "../client/mesh_messages";

export class FakeTransport implements MeshTransport {
  readonly posted: PageToWorker[] = [];
  terminated = false;
  onMessage: (message: WorkerToPage) => void = () => {};

  constructor(
    readonly kind: "native" | "worker" = "worker",
    readonly servesStructure = true,
  ) {}

  post(message: PageToWorker): void {
    this.posted.push(message);
  }

  answer(message: WorkerToPage): void {
    this.onMessage(message);
  }

  terminate(): void {
    this.terminated = true;
  }
}
