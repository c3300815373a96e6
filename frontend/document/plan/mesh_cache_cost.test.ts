import { gunzipSync, gzipSync } from "node:zlib";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ParametricElement } from "../elements/parametric_element";
import { readDocumentText } from "../syntax/layout_reader";
import { encodePlanDocument, PlanDocument, readPlanDocument } from "./plan_document";
import { PlanModel } from "./plan_model";
import { meshCacheCost } from "./mesh_cache_cost";
import { planRegistry } from "./testing/plan_fixtures";

class Block extends ParametricElement {
  override type = "Block";
}

afterEach(() => vi.unstubAllGlobals());

function planWithCache(): PlanDocument {
  const registry = planRegistry();
  registry.register("Block", () => new Block());
  const mesh = Array.from({ length: 300 }, (_, i) => `${i * 0.37},${i * 1.1},${i % 7}`).join(" ");
  const plan = new PlanDocument(new PlanModel(), { registry });
  readPlanDocument(readDocumentText(`<Plan version="5"><Block id="1"><MeshCache v="${mesh}"/></Block></Plan>`)!, plan);
  return plan;
}

describe("meshCacheCost", () => {
  it("compares the gzip sizes of the plan with and without its stored meshes", async () => {
    const plan = planWithCache();
    const cost = await meshCacheCost(plan, { meshCachePolicy: "all" });
    const withCache = encodePlanDocument(plan, { meshCachePolicy: "all" });
    const withoutCache = encodePlanDocument(plan, { meshCachePolicy: "none" });
    expect(new TextDecoder().decode(withCache)).toContain("MeshCache");
    expect(cost?.compressed).toBe(true);
    // gzip streams of the same text may differ in their header bytes, not in their size class.
    expect(Math.abs(cost!.withCache - gzipSync(withCache).length)).toBeLessThan(16);
    expect(Math.abs(cost!.withoutCache - gzipSync(withoutCache).length)).toBeLessThan(16);
    expect(cost!.withCache).toBeGreaterThan(cost!.withoutCache + 1000);
    expect(gunzipSync(gzipSync(withoutCache)).toString()).not.toContain("MeshCache");
  });

  it("counts raw bytes without compression streams", async () => {
    vi.stubGlobal("CompressionStream", undefined);
    const plan = planWithCache();
    expect(await meshCacheCost(plan, { meshCachePolicy: "all" })).toEqual({
      withCache: encodePlanDocument(plan, { meshCachePolicy: "all" }).length,
      withoutCache: encodePlanDocument(plan, { meshCachePolicy: "none" }).length,
      compressed: false,
    });
  });

  it("logs and answers nothing when the plan cannot be written", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const plan = planWithCache();
    vi.spyOn(plan.model.elements[0]!, "toNode").mockImplementation(() => {
      throw new Error("broken element");
    });
    expect(await meshCacheCost(plan)).toBeUndefined();
    expect(error.mock.calls[0]?.[0]).toBe("Could not measure the mesh cache cost");
  });
});
