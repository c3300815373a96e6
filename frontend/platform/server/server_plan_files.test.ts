// @vitest-environment happy-dom
// "Save" of a server plan writes its computed meshes only when the setting
// "Store computed solids on the server" is on.
import { describe, expect, it, vi } from "vitest";
import type { DocumentFiles } from "../session/document_files";
import type { PlatformBridge } from "../platform_bridge";
import type { ServerClient } from "./server_client";
import { ServerPlanFiles } from "./server_plan_files";

describe("server plan files", () => {
  it.each([
    [false, [false]],
    [true, [true]],
  ])("Save with the server's mesh setting %s writes the plan with meshes %j", async (meshesOnServer, asked) => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const serialized: boolean[] = [];
    const uploads: string[] = [];
    const client = { uploadFile: async (path: string) => (uploads.push(path), { status: "ok", details: null }) } as unknown as ServerClient;
    const plans = new ServerPlanFiles({
      client: () => client,
      files: {} as DocumentFiles,
      bridge: {} as PlatformBridge,
      serialize: (withMeshes) => (serialized.push(withMeshes), new Uint8Array([60])),
      meshesOnServer: () => meshesOnServer,
    });
    expect(await plans.save({ serviceId: "server", path: "plans/yard.qzf", name: "yard.qzf" })).toBe(true);
    expect([serialized, uploads]).toEqual([asked, ["plans/yard.qzf"]]);
  });
});
