// @vitest-environment happy-dom
// Saving a server plan: the computed solid meshes stay out of the uploaded
// plan unless `cloudSaveStoreCache` is on.
import { describe, expect, it } from "vitest";
import type { PlatformBridge } from "../platform_bridge";
import type { DocumentFiles } from "../session/document_files";
import type { ServerClient } from "./server_client";
import { ServerPlanFiles } from "./server_plan_files";

describe("saving a server plan", () => {
  it.each([
    [false, "plan without meshes"],
    [true, "plan with meshes"],
  ])("with cloudSaveStoreCache %s the service gets the %s", async (storeCache, expected) => {
    const uploads: [string, string][] = [];
    const client = { uploadFile: async (path: string, bytes: Uint8Array) => (uploads.push([path, new TextDecoder().decode(bytes)]), { status: "ok" }) } as unknown as ServerClient;
    const plans = new ServerPlanFiles({
      client: () => client,
      files: {} as DocumentFiles,
      bridge: {} as PlatformBridge,
      serialize: (withSolidMeshes) => new TextEncoder().encode(withSolidMeshes ? "plan with meshes" : "plan without meshes"),
      storeSolidMeshes: () => storeCache,
    });
    expect(await plans.save({ serviceId: "server", path: "plans/yard.qzf", name: "yard.qzf" })).toBe(true);
    expect(uploads).toEqual([["plans/yard.qzf", expected]]);
  });
});
