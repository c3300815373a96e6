import { beforeAll, describe, expect, it } from "vitest";
import { createElementContext } from "../../document/elements/element_context";
import { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { MeshOpCounters } from "../../mesh/client/mesh_op_counters";
import { NativeMeshTransport } from "../../mesh/client/native_transport";
import { loadTestModule, moduleInvoke } from "../../mesh/testing/tessel_wasm";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { ParametricObject } from "../framework/parametric_object";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { SolidEvaluator } from "../solids/solid_evaluator";
import type { SolidJobs } from "../solids/solid_source";
import { BRIDGE } from "./bridge";
import { BRIDGE_KINDS, MOVABLE_KINDS } from "./bridge_declarations";

const manualClock = { now: () => 0, frameLoopRunning: () => false, nextFrame: () => {} };
let client: MeshOpClient;
let jobs: SolidJobs;

beforeAll(async () => {
  const tessel = await loadTestModule();
  client = new MeshOpClient({ transport: () => new NativeMeshTransport(moduleInvoke(tessel)), counters: new MeshOpCounters() });
  jobs = { submit: (_owner, _key, operation, operands) => client.boolean(operation, operands) };
});

function bridge(kind: string, values: Record<string, number | string> = {}): ParametricObject {
  const element = new ParametricObject(BRIDGE);
  element.id = `bridge-${kind}`;
  element.context = createElementContext({ scale: 1 });
  element.setKind(kind);
  for (const [name, value] of Object.entries(values)) element.parameters.set(name, typeof value === "string" ? "s" : "f", value);
  return element;
}

async function finalMesh(element: ParametricObject): Promise<TriMesh> {
  const evaluator = new SolidEvaluator({ jobs, clock: manualClock, report: (_c, error) => console.error(error) });
  evaluator.request(element, "self");
  for (let i = 0; i < 400 && !element.isReady("self"); i++) await new Promise((resolve) => setTimeout(resolve, 0));
  expect(element.status).toBe("complete");
  return element.mesh();
}

describe("ParamBridge unions", () => {
  it.each(BRIDGE_KINDS.map((kind) => kind.id))("%s (movable ones 0.3 open) unites to a manifold-watertight body that manifold-3d accepts", async (kind) => {
    const element = bridge(kind, MOVABLE_KINDS.has(kind) ? { openPercent: 0.3 } : {});
    const mesh = await finalMesh(element);
    const report = await client.classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
    expect(await acceptedAsManifold(mesh)).toBe(true);
  }, 60000);
});
