// `MeshOpClient`: runs boolean, classify and structure requests on its
// transport (the shell's native library, or a worker with the library's
// WebAssembly build), encodes the operands for it and decodes the answers,
// falls back to the page's script implementation for good when the
// transport misbehaves, and counts every operation.
import { fromPlainMesh, toPlainMesh } from "../../render/mesh/plain_mesh";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { reportFromShortKey, type ClassificationReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";
import { checkedOperand } from "../wire/operand_check";
import { transferList } from "../wire/transfer_list";
import { MESH_MESSAGE_VERSION, type PageToWorker, type StructureOperation, type StructureParameters, type WorkerEngine, type WorkerToPage } from "./mesh_messages";
import { meshOpCounters, type MeshOpCounters, type TransportName } from "./mesh_op_counters";
import { nativeMeshTransportFactory, type MeshTransport } from "./mesh_transport";
import { replyMesh } from "./reply_mesh";
import { scriptMeshEngine, type ScriptMeshEngine } from "./script_mesh_engine";
import { WorkerMeshTransport } from "./worker_transport";

/** The error of every request outstanding when a client is terminated; never counted as a failure. */
export const TERMINATED = new Error("terminated");

export interface MeshOpClientOptions {
  /** The mesh worker's script address. */
  workerUrl?: string;
  /** Default yes. */
  allowWorker?: boolean;
  /** Makes the transport in place of the native factory or a worker (tests); undefined = none. */
  transport?: () => MeshTransport | undefined;
  /** Makes the transport of structure operations when the transport answers none (tests); default a worker of `workerUrl`. */
  structureTransport?: () => MeshTransport | undefined;
  engine?: ScriptMeshEngine;
  counters?: MeshOpCounters;
  log?: (message: string, error?: unknown) => void;
  now?: () => number;
}

export interface BooleanOptions {
  ph?: string;
}

interface Job {
  kind: string;
  trianglesIn: number;
  start: number;
  resolve(value: unknown): void;
  reject(error: unknown): void;
  /** The same job with the script implementation. */
  local(): unknown;
  /** The answer's value; throws when the answer cannot be read. */
  decode(message: WorkerToPage): unknown;
}

/** Runs `task` after one macrotask, so that the caller's code finishes first. */
export function afterMacrotask(task: () => void): void {
  if (typeof MessageChannel === "undefined") {
    setTimeout(task, 0);
    return;
  }
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    task();
  };
  channel.port2.postMessage(null);
}

function triangleCount(meshes: readonly (TriMesh | null)[]): number {
  return meshes.reduce((sum, mesh) => sum + (mesh?.triangleCount ?? 0), 0);
}

function resultTriangles(value: unknown): number {
  return typeof value === "object" && value !== null && "triangleCount" in value && typeof value.triangleCount === "number" && !("watertightClass" in value) ? value.triangleCount : 0;
}

function defaultTransport(options: MeshOpClientOptions): MeshTransport | undefined {
  const native = nativeMeshTransportFactory();
  if (native) return native();
  return workerTransport(options);
}

function workerTransport(options: MeshOpClientOptions): MeshTransport | undefined {
  if (options.allowWorker === false || typeof Worker === "undefined" || options.workerUrl === undefined) return undefined;
  try {
    return new WorkerMeshTransport(options.workerUrl);
  } catch {
    return undefined;
  }
}

export class MeshOpClient {
  private transport: MeshTransport | undefined;
  private nextId = 1;
  private readonly pending = new Map<number, Job>();
  private readonly pendingClassify = new Map<number, Job>();
  private readonly local = new Set<Job>();
  private fallenBack = false;
  private workerEngine: WorkerEngine | undefined;
  /** Under a transport that answers no structure operations (the native library): a client of their own on a worker. */
  private structureClient: MeshOpClient | undefined;
  private readonly engine: ScriptMeshEngine;
  private readonly counters: MeshOpCounters;
  private readonly log: (message: string, error?: unknown) => void;
  private readonly now: () => number;

  constructor(private readonly options: MeshOpClientOptions = {}) {
    this.engine = options.engine ?? scriptMeshEngine;
    this.counters = options.counters ?? meshOpCounters;
    this.log = options.log ?? ((message, error) => (error === undefined ? console.warn(message) : console.warn(message, error)));
    this.now = options.now ?? (() => performance.now());
    this.transport = options.transport ? options.transport() : defaultTransport(options);
    if (this.transport) this.transport.onMessage = (message) => this.receive(message);
    else this.fallenBack = true;
  }

  /** The transport name that completed jobs are counted under now. */
  get transportName(): TransportName {
    if (this.fallenBack || this.transport === undefined) return "main-fallback";
    if (this.transport.kind === "native") return "native";
    return this.workerEngine === "wasm" ? "worker-wasm" : this.workerEngine === "ts" ? "worker-ts" : "worker";
  }

  get isFallenBack(): boolean {
    return this.fallenBack;
  }

  union(meshes: readonly (TriMesh | null)[], options: BooleanOptions = {}): Promise<TriMesh | null> {
    return this.boolean("union", meshes, options);
  }

  subtract(meshes: readonly (TriMesh | null)[], options: BooleanOptions = {}): Promise<TriMesh | null> {
    return this.boolean("subtract", meshes, options);
  }

  intersect(meshes: readonly (TriMesh | null)[], options: BooleanOptions = {}): Promise<TriMesh | null> {
    return this.boolean("intersect", meshes, options);
  }

  boolean(op: BooleanOperation, meshes: readonly (TriMesh | null)[], options: BooleanOptions = {}): Promise<TriMesh | null> {
    const operands = [...meshes];
    return this.request<TriMesh | null>({
      kind: op,
      trianglesIn: triangleCount(operands),
      classify: false,
      message: (id) => {
        const m = operands.map((mesh) => (mesh === null ? null : checkedOperand(toPlainMesh(mesh))));
        return { message: { t: "run", id, op, m, ...(options.ph !== undefined ? { ph: options.ph } : {}) }, transfer: transferList(m) };
      },
      local: () => this.engine.boolean(op, operands, options.ph),
      decode: (message) => {
        if (message.t !== "result") throw new Error(`mesh reply: a ${message.t} answers a ${op} request`);
        const plain = replyMesh(message.m);
        return plain === null ? null : fromPlainMesh(plain);
      },
    });
  }

  classify(mesh: TriMesh, searchSelfIntersections = true): Promise<ClassificationReport> {
    return this.request<ClassificationReport>({
      kind: "classify",
      trianglesIn: mesh.triangleCount,
      classify: true,
      message: (id) => {
        const m = checkedOperand(toPlainMesh(mesh));
        return { message: { t: "classify", id, m, ...(searchSelfIntersections ? {} : { dsi: false as const }) }, transfer: transferList([m]) };
      },
      local: () => this.engine.classify(mesh, searchSelfIntersections),
      decode: (message) => {
        if (message.t !== "classify_result") throw new Error(`mesh reply: a ${message.t} answers a classify request`);
        return reportFromShortKey(message.c);
      },
    });
  }

  structure(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters = {}): Promise<TriMesh> {
    const worker = this.structureWorker();
    if (worker) return worker.structure(mesh, op, parameters);
    const served = this.transport?.servesStructure === true;
    return this.request<TriMesh>({
      kind: `struct:${op}`,
      trianglesIn: mesh.triangleCount,
      classify: false,
      local: () => this.engine.structure(mesh, op, parameters),
      ...(served
        ? {
            message: (id: number) => {
              const m = checkedOperand(toPlainMesh(mesh));
              const message: PageToWorker = { t: "struct", id, m, op, ...parameters };
              return { message, transfer: transferList([m]) };
            },
          }
        : {}),
      decode: (message) => {
        const plain = message.t === "result" ? replyMesh(message.m) : undefined;
        if (plain === undefined || plain === null) throw new Error(`mesh reply: a ${message.t} without a mesh answers a structure request`);
        return fromPlainMesh(plain);
      },
    });
  }

  /**
   * The client that runs structure operations off the main thread when the
   * transport answers none (the native library's repairs of large meshes
   * would block the page for seconds); undefined when there is no such
   * transport or no worker can be made.
   */
  private structureWorker(): MeshOpClient | undefined {
    if (this.structureClient !== undefined || this.transport === undefined || this.transport.servesStructure) return this.structureClient;
    const transport = this.options.structureTransport ? this.options.structureTransport() : workerTransport(this.options);
    if (transport === undefined) return undefined;
    this.structureClient = new MeshOpClient({ transport: () => transport, engine: this.engine, counters: this.counters, log: this.log, now: this.now });
    return this.structureClient;
  }

  /** Ends the transport; everything outstanding rejects with "terminated". */
  terminate(): void {
    this.structureClient?.terminate();
    this.structureClient = undefined;
    this.transport?.terminate();
    this.transport = undefined;
    this.fallenBack = true;
    const outstanding = [...this.local, ...this.pending.values(), ...this.pendingClassify.values()];
    this.local.clear();
    this.pending.clear();
    this.pendingClassify.clear();
    for (const job of outstanding) job.reject(TERMINATED);
  }

  private request<T>(spec: {
    kind: string;
    trianglesIn: number;
    classify: boolean;
    local: () => T;
    decode: (message: WorkerToPage) => T;
    /** The message for the transport; without it the job always runs locally. */
    message?: (id: number) => { message: PageToWorker; transfer: ArrayBuffer[] };
  }): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      const job: Job = {
        kind: spec.kind,
        trianglesIn: spec.trianglesIn,
        start: this.now(),
        resolve: (value) => resolve(value as T),
        reject,
        local: spec.local,
        decode: spec.decode,
      };
      const transport = this.transport;
      if (this.fallenBack || transport === undefined || spec.message === undefined) {
        this.runLocally(job);
        return;
      }
      const id = this.nextId++;
      const map = spec.classify ? this.pendingClassify : this.pending;
      map.set(id, job);
      try {
        const { message, transfer } = spec.message(id);
        transport.post(message, transfer);
      } catch (error) {
        map.delete(id);
        this.log("[mesh-op] posting to the backend failed — running mesh operations on the main thread", error);
        this.fallenBack = true;
        this.runLocally(job);
      }
    });
  }

  private runLocally(job: Job): void {
    this.local.add(job);
    afterMacrotask(() => {
      if (!this.local.delete(job)) return;
      let value: unknown;
      try {
        value = job.local();
      } catch (error) {
        this.fail(job, error);
        return;
      }
      this.complete(job, value);
    });
  }

  private complete(job: Job, value: unknown): void {
    this.counters.add(this.transportName, job.kind, this.now() - job.start, job.trianglesIn, resultTriangles(value), false);
    job.resolve(value);
  }

  private fail(job: Job, error: unknown): void {
    if (error !== TERMINATED) this.counters.add(this.transportName, job.kind, this.now() - job.start, job.trianglesIn, 0, true);
    job.reject(error);
  }

  private takeJob(id: number | undefined, classify?: boolean): Job | undefined {
    if (id === undefined) return undefined;
    for (const map of classify === undefined ? [this.pending, this.pendingClassify] : [classify ? this.pendingClassify : this.pending]) {
      const job = map.get(id);
      if (job !== undefined) {
        map.delete(id);
        return job;
      }
    }
    return undefined;
  }

  private receive(message: WorkerToPage): void {
    switch (message.t) {
      case "ready":
        this.workerEngine = message.engine;
        if (message.v !== MESH_MESSAGE_VERSION) {
          this.log(
            `[mesh-op] the worker speaks message version ${message.v ?? "(none)"}, this build speaks ${MESH_MESSAGE_VERSION} — running mesh operations on the main thread instead. Rebuild the worker with its build script (node frontend/build/build.mjs).`,
          );
          this.fallBack();
        }
        return;
      case "result":
      case "classify_result":
      case "unreadable": {
        const job = this.takeJob(message.id, message.t === "unreadable" ? undefined : message.t === "classify_result");
        if (job === undefined) return;
        let value: unknown;
        try {
          if (message.t === "unreadable") throw new Error(message.msg);
          value = job.decode(message);
        } catch (error) {
          this.log("[mesh-op] the backend answered in a wire this build cannot read — running on the main thread instead, and not using it again. Is the worker bundle stale?", error);
          this.runLocally(job);
          this.fallBack();
          return;
        }
        this.complete(job, value);
        return;
      }
      case "error": {
        if (message.id === undefined) {
          this.log(`[mesh-op] the backend failed (${message.msg}) — running mesh operations on the main thread`);
          this.fallBack();
          return;
        }
        const job = this.takeJob(message.id);
        if (job === undefined) return;
        const error = new Error(message.msg);
        if (message.st !== undefined) error.stack = message.st;
        this.fail(job, error);
        return;
      }
    }
  }

  /** For good: the transport ends and every pending job runs again locally, in map order. */
  private fallBack(): void {
    this.fallenBack = true;
    this.transport?.terminate();
    this.transport = undefined;
    const jobs = [...this.pending.values(), ...this.pendingClassify.values()];
    this.pending.clear();
    this.pendingClassify.clear();
    for (const job of jobs) this.runLocally(job);
  }
}

