import { describe, expect, it, vi } from "vitest";
import { ParametricElement } from "../../document/elements/parametric_element";
import { TriMesh } from "../../render/mesh/tri_mesh";
import type { SolidRequestKind, SolidResult, SolidServices } from "../solids/solid_source";
import { waitForMesh } from "./mesh_waiter";

/** A solid whose result lands after a number of requests; with `empty` it lands without a mesh. */
class LateSolid extends ParametricElement {
  requests = 0;
  readonly own = new TriMesh(true);
  readonly composed = new TriMesh(true);
  constructor(private readonly landsAfter: number, private readonly empty = false) {
    super();
    this.id = "late";
  }
  isReady(): boolean {
    return this.requests >= this.landsAfter;
  }
  isBusy(): boolean {
    return !this.isReady();
  }
  isBeingEdited(): boolean {
    return false;
  }
  dependencies(): [] {
    return [];
  }
  start(_kind: SolidRequestKind, _services: SolidServices): void {}
  result(): SolidResult | undefined {
    return this.isReady() && !this.empty ? { mesh: this.own, final: true, version: 1 } : undefined;
  }
  composedMesh(): TriMesh {
    return this.composed;
  }
}

function services(solid: LateSolid) {
  return { request: vi.fn(() => void solid.requests++), cancelOwner: vi.fn() };
}

describe("waitForMesh", () => {
  it("asks at each interval and answers the result as soon as it is ready", async () => {
    const solid = new LateSolid(3);
    const sleep = vi.fn(async () => {});
    const mesh = await waitForMesh(solid, "composed", services(solid), { sleep, intervalMs: 40 });
    expect(mesh).toBe(solid.own);
    expect(sleep.mock.calls).toEqual([[40], [40]]);
  });

  it("stops with no result when the element is edited during the wait, and asks no more", async () => {
    const solid = new LateSolid(5);
    const asked = services(solid);
    const sleep = async () => {
      if (solid.requests === 2) solid.parameters.set("height", "f", 4);
    };
    expect(await waitForMesh(solid, "composed", asked, { sleep })).toBeUndefined();
    expect(asked.request).toHaveBeenCalledTimes(2);
    expect(asked.cancelOwner).not.toHaveBeenCalled();
  });

  it("stops with no result when the caller cancels, dropping the element's jobs", async () => {
    const solid = new LateSolid(5);
    const asked = services(solid);
    let cancelled = false;
    const mesh = await waitForMesh(solid, "self", asked, { cancelled: () => cancelled, sleep: async () => void (cancelled = true) });
    expect(mesh).toBeUndefined();
    expect(asked.cancelOwner).toHaveBeenCalledWith("late");
  });

  it.each([
    ["self", "composed"],
    ["composed", "composed"],
    ["carve", "none"],
  ] as const)("a ready %s result without a mesh gives the %s mesh", async (kind, expected) => {
    const solid = new LateSolid(1, true);
    const mesh = await waitForMesh(solid, kind, services(solid), { sleep: async () => {} });
    expect(mesh).toBe(expected === "composed" ? solid.composed : undefined);
  });
});
