import { describe, expect, it } from "vitest";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { unitCube } from "../testing/solids";
import type { BooleanOperation } from "../wire/mesh_request";
import { combineSolids, type CombinationJobs } from "./solid_combination";

interface Call {
  key: string;
  operation: BooleanOperation;
  operands: readonly (TriMesh | null)[];
  answer(mesh: TriMesh | null): void;
  cancel(): void;
}

/** Jobs the test answers one by one; each answer is a cube at a new place so that results can be told apart. */
class ManualJobs implements CombinationJobs {
  readonly calls: Call[] = [];
  readonly cancelled: string[] = [];
  cancelKeysStartingWith(_owner: string, prefix: string): void {
    for (const call of this.calls) {
      if (call.key.startsWith(prefix) && !this.cancelled.includes(call.key)) {
        this.cancelled.push(call.key);
        call.cancel();
      }
    }
  }
  submit(_owner: string, key: string, operation: BooleanOperation, operands: readonly (TriMesh | null)[], options: { onCancel?: () => void } = {}): Promise<TriMesh | null> {
    return new Promise((resolve) =>
      this.calls.push({
        key,
        operation,
        operands,
        answer: resolve,
        cancel: () => {
          options.onCancel?.();
          resolve(null);
        },
      }),
    );
  }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const [a, b, c, d, e] = [0, 2, 4, 6, 8].map((x) => unitCube(x));

describe("combineSolids", () => {
  it("unites both lists at once, then intersects in turn and subtracts, each under its key", async () => {
    const jobs = new ManualJobs();
    const combined = combineSolids(jobs, "el", ":k", { union: [a, null, b, new TriMesh(true)], intersect: [c], subtract: [d, e] });
    await flush();
    expect(jobs.calls.map((call) => [call.key, call.operation, call.operands.length])).toEqual([[":k:a", "union", 2], [":k:s", "union", 2]]);
    const [base, subtrahend, intersected, result] = [unitCube(10), unitCube(12), unitCube(14), unitCube(16)];
    jobs.calls[0]!.answer(base);
    jobs.calls[1]!.answer(subtrahend);
    await flush();
    expect([jobs.calls[2]!.key, jobs.calls[2]!.operands]).toEqual([":k:i0", [base, c]]);
    jobs.calls[2]!.answer(intersected);
    await flush();
    expect([jobs.calls[3]!.key, jobs.calls[3]!.operation, jobs.calls[3]!.operands]).toEqual([":k:sub", "subtract", [intersected, subtrahend]]);
    jobs.calls[3]!.answer(result);
    expect(await combined).toBe(result);
  });

  it("a single operand is the base itself, none gives an empty mesh, and a step without result keeps its input", async () => {
    const jobs = new ManualJobs();
    expect(await combineSolids(jobs, "el", ":k", { union: [a], intersect: [], subtract: [] })).toBe(a);
    expect((await combineSolids(jobs, "el", ":k", { union: [null], intersect: [], subtract: [] }))?.triangleCount).toBe(0);
    expect(jobs.calls).toHaveLength(0);
    const kept = combineSolids(jobs, "el", ":k", { union: [a], intersect: [b], subtract: [] });
    await flush();
    jobs.calls[0]!.answer(null);
    expect(await kept).toBe(a);
  });

  it("a cancelled step ends the combination with no result", async () => {
    const jobs = new ManualJobs();
    const combined = combineSolids(jobs, "el", ":k", { union: [a, b], intersect: [c], subtract: [d, e] });
    await flush();
    jobs.calls[0]!.answer(unitCube(10));
    jobs.calls[1]!.cancel();
    expect(await combined).toBeNull();
    await flush();
    expect(jobs.calls).toHaveLength(2);
  });

  it("a new combination under the key cancels the earlier one's later step, and one no longer wanted submits no further step", async () => {
    const jobs = new ManualJobs();
    let firstWanted = true;
    const first = combineSolids(jobs, "el", ":k", { union: [a, b], intersect: [c], subtract: [] }, () => firstWanted);
    await flush();
    jobs.calls[0]!.answer(unitCube(10));
    await flush();
    expect(jobs.calls.map((call) => call.key)).toEqual([":k:a", ":k:i0"]);
    firstWanted = false;
    const second = combineSolids(jobs, "el", ":k", { union: [d, e], intersect: [], subtract: [] });
    expect(jobs.cancelled).toEqual([":k:a", ":k:i0"]);
    expect(await first).toBeNull();
    await flush();
    const result = unitCube(20);
    jobs.calls[2]!.answer(result);
    expect(await second).toBe(result);
    const unwanted = combineSolids(jobs, "el", ":j", { union: [a, b], intersect: [c], subtract: [] }, () => jobs.calls.length < 4);
    await flush();
    jobs.calls[3]!.answer(unitCube(30));
    expect(await unwanted).toBeNull();
    expect(jobs.calls).toHaveLength(4);
  });
});
