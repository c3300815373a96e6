// `MeshJobService`: one per editor. A queue of keyed boolean jobs over a small
// pool of mesh operations clients, where a new job cancels the earlier ones
// of its key; plus the analysis client for classify and structure requests,
// made on first use. It is the editor's view of its background mesh jobs
// (busy markers, finished listeners, pause and resume).
import { reportError, errorMessage } from "../../platform/core/report_error";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { MeshJobFailure, MeshJobService as EditorMeshJobs, MeshJobState } from "../../editor/core/mesh_jobs";
import { meshWorkerCount } from "../../editor/core/mesh_jobs";
import type { ClassificationReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";
import type { StructureOperation, StructureParameters } from "../client/mesh_messages";
import { MeshOpClient } from "../client/mesh_op_client";
import { meshOpCounters, type MeshOpCounters } from "../client/mesh_op_counters";
import { scriptMeshEngine, type ScriptMeshEngine } from "../client/script_mesh_engine";

export const SMALL_JOB_TRIANGLES = 500;

export interface SubmitOptions {
  ph?: string;
  /** Default yes: every queued and running job of the same key is cancelled first. */
  cancelSameKey?: boolean;
  onCancel?: () => void;
}

export interface MeshJobStatus {
  pending: number;
  active: number;
  queued: number;
  longestMs: number;
  assembling: number;
}

interface MeshJob {
  owner: string;
  key: string;
  operation: BooleanOperation;
  ph: string | undefined;
  operands: (TriMesh | null)[];
  onResult(mesh: TriMesh | null): void;
  onError(error: unknown): void;
  onCancel(): void;
  cancelled: boolean;
  delivered: boolean;
  start: number;
}

export interface MeshJobServiceOptions {
  workerUrl?: string;
  poolSize?: number;
  smallJobLimit?: number;
  /** Makes a client of the pool or the analysis client (tests). */
  makeClient?: () => MeshOpClient;
  engine?: ScriptMeshEngine;
  counters?: MeshOpCounters;
  now?: () => number;
  /** How long the queue stays idle before the statistics are logged. */
  logAfterIdleMs?: number;
  log?: (line: string) => void;
}

function hardwareConcurrency(): number | undefined {
  return typeof navigator === "undefined" ? undefined : navigator.hardwareConcurrency;
}

function triangles(meshes: readonly (TriMesh | null)[]): number {
  return meshes.reduce((sum, mesh) => sum + (mesh?.triangleCount ?? 0), 0);
}

export class MeshJobService implements EditorMeshJobs {
  private readonly clients: (MeshOpClient | undefined)[];
  private readonly running = new Map<number, MeshJob>();
  private readonly queue: MeshJob[] = [];
  private analysis: MeshOpClient | undefined;
  private readonly statusListeners = new Set<(status: MeshJobStatus) => void>();
  private readonly finishedListeners = new Set<(elementId: string | undefined, failure: MeshJobFailure | undefined) => void>();
  private readonly assemblies = new Map<string, number>();
  private paused = false;
  private held: [string | undefined, MeshJobFailure | undefined][] = [];
  private terminated = false;
  private idleLog: ReturnType<typeof setTimeout> | undefined;
  private loggedOps = -1;
  private readonly smallJobLimit: number;
  private readonly engine: ScriptMeshEngine;
  private readonly counters: MeshOpCounters;
  private readonly now: () => number;

  constructor(private readonly options: MeshJobServiceOptions = {}) {
    this.clients = new Array(options.poolSize ?? meshWorkerCount(hardwareConcurrency())).fill(undefined);
    this.smallJobLimit = options.smallJobLimit ?? SMALL_JOB_TRIANGLES;
    this.engine = options.engine ?? scriptMeshEngine;
    this.counters = options.counters ?? meshOpCounters;
    this.now = options.now ?? (() => performance.now());
  }

  private makeClient(): MeshOpClient {
    return this.options.makeClient?.() ?? new MeshOpClient({ ...(this.options.workerUrl !== undefined ? { workerUrl: this.options.workerUrl } : {}), engine: this.engine, counters: this.counters });
  }

  /** Runs the operation for the owner under its key; resolves null when there is nothing to do or the job was cancelled. */
  submit(owner: string, key: string, operation: BooleanOperation, operands: readonly (TriMesh | null)[], options: SubmitOptions = {}): Promise<TriMesh | null> {
    if (operands.length === 0 || this.terminated) return Promise.resolve(null);
    const fullKey = owner + key;
    // Small jobs cancel their key too, so that a slower earlier job never delivers after them.
    if (options.cancelSameKey !== false) this.cancelWhere((job) => job.key === fullKey);
    if (triangles(operands) < this.smallJobLimit) return this.runSmall(operation, operands, options.ph);
    return new Promise((resolve, reject) => {
      this.queue.push({
        owner,
        key: fullKey,
        operation,
        ph: options.ph,
        operands: [...operands],
        onResult: resolve,
        onError: reject,
        onCancel: () => {
          resolve(null);
          options.onCancel?.();
        },
        cancelled: false,
        delivered: false,
        start: 0,
      });
      this.changed();
      this.dispatch();
    });
  }

  private runSmall(operation: BooleanOperation, operands: readonly (TriMesh | null)[], ph: string | undefined): Promise<TriMesh | null> {
    const start = this.now();
    try {
      const result = this.engine.boolean(operation, operands, ph);
      this.counters.add("main-small", operation, this.now() - start, triangles(operands), result?.triangleCount ?? 0, false);
      return Promise.resolve(result);
    } catch (error) {
      this.counters.add("main-small", operation, this.now() - start, triangles(operands), 0, true);
      return Promise.reject(error);
    } finally {
      this.scheduleStatisticsLine();
    }
  }

  private dispatch(): void {
    while (this.queue.length > 0 && !this.paused && !this.terminated) {
      const slot = this.clients.findIndex((_, index) => !this.running.has(index));
      if (slot < 0) return;
      const job = this.queue.shift()!;
      const client = (this.clients[slot] ??= this.makeClient());
      job.start = this.now();
      this.running.set(slot, job);
      this.changed();
      client.boolean(job.operation, job.operands, job.ph === undefined ? {} : { ph: job.ph }).then(
        (mesh) => this.settle(slot, job, () => this.deliver(job, "result", () => job.onResult(mesh), undefined)),
        (error: unknown) => this.settle(slot, job, () => this.deliver(job, "error", () => job.onError(error), { operation: job.operation, message: errorMessage(error) })),
      );
    }
  }

  private settle(slot: number, job: MeshJob, deliver: () => void): void {
    if (this.running.get(slot) === job) this.running.delete(slot);
    if (job.cancelled) this.deliver(job, "cancel", () => job.onCancel(), undefined);
    else deliver();
    this.changed();
    this.dispatch();
  }

  /** Calls one of the job's callbacks, at most once per job, and tells the finished listeners. */
  private deliver(job: MeshJob, kind: "result" | "error" | "cancel", callback: () => void, failure: MeshJobFailure | undefined): void {
    if (job.delivered) return;
    job.delivered = true;
    try {
      callback();
    } catch (error) {
      reportError(`background op ${kind} handler`, error, job.owner);
    }
    if (kind !== "cancel") this.finished(job.owner, failure);
  }

  private finished(owner: string | undefined, failure: MeshJobFailure | undefined): void {
    if (this.paused) {
      this.held.push([owner, failure]);
      return;
    }
    for (const listener of [...this.finishedListeners]) listener(owner, failure);
  }

  /** Queued matches are removed (newest first) and cancelled at once; running ones are marked and cancelled when they answer. */
  private cancelWhere(matches: (job: MeshJob) => boolean): boolean {
    let any = false;
    for (let i = this.queue.length - 1; i >= 0; i--) {
      const job = this.queue[i]!;
      if (!matches(job)) continue;
      this.queue.splice(i, 1);
      job.cancelled = true;
      any = true;
      this.deliver(job, "cancel", () => job.onCancel(), undefined);
    }
    for (const job of this.running.values()) {
      if (matches(job) && !job.cancelled) {
        job.cancelled = true;
        any = true;
      }
    }
    return any;
  }

  cancelOwner(owner: string): void {
    if (this.cancelWhere((job) => job.owner === owner)) this.changed();
  }

  /** Cancels the owner's jobs whose key begins with the prefix (the steps of an earlier solid combination). */
  cancelKeysStartingWith(owner: string, prefix: string): void {
    const start = owner + prefix;
    if (this.cancelWhere((job) => job.owner === owner && job.key.startsWith(start))) this.changed();
  }

  cancelAll(): void {
    const any = this.pendingCount > 0;
    this.cancelWhere(() => true);
    if (any) this.changed();
  }

  get pendingCount(): number {
    return this.queue.length + [...this.running.values()].filter((job) => !job.cancelled).length;
  }

  status(): MeshJobStatus {
    const active = [...this.running.values()].filter((job) => !job.cancelled);
    const now = this.now();
    return {
      pending: active.length + this.queue.length,
      active: active.length,
      queued: this.queue.length,
      longestMs: active.reduce((longest, job) => Math.max(longest, now - job.start), 0),
      assembling: [...this.assemblies.values()].reduce((sum, n) => sum + n, 0),
    };
  }

  /** Called on every change of the status; answers the remover. */
  onStatus(listener: (status: MeshJobStatus) => void): () => void {
    this.statusListeners.add(listener);
    return () => this.statusListeners.delete(listener);
  }

  /** Solid assemblies in progress, counted per owner by the solid elements. */
  setAssembling(owner: string, count: number): void {
    if (count > 0) this.assemblies.set(owner, count);
    else this.assemblies.delete(owner);
    this.changed();
  }

  private changed(): void {
    const status = this.status();
    for (const listener of [...this.statusListeners]) listener(status);
    if (status.pending === 0) this.scheduleStatisticsLine();
  }

  /** Once the queue has been idle a while, the statistics lines are logged (when anything ran since the last time). */
  private scheduleStatisticsLine(): void {
    if (this.idleLog !== undefined || this.terminated) return;
    this.idleLog = setTimeout(() => {
      this.idleLog = undefined;
      const ops = [...this.counters.transports.values()].reduce((sum, c) => sum + c.ops, 0);
      if (ops === this.loggedOps || this.pendingCount > 0) return;
      this.loggedOps = ops;
      for (const line of this.counters.lines()) (this.options.log ?? console.log)(line);
    }, this.options.logAfterIdleMs ?? 1000);
  }

  // ---- the editor's view ----

  busyElements(): ReadonlyMap<string, MeshJobState> {
    const busy = new Map<string, MeshJobState>();
    for (const job of this.queue) busy.set(job.owner, "waiting");
    for (const job of this.running.values()) if (!job.cancelled) busy.set(job.owner, "running");
    return busy;
  }

  onFinished(listener: (elementId: string | undefined, failure: MeshJobFailure | undefined) => void): () => void {
    this.finishedListeners.add(listener);
    return () => this.finishedListeners.delete(listener);
  }

  /** Holds the finished notices back and starts no further job while a mode works on elements. */
  pause(): void {
    this.paused = true;
  }

  resume(): void {
    this.paused = false;
    const held = this.held;
    this.held = [];
    for (const [owner, failure] of held) this.finished(owner, failure);
    this.dispatch();
  }

  // ---- analysis ----

  private analysisClient(): MeshOpClient {
    return (this.analysis ??= this.makeClient());
  }

  classify(mesh: TriMesh, searchSelfIntersections = true): Promise<ClassificationReport> {
    return this.analysisClient().classify(mesh, searchSelfIntersections);
  }

  structure(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters = {}): Promise<TriMesh> {
    return this.analysisClient().structure(mesh, op, parameters);
  }

  stopAnalysis(): void {
    this.analysis?.terminate();
    this.analysis = undefined;
  }

  terminate(): void {
    this.cancelAll();
    for (const job of this.running.values()) this.deliver(job, "cancel", () => job.onCancel(), undefined);
    this.running.clear();
    this.terminated = true;
    if (this.idleLog !== undefined) clearTimeout(this.idleLog);
    for (const client of this.clients) client?.terminate();
    this.clients.fill(undefined);
    this.stopAnalysis();
  }
}
