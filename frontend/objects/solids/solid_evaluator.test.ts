import { describe, expect, it } from "vitest";
import { PlanElement } from "../../document/elements/plan_element";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { MeshOpCounters } from "../../mesh/client/mesh_op_counters";
import { unitCube } from "../../mesh/testing/solids";
import { CsgNode } from "./csg_node";
import { SolidEvaluator, type EvaluatorClock } from "./solid_evaluator";
import type { EvaluatedSolid, SolidElement, SolidJobs, SolidRequestKind, SolidResult } from "./solid_source";
import { TriangleMesh } from "./triangle_mesh";

/** A clock the test moves; each start costs `startMs`; frames run when the test says so. */
class ManualClock implements EvaluatorClock {
  time = 0;
  frames: (() => void)[] = [];
  now(): number {
    return this.time;
  }
  frameLoopRunning(): boolean {
    return true;
  }
  nextFrame(callback: () => void): void {
    this.frames.push(callback);
  }
  runFrame(): void {
    const frames = this.frames.splice(0);
    for (const frame of frames) frame();
  }
}

/** A solid that is ready once started `needed` times; `deps` must be ready first. */
class FakeSolid extends PlanElement implements EvaluatedSolid {
  starts = 0;
  deps: [SolidElement, SolidRequestKind][] = [];
  constructor(
    id: string,
    private readonly needed = 1,
  ) {
    super();
    this.id = id;
  }
  isReady(): boolean {
    return this.starts >= this.needed;
  }
  isBusy(): boolean {
    return false;
  }
  isBeingEdited(): boolean {
    return false;
  }
  dependencies(): [SolidElement, SolidRequestKind][] {
    return this.deps;
  }
  start(): void {
    this.starts++;
  }
  result(): SolidResult {
    return { mesh: new TriMesh(true), final: this.isReady(), version: this.starts };
  }
}

function setUp() {
  const reports: [string, string, string][] = [];
  const clock = new ManualClock();
  const completions: number[] = [];
  const evaluator = new SolidEvaluator({
    clock,
    counters: new MeshOpCounters(),
    report: (context, error, id) => reports.push([context, (error as Error).message, id]),
    onComplete: () => completions.push(clock.time),
  });
  return { evaluator, clock, reports, completions };
}

describe("SolidEvaluator", () => {
  it("starts dependencies first and removes what is ready", () => {
    const { evaluator, completions } = setUp();
    const leaf = new FakeSolid("leaf");
    const top = new FakeSolid("top");
    top.deps = [[leaf, "composed"]];
    evaluator.request(top, "self");
    expect([leaf.starts, top.starts, evaluator.registeredCount, completions.length]).toEqual([1, 1, 0, 1]);
  });

  it("reports a dependency cycle once and still evaluates the rest", () => {
    const { evaluator, reports } = setUp();
    const a = new FakeSolid("a");
    const b = new FakeSolid("b");
    const other = new FakeSolid("other");
    a.deps = [[b, "composed"], [other, "composed"]];
    b.deps = [[a, "composed"]];
    evaluator.request(a, "composed");
    expect(reports).toEqual([["solid evaluation", "dependency cycle at composed", "a"]]);
    expect(other.isReady()).toBe(true);
  });

  it("gives a pair up after five starts without progress", () => {
    const { evaluator, reports } = setUp();
    const stuck = new FakeSolid("stuck", Infinity);
    evaluator.request(stuck, "self");
    for (let pass = 0; pass < 6; pass++) evaluator.resume();
    expect(stuck.starts).toBe(5);
    expect(reports).toEqual([["solid evaluation", "self made no progress after 5 starts — giving up", "stuck"]]);
    expect(evaluator.registeredCount).toBe(0);
  });

  it("announces results that come in after their request (a pass resumed on a later frame), not those of the request's own pass", () => {
    const later: number[] = [];
    const { evaluator, clock } = setUp();
    evaluator.onLaterResults = () => later.push(clock.time);
    const quick = new FakeSolid("quick");
    evaluator.request(quick, "self");
    expect([quick.isReady(), later]).toEqual([true, []]);
    // A slow first start: the second waits for the next frame.
    const slow = new FakeSolid("slow");
    slow.start = () => {
      slow.starts++;
      clock.time += 20;
    };
    const waiting = new FakeSolid("waiting");
    const top = new FakeSolid("top");
    top.deps = [[slow, "self"], [waiting, "self"]];
    evaluator.request(top, "self");
    expect([slow.isReady(), waiting.isReady(), later]).toEqual([true, false, []]);
    clock.runFrame();
    expect([waiting.isReady(), top.isReady(), later]).toEqual([true, true, [20]]);
  });

  it("an exception removes the pair and is reported", () => {
    const { evaluator, reports } = setUp();
    const broken = new FakeSolid("broken");
    broken.start = () => {
      throw new Error("no mesh");
    };
    evaluator.request(broken, "self");
    expect([reports, evaluator.registeredCount]).toEqual([[["solid evaluation", "no mesh", "broken"]], 0]);
  });

  it("200 boolean nodes under one node settle over fixed-latency jobs, and no pass runs beyond 12 ms plus one start", async () => {
    const { evaluator, clock } = setUp();
    const startMs = 0.5;
    const pending: (() => void)[] = [];
    const jobs: SolidJobs = {
      submit: (_owner, _key, _op, operands) => {
        clock.time += startMs;
        return new Promise((resolve) => pending.push(() => resolve(operands[0] ?? null)));
      },
    };
    evaluator.jobs = jobs;
    const nodes = Array.from({ length: 200 }, (_, i) => {
      const node = new CsgNode();
      node.id = `n${i}`;
      for (const x of [0, 0.5]) {
        const operand = new TriangleMesh();
        operand.mesh = unitCube(x);
        node.addChildren([operand]);
      }
      return node;
    });
    const passes: number[] = [];
    let passStart = 0;
    const measure = (run: () => void) => {
      passStart = clock.time;
      run();
      passes.push(clock.time - passStart);
    };
    const top = new CsgNode();
    top.id = "top";
    top.addChildren(nodes);
    measure(() => evaluator.request(top, "self"));
    let frames = 0;
    while ((clock.frames.length > 0 || pending.length > 0) && frames < 1000) {
      frames++;
      clock.time += 16;
      measure(() => clock.runFrame());
      // A fixed latency: each frame the answers of the jobs sent before it arrive.
      for (const answer of pending.splice(0)) answer();
      // The answers pass the combination's steps before the nodes see them.
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(nodes.every((node) => node.status === "complete")).toBe(true);
    expect(top.status).toBe("complete");
    expect(Math.max(...passes)).toBeLessThanOrEqual(12 + startMs);
    expect(frames).toBeGreaterThan(1);
  });
});
