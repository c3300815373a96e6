import { beforeAll, describe, expect, it } from "vitest";
import { toPlainMesh } from "../../render/mesh/plain_mesh";
import { FakeTransport } from "../testing/fake_transport";
import { recordingEngine, unitCube } from "../testing/solids";
import { loadTestModule, moduleInvoke } from "../testing/tessel_wasm";
import type { TesselModule } from "../wasm/tessel_module";
import { MeshWorkerHost } from "../worker/mesh_worker_host";
import type { PageToWorker, WorkerToPage } from "./mesh_messages";
import { MeshOpClient, TERMINATED } from "./mesh_op_client";
import { MeshOpCounters } from "./mesh_op_counters";
import type { MeshTransport } from "./mesh_transport";
import { NativeMeshTransport } from "./native_transport";

function setUp(transport: MeshTransport | undefined) {
  const logs: string[] = [];
  const counters = new MeshOpCounters();
  const engine = recordingEngine();
  const client = new MeshOpClient({ transport: () => transport, engine, counters, log: (message) => logs.push(message) });
  return { client, logs, counters, engine, transport: transport as FakeTransport };
}

const settled = <T>(promise: Promise<T>) => promise.then((value) => ({ value }), (error: unknown) => ({ error }));

/** A transport whose worker is the real worker host with the library's module. */
class ModuleWorkerTransport implements MeshTransport {
  readonly kind = "worker";
  readonly servesStructure = true;
  onMessage: (message: WorkerToPage) => void = () => {};
  private readonly host: MeshWorkerHost;
  readonly started: Promise<void>;

  constructor(tessel: TesselModule) {
    this.host = new MeshWorkerHost((message) => queueMicrotask(() => this.onMessage(structuredClone(message))), recordingEngine());
    this.started = this.host.start(async () => tessel);
  }

  post(message: PageToWorker): void {
    this.host.receive(structuredClone(message));
  }

  terminate(): void {}
}

describe("MeshOpClient with a fake transport", () => {
  it("numbers requests from 1 and posts the operands as plain meshes with ph only when given", () => {
    const { client, transport } = setUp(new FakeTransport());
    void client.union([unitCube(), null]);
    void client.subtract([unitCube()], { ph: "implicit" });
    void client.classify(unitCube(), false);
    const [run, sub, classify] = transport.posted;
    expect([run!.id, sub!.id, classify!.id]).toEqual([1, 2, 3]);
    expect(run).toMatchObject({ t: "run", op: "union" });
    expect(run && "ph" in run).toBe(false);
    expect(sub).toMatchObject({ t: "run", op: "subtract", ph: "implicit" });
    expect(classify).toMatchObject({ t: "classify", dsi: false });
    expect((run as { m: unknown[] }).m[1]).toBeNull();
  });

  it.each([
    {
      name: "a greeting of version 2 moves all work, sent jobs included, to the main thread",
      act: (t: FakeTransport) => t.answer({ t: "ready", v: 2, engine: "wasm" }),
      log: "[mesh-op] the worker speaks message version 2, this build speaks 1 — running mesh operations on the main thread instead. Rebuild the worker with its build script (node frontend/build/build.mjs).",
    },
    {
      name: "a greeting without a version counts as another version",
      act: (t: FakeTransport) => t.answer({ t: "ready" }),
      log: "[mesh-op] the worker speaks message version (none), this build speaks 1 — running mesh operations on the main thread instead. Rebuild the worker with its build script (node frontend/build/build.mjs).",
    },
    {
      name: "an error without an id abandons the transport",
      act: (t: FakeTransport) => t.answer({ t: "error", msg: "mesh worker failed" }),
      log: "[mesh-op] the backend failed (mesh worker failed) — running mesh operations on the main thread",
    },
  ])("$name", async ({ act, log }) => {
    const { client, logs, engine, transport, counters } = setUp(new FakeTransport());
    const first = client.union([unitCube()]);
    const second = client.intersect([unitCube()]);
    act(transport);
    expect(logs).toEqual([log]);
    expect(transport.terminated).toBe(true);
    expect((await first)?.triangleCount).toBe(12);
    expect((await second)?.triangleCount).toBe(12);
    expect(engine.calls).toEqual(["union", "intersect"]);
    await client.union([unitCube()]);
    expect(transport.posted).toHaveLength(2);
    expect(counters.transports.get("main-fallback")?.ops).toBe(3);
  });

  it("an undecodable reply is computed locally and the client falls back for good", async () => {
    const { client, logs, engine, transport } = setUp(new FakeTransport());
    const pending = client.union([unitCube()]);
    transport.answer({ t: "result", id: 1, m: { triangles: [0, 1, 2] } as never });
    expect((await pending)?.triangleCount).toBe(12);
    expect(logs[0]).toBe("[mesh-op] the backend answered in a wire this build cannot read — running on the main thread instead, and not using it again. Is the worker bundle stale?");
    expect(client.isFallenBack).toBe(true);
    await client.union([unitCube()]);
    expect([engine.calls, transport.posted.length]).toEqual([["union", "union"], 1]);
  });

  it("a reply settles its own request, an unknown id is ignored, and the transport name is taken at completion", async () => {
    const { client, transport, counters } = setUp(new FakeTransport());
    const pending = client.union([unitCube(), unitCube(0.5)]);
    transport.answer({ t: "ready", v: 1, engine: "wasm" });
    transport.answer({ t: "result", id: 7, m: null });
    transport.answer({ t: "result", id: 1, m: toPlainMesh(unitCube()) });
    expect((await pending)?.triangleCount).toBe(12);
    expect(counters.transports.get("worker-wasm")).toMatchObject({ ops: 1, trianglesIn: 24, trianglesOut: 12, errors: 0 });
    expect(counters.lines()[1]).toBe("Mesh op kinds: union 1; slices 0 (gap 0 ms)");
  });

  it("an error with an id rejects that request with the message and the worker's stack, counted as an error", async () => {
    const { client, transport, counters } = setUp(new FakeTransport());
    const pending = settled(client.union([unitCube()]));
    transport.answer({ t: "error", id: 1, msg: "mesh wire buffer ends mid-array", st: "at worker" });
    const outcome = (await pending) as { error: Error };
    expect([outcome.error.message, outcome.error.stack]).toEqual(["mesh wire buffer ends mid-array", "at worker"]);
    expect(counters.transports.get("worker")?.errors).toBe(1);
  });

  it("local jobs wait one macrotask; terminate rejects everything with the shared \"terminated\", uncounted", async () => {
    const { client, transport, counters, engine } = setUp(undefined);
    expect(client.transportName).toBe("main-fallback");
    const local = settled(client.union([unitCube()]));
    expect(engine.calls).toEqual([]);
    client.terminate();
    expect(await local).toEqual({ error: TERMINATED });
    expect(counters.transports.size).toBe(0);
    expect(transport).toBeUndefined();
    const worker = setUp(new FakeTransport());
    const sent = settled(worker.client.classify(unitCube()));
    worker.client.terminate();
    expect([await sent, worker.transport.terminated, worker.counters.transports.size]).toEqual([{ error: TERMINATED }, true, 0]);
  });

  it("without a transport, the script engine unites on the main thread", async () => {
    const client = new MeshOpClient({ transport: () => undefined, counters: new MeshOpCounters() });
    const united = await client.union([unitCube(), unitCube(0.5, 0, 0)]);
    expect(united!.bounds().upper.x).toBe(1.5);
    expect((await client.classify(united!)).volume).toBeCloseTo(1.5, 12);
  });

  it("on the main thread the script engine classifies and repairs", async () => {
    const counters = new MeshOpCounters();
    const client = new MeshOpClient({ transport: () => undefined, counters });
    const open = unitCube();
    open.triangles = open.triangles.slice(6);
    const report = await client.classify(open);
    expect([report.watertightClass, report.holes.length]).toEqual(["non-watertight", 1]);
    const closed = await client.structure(open, "fillHoles");
    expect((await client.classify(closed)).watertightClass).toBe("manifold-watertight");
    expect(client.transportName).toBe("main-fallback");
  });

  it("a post that throws makes the client fall back and computes the job locally", async () => {
    const transport = new FakeTransport();
    transport.post = () => {
      throw new Error("DataCloneError");
    };
    const { client, engine, logs } = setUp(transport);
    expect((await client.union([unitCube()]))?.triangleCount).toBe(12);
    expect([client.isFallenBack, engine.calls, logs.length]).toEqual([true, ["union"], 1]);
  });
});

describe("MeshOpClient on the mesh library's module", () => {
  let tessel: TesselModule;
  beforeAll(async () => {
    tessel = await loadTestModule();
  });

  it("half-overlapping unit cubes unite to volume 1.5 through the native transport and through the worker", async () => {
    const native = new MeshOpClient({ transport: () => new NativeMeshTransport(moduleInvoke(tessel)), counters: new MeshOpCounters() });
    const workerTransport = new ModuleWorkerTransport(tessel);
    const worker = new MeshOpClient({ transport: () => workerTransport, counters: new MeshOpCounters() });
    await workerTransport.started;
    for (const client of [native, worker]) {
      const union = await client.union([unitCube(), unitCube(0.5)]);
      const report = await client.classify(union!);
      expect(report.volume).toBeCloseTo(1.5, 9);
      expect(report.watertightClass).toBe("manifold-watertight");
    }
    expect(worker.transportName).toBe("worker-wasm");
    const [viaNative, viaWorker] = await Promise.all([native.classify(unitCube()), worker.classify(unitCube())]);
    expect(viaNative).toEqual(viaWorker);
  });

  it("the library's failure text rejects the request over the native transport", async () => {
    const client = new MeshOpClient({ transport: () => new NativeMeshTransport(async () => Promise.reject("mesh wire buffer ends mid-array")), counters: new MeshOpCounters() });
    await expect(client.union([unitCube()])).rejects.toThrow("mesh wire buffer ends mid-array");
  });

  it("a structure operation under the native transport, no worker at hand, is computed by the script implementation", async () => {
    const engine = recordingEngine();
    const invoked: Uint8Array[] = [];
    const client = new MeshOpClient({ transport: () => new NativeMeshTransport(async (r) => (invoked.push(r), new ArrayBuffer(0))), engine, counters: new MeshOpCounters() });
    expect((await client.structure(unitCube(), "fillHoles"))?.triangleCount).toBe(12);
    expect([engine.calls, invoked.length]).toEqual([["struct:fillHoles"], 0]);
  });

  it("under the native transport a structure operation goes to a worker of its own; terminate ends that worker too", async () => {
    const worker = new FakeTransport();
    const invoked: Uint8Array[] = [];
    const client = new MeshOpClient({
      transport: () => new NativeMeshTransport(async (r) => (invoked.push(r), new ArrayBuffer(0))),
      structureTransport: () => worker,
      engine: recordingEngine(),
      counters: new MeshOpCounters(),
    });
    const repaired = client.structure(unitCube(), "repairAll");
    expect(worker.posted).toMatchObject([{ t: "struct", id: 1, op: "repairAll" }]);
    worker.answer({ t: "result", id: 1, m: toPlainMesh(unitCube()) });
    expect((await repaired).triangleCount).toBe(12);
    expect(invoked.length).toBe(0);
    const pending = settled(client.structure(unitCube(), "fillHoles"));
    client.terminate();
    expect([worker.terminated, await pending]).toEqual([true, { error: TERMINATED }]);
  });

  it("a native answer that is not a mesh buffer is computed locally and the client falls back", async () => {
    const engine = recordingEngine();
    const logs: string[] = [];
    const client = new MeshOpClient({ transport: () => new NativeMeshTransport(async () => new ArrayBuffer(4)), engine, counters: new MeshOpCounters(), log: (m) => logs.push(m) });
    expect((await client.union([unitCube()]))?.triangleCount).toBe(12);
    expect([client.isFallenBack, logs.length]).toEqual([true, 1]);
  });
});
