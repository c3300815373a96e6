// What the editor needs of its background mesh job service (the booleans of
// solids that run in the worker pool): cancelling, stopping the workers,
// the elements with running or waiting jobs, and the texts of failures.

export type MeshJobState = "running" | "waiting";

export interface MeshJobService {
  cancelAll(): void;
  terminate(): void;
  /** Element id -> state of its job, for the busy markers. */
  busyElements(): ReadonlyMap<string, MeshJobState>;
  /** Called when a job finished (ok or not); answers the remover. */
  onFinished(listener: (elementId: string | undefined, failure: MeshJobFailure | undefined) => void): () => void;
  /** Holds finished results back while a mode works on elements. */
  pause?(): void;
  /** Asks for preview meshes again and runs the queue. */
  resume?(): void;
}

export interface MeshJobFailure {
  operation: string;
  message: string;
}

/** The worker pool size: clamp(hardware concurrency − 1, 2, 4), hardware concurrency 4 when unknown. */
export function meshWorkerCount(hardwareConcurrency: number | undefined): number {
  const cores = hardwareConcurrency !== undefined && hardwareConcurrency > 0 ? hardwareConcurrency : 4;
  return Math.min(4, Math.max(2, cores - 1));
}

/** "{0} failed (element {1}): {2}", or "{0} failed: {1}" without an element. */
export function meshJobFailureText(failure: MeshJobFailure, elementId: string | undefined): string {
  return elementId === undefined ? `${failure.operation} failed: ${failure.message}` : `${failure.operation} failed (element ${elementId}): ${failure.message}`;
}
