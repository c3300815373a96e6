// What a mesh operations client needs of its transport: posting a message
// with its transfer list, receiving the answers, and ending. The native
// transport is installed once at start-up when the page runs in the desktop
// shell; every client made after that takes one.
import type { PageToWorker, WorkerToPage } from "./mesh_messages";

export interface MeshTransport {
  readonly kind: "native" | "worker";
  /** Structure operations are sent to it (the native library answers none). */
  readonly servesStructure: boolean;
  /** The answers; the client sets it. */
  onMessage: (message: WorkerToPage) => void;
  post(message: PageToWorker, transfer: ArrayBuffer[]): void;
  terminate(): void;
}

export type MeshTransportFactory = () => MeshTransport;

let nativeFactory: MeshTransportFactory | undefined;

/** Installs the native transport factory (start-up, inside the shell). */
export function setNativeMeshTransportFactory(factory: MeshTransportFactory | undefined): void {
  nativeFactory = factory;
}

export function nativeMeshTransportFactory(): MeshTransportFactory | undefined {
  return nativeFactory;
}
