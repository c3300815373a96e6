import { afterEach, describe, expect, it, vi } from "vitest";
import { setErrorReporter } from "../../platform/core/report_error";
import { toPlainMesh } from "../../render/mesh/plain_mesh";
import { MeshOpClient } from "../client/mesh_op_client";
import { MeshOpCounters } from "../client/mesh_op_counters";
import { FakeTransport } from "../testing/fake_transport";
import { recordingEngine, unitCube } from "../testing/solids";
import { MeshJobService } from "./mesh_job_service";
import { combineSolids } from "./solid_combination";

/** `small`: whether small jobs run on the main thread (else every job goes through a transport). */
function setUp(options: { poolSize?: number; small?: boolean } = {}) {
  const transports: FakeTransport[] = [];
  const counters = new MeshOpCounters();
  const engine = recordingEngine();
  const lines: string[] = [];
  const service = new MeshJobService({
    poolSize: options.poolSize ?? 2,
    ...(options.small ? {} : { smallJobLimit: 0 }),
    engine,
    counters,
    log: (line) => lines.push(line),
    logAfterIdleMs: 0,
    makeClient: () =>
      new MeshOpClient({
        counters,
        engine,
        transport: () => {
          const transport = new FakeTransport();
          transports.push(transport);
          return transport;
        },
      }),
  });
  /** Answers the oldest unanswered run message of a transport with a cube. */
  const answer = (transport: FakeTransport, id = transport.posted.length) => transport.answer({ t: "result", id, m: toPlainMesh(unitCube()) });
  return { service, transports, answer, counters, engine, lines };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => setErrorReporter(null));

describe("MeshJobService", () => {
  it.each([
    {
      name: "an empty submit resolves null without the queue",
      run: async ({ service, transports }: ReturnType<typeof setUp>) => {
        expect(await service.submit("a", ":x", "union", [])).toBeNull();
        expect(transports).toHaveLength(0);
      },
    },
    {
      name: "two submits with the same key: the first resolves null, the second delivers a mesh",
      run: async ({ service, transports, answer }: ReturnType<typeof setUp>) => {
        const cancelled = vi.fn();
        const first = service.submit("a", ":x", "union", [unitCube()], { onCancel: cancelled });
        const second = service.submit("a", ":x", "union", [unitCube()]);
        answer(transports[0]!, 1);
        answer(transports[1]!, 1);
        expect(await first).toBeNull();
        expect((await second)?.triangleCount).toBe(12);
        expect(cancelled).toHaveBeenCalledTimes(1);
      },
    },
    {
      name: "a same-key cancel can be turned off",
      run: async ({ service, transports, answer }: ReturnType<typeof setUp>) => {
        const first = service.submit("a", ":x", "union", [unitCube()]);
        const second = service.submit("a", ":x", "union", [unitCube()], { cancelSameKey: false });
        answer(transports[0]!, 1);
        answer(transports[1]!, 1);
        expect([(await first)?.triangleCount, (await second)?.triangleCount]).toEqual([12, 12]);
      },
    },
    {
      name: "a queued job waits for a free client; cancelOwner removes it and marks the running one",
      run: async ({ service, transports, answer }: ReturnType<typeof setUp>) => {
        const running = service.submit("a", ":1", "union", [unitCube()]);
        const other = service.submit("b", ":1", "union", [unitCube()]);
        const queued = service.submit("a", ":2", "union", [unitCube()]);
        expect(service.status()).toMatchObject({ pending: 3, active: 2, queued: 1 });
        expect([...service.busyElements()]).toEqual([["a", "running"], ["b", "running"]]);
        service.cancelOwner("a");
        expect(await queued).toBeNull();
        expect(service.status()).toMatchObject({ pending: 1, active: 1, queued: 0 });
        answer(transports[0]!, 1);
        answer(transports[1]!, 1);
        expect([await running, (await other)?.triangleCount]).toEqual([null, 12]);
      },
    },
  ])("$name", async ({ run }) => {
    await run(setUp({ poolSize: 2 }));
  });

  it("cancelAll cancels queued and running jobs; a result after the cancel never reaches the caller and each callback fires once", async () => {
    const { service, transports, answer } = setUp({ poolSize: 1 });
    const finished = vi.fn();
    service.onFinished(finished);
    const onCancel = vi.fn();
    const running = service.submit("a", ":1", "union", [unitCube()], { onCancel });
    const queued = service.submit("b", ":1", "union", [unitCube()], { onCancel });
    service.cancelAll();
    expect(await queued).toBeNull();
    answer(transports[0]!, 1);
    expect(await running).toBeNull();
    expect(onCancel).toHaveBeenCalledTimes(2);
    expect(finished).not.toHaveBeenCalled();
  });

  it("logs the statistics once small jobs alone have run", async () => {
    const { service, lines } = setUp({ small: true });
    await service.submit("a", ":x", "union", [unitCube()]);
    await flush();
    expect(lines.filter((line) => line.startsWith("Mesh ops [main-small]: 1 ops"))).toHaveLength(1);
  });

  it("small jobs run at once on the main thread, and cancel their key too", async () => {
    const { service, transports, counters, engine, answer } = setUp({ small: true });
    const slow = service.submit("a", ":x", "union", [unitCube(), ...Array.from({ length: 50 }, () => unitCube())]);
    const small = await service.submit("a", ":x", "union", [unitCube()]);
    expect(small?.triangleCount).toBe(12);
    answer(transports[0]!, 1);
    expect(await slow).toBeNull();
    expect([engine.calls, counters.transports.get("main-small")?.ops, transports[0]!.posted.length]).toEqual([["union"], 1, 1]);
  });

  it("reports a throwing callback as a background handler failure with the owner, and tells the finished listeners", async () => {
    const { service, transports } = setUp();
    const reports: [string, string | undefined][] = [];
    setErrorReporter((context, _error, element) => reports.push([context, element]));
    const errorSpy = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const finished: [string | undefined, string | undefined][] = [];
    service.onFinished((owner, failure) => finished.push([owner, failure?.message]));
    const failing = service.submit("a", ":x", "subtract", [unitCube()]);
    transports[0]!.answer({ t: "error", id: 1, msg: "open mesh" });
    await expect(failing).rejects.toThrow("open mesh");
    expect(finished).toEqual([["a", "open mesh"]]);
    const cancelled = service.submit("b", ":x", "union", [unitCube()], {
      onCancel: () => {
        throw new Error("handler broke");
      },
    });
    service.cancelOwner("b");
    transports[0]!.answer({ t: "result", id: 2, m: null });
    expect(await cancelled).toBeNull();
    errorSpy.mockRestore();
    expect(reports).toEqual([["background op cancel handler", "b"]]);
  });

  it("pause holds the queue and the finished notices until resume; the status listener hears every change", async () => {
    const { service, transports, answer, lines } = setUp({ poolSize: 1 });
    const statuses: number[] = [];
    service.onStatus((status) => statuses.push(status.pending));
    const finished = vi.fn();
    service.onFinished(finished);
    const first = service.submit("a", ":1", "union", [unitCube()]);
    service.pause();
    const second = service.submit("b", ":1", "union", [unitCube()]);
    answer(transports[0]!, 1);
    await first;
    expect([finished.mock.calls.length, transports[0]!.posted.length]).toEqual([0, 1]);
    service.resume();
    expect(finished).toHaveBeenCalledWith("a", undefined);
    answer(transports[0]!, 2);
    expect((await second)?.triangleCount).toBe(12);
    expect(statuses.at(-1)).toBe(0);
    await flush();
    expect(lines[0]).toMatch(/^Mesh ops \[worker\]: 2 ops, \d+ ms \(max \d+\), tris 24→24$/);
  });

  it("makes the analysis client on first use and a new one after stopAnalysis; terminate ends everything", async () => {
    const { service, transports } = setUp();
    void service.classify(unitCube()).catch(() => undefined);
    expect(transports).toHaveLength(1);
    service.stopAnalysis();
    expect(transports[0]!.terminated).toBe(true);
    void service.classify(unitCube()).catch(() => undefined);
    const job = service.submit("a", ":1", "union", [unitCube()]);
    service.terminate();
    expect(await job).toBeNull();
    expect(transports.every((t) => t.terminated)).toBe(true);
    expect(await service.submit("a", ":1", "union", [unitCube()])).toBeNull();
  });
});

describe("the solid combination through the job service", () => {
  it("runs the combination's steps as jobs of the owner under the key's suffixes", async () => {
    const { service, transports, answer } = setUp({ poolSize: 2 });
    const combined = combineSolids(service, "el", ":body", { union: [unitCube(0), unitCube(0.5)], intersect: [], subtract: [unitCube(0.2), unitCube(0.7)] });
    expect(new Set(service.busyElements().keys())).toEqual(new Set(["el"]));
    answer(transports[0]!, 1);
    answer(transports[1]!, 1);
    await flush();
    await flush();
    // The two unions ran side by side on the two clients; the subtraction follows on the first free one.
    const ops = transports.map((t) => t.posted.filter((m) => m.t === "run").map((m) => (m as { op: string }).op));
    expect(ops).toEqual([["union", "subtract"], ["union"]]);
    answer(transports[0]!, 2);
    expect((await combined)?.triangleCount).toBe(12);
  });

  it("a new combination of the owner cancels the earlier one's running step under another suffix, not other owners' or keys' jobs", async () => {
    const { service, transports, answer } = setUp({ poolSize: 3 });
    const first = combineSolids(service, "el", ":body", { union: [unitCube(0), unitCube(0.5)], intersect: [unitCube(0.2)], subtract: [] });
    answer(transports[0]!, 1);
    await flush();
    await flush();
    const other = service.submit("other", ":body:i0", "union", [unitCube()]);
    const own = service.submit("el", ":shape", "union", [unitCube()]);
    const second = combineSolids(service, "el", ":body", { union: [unitCube(0), unitCube(0.6)], intersect: [], subtract: [] });
    // The earlier intersection still runs on its worker but no longer counts; the new union waits for a client.
    expect(service.status()).toMatchObject({ active: 2, queued: 1 });
    for (const transport of transports) answer(transport);
    await flush();
    expect(await first).toBeNull();
    expect((await other)?.triangleCount).toBe(12);
    expect((await own)?.triangleCount).toBe(12);
    // The new union took the freed first client.
    answer(transports[0]!);
    await flush();
    expect((await second)?.triangleCount).toBe(12);
  });
});
