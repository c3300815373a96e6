// `SolidNode`: one keyed asynchronous result slot of a parametric element
// (":hostcarve", ":carve", ":body" or ":move" and a moving part's index). A result is stored under the key it
// was requested with, so an answer that arrives after further edits never
// stands in for the newer key; a request already running for a key is not
// repeated; a slot whose inputs ask for its own result fails with the cycle
// error instead of recursing.
import type { TriMesh } from "../../render/mesh/tri_mesh";

export type SlotSuffix = ":hostcarve" | ":carve" | ":body" | `:move${number}`;

/** Answers kept per slot: the current key and a few late ones. */
const KEPT_RESULTS = 4;

export class SolidNode {
  private readonly results = new Map<string, TriMesh>();
  private readonly running = new Set<string>();
  private readonly failed = new Set<string>();
  private gathering = false;

  constructor(
    private readonly ownerId: () => string,
    readonly suffix: SlotSuffix,
  ) {}

  result(key: string): TriMesh | undefined {
    return this.results.get(key);
  }

  isRunning(key: string): boolean {
    return this.running.has(key);
  }

  hasFailed(key: string): boolean {
    return this.failed.has(key);
  }

  /** Ready when there is a result or a failure for the key. */
  isSettled(key: string): boolean {
    return this.results.has(key) || this.failed.has(key);
  }

  store(key: string, mesh: TriMesh): void {
    this.results.delete(key);
    this.results.set(key, mesh);
    while (this.results.size > KEPT_RESULTS) this.results.delete(this.results.keys().next().value!);
  }

  /**
   * Gathers the slot's inputs; a nested gathering for the same slot is a
   * cycle and fails with its error text.
   */
  gather<T>(inputs: () => T): T {
    if (this.gathering) throw new Error(`SolidNode cycle: the inputs of ${this.ownerId()}${this.suffix} depend on its own result`);
    this.gathering = true;
    try {
      return inputs();
    } finally {
      this.gathering = false;
    }
  }

  /**
   * Starts the job for a key unless it runs or is settled; the answer (a
   * mesh, or null for nothing) is stored under that key and `settled` runs.
   */
  request(key: string, job: () => Promise<TriMesh | null>, settled: (key: string) => void): boolean {
    if (this.running.has(key) || this.isSettled(key)) return false;
    this.running.add(key);
    let promise: Promise<TriMesh | null>;
    try {
      promise = job();
    } catch (error) {
      this.running.delete(key);
      this.failed.add(key);
      throw error;
    }
    promise.then(
      (mesh) => {
        this.running.delete(key);
        if (mesh === null) this.failed.add(key);
        else this.store(key, mesh);
        settled(key);
      },
      () => {
        this.running.delete(key);
        this.failed.add(key);
        settled(key);
      },
    );
    return true;
  }

  /** Clearing all caches (a renderer change) resets the slot. */
  reset(): void {
    this.results.clear();
    this.failed.clear();
  }

  copyFrom(source: SolidNode): void {
    this.reset();
    for (const [key, mesh] of source.results) this.results.set(key, mesh);
  }
}
