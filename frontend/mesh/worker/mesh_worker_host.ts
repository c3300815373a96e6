// The mesh worker's side of the message protocol: it greets once its engine
// is known ("wasm" when the library's module loaded, else "ts"), holds the
// messages that arrive before that, and then answers one message at a time.
// Boolean and classify requests run in the module when there is one;
// structure operations always run in the script implementation.
import { fromPlainMesh, toPlainMesh, type PlainMesh } from "../../render/mesh/plain_mesh";
import { reportFromLongKey, reportToShortKey } from "../wire/classification_report";
import { readMeshBuffer } from "../wire/mesh_buffer_reader";
import { booleanHeader, classifyHeader, writeMeshRequest } from "../wire/mesh_request";
import { isStructureOperation, MESH_MESSAGE_VERSION, type PageToWorker, type WorkerToPage } from "../client/mesh_messages";
import type { ScriptMeshEngine } from "../client/script_mesh_engine";
import { transferList } from "../wire/transfer_list";
import type { TesselModule } from "../wasm/tessel_module";

export type WorkerPost = (message: WorkerToPage, transfer: ArrayBuffer[]) => void;

const BOOLEAN_OPERATIONS = new Set(["union", "subtract", "intersect"]);

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

export class MeshWorkerHost {
  private module: TesselModule | undefined;
  private ready = false;
  private readonly waiting: PageToWorker[] = [];
  private busy = false;

  constructor(
    private readonly post: WorkerPost,
    private readonly engine: ScriptMeshEngine,
    private readonly log: (message: string, error: unknown) => void = (m, e) => console.warn(m, e),
  ) {}

  /** Loads the engine, greets, then answers what arrived meanwhile. */
  async start(loadModule: () => Promise<TesselModule | undefined>): Promise<void> {
    try {
      this.module = await loadModule();
    } catch (error) {
      this.log("mesh wasm unavailable, falling back:", error);
      this.module = undefined;
    }
    this.ready = true;
    this.post({ t: "ready", v: MESH_MESSAGE_VERSION, engine: this.module ? "wasm" : "ts" }, []);
    this.drain();
  }

  receive(message: PageToWorker): void {
    this.waiting.push(message);
    if (this.ready) this.drain();
  }

  private drain(): void {
    if (this.busy) return;
    this.busy = true;
    try {
      for (let message = this.waiting.shift(); message !== undefined; message = this.waiting.shift()) this.answer(message);
    } finally {
      this.busy = false;
    }
  }

  private answer(message: PageToWorker): void {
    try {
      switch (message.t) {
        case "run": {
          const m = this.run(message.op, message.m, message.ph);
          this.post({ t: "result", id: message.id, m }, transferList([m]));
          return;
        }
        case "classify":
          this.post({ t: "classify_result", id: message.id, c: this.classify(message.m, message.dsi !== false) }, []);
          return;
        case "struct": {
          if (!isStructureOperation(message.op)) throw new Error(`unknown structure op '${message.op}' (worker/app version skew?)`);
          const parameters = { ...(message.target !== undefined ? { target: message.target } : {}), ...(message.maxerr !== undefined ? { maxerr: message.maxerr } : {}) };
          const m = toPlainMesh(this.engine.structure(fromPlainMesh(message.m), message.op, parameters));
          this.post({ t: "result", id: message.id, m }, transferList([m]));
          return;
        }
      }
    } catch (error) {
      this.post({ t: "error", id: message.id, msg: errorText(error), st: error instanceof Error ? (error.stack ?? "") : "" }, []);
    }
  }

  private run(op: string, meshes: (PlainMesh | null)[], ph: string | undefined): PlainMesh | null {
    if (!BOOLEAN_OPERATIONS.has(op)) return null;
    const operation = op as "union" | "subtract" | "intersect";
    if (this.module) return readMeshBuffer(this.module.run(writeMeshRequest(booleanHeader(operation, ph), meshes)))[0] ?? null;
    const result = this.engine.boolean(operation, meshes.map((m) => (m === null ? null : fromPlainMesh(m))), ph);
    return result === null ? null : toPlainMesh(result);
  }

  private classify(mesh: PlainMesh, searchSelfIntersections: boolean) {
    if (this.module) return reportToShortKey(reportFromLongKey(new TextDecoder().decode(this.module.run(writeMeshRequest(classifyHeader(searchSelfIntersections), [mesh])))));
    return reportToShortKey(this.engine.classify(fromPlainMesh(mesh), searchSelfIntersections));
  }
}
