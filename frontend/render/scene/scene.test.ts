import { describe, expect, it, vi } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { boxMesh } from "../mesh/box_builder";
import { meshToRenderBuffers } from "../mesh/render_conversion";
import { BuiltinMaterials } from "../materials/builtin_materials";
import { PICK_ALL, PICK_NORMAL, PICK_SOLID } from "./pick";
import { RenderGroup } from "./render_object";
import { Scene } from "./scene";
import { sphere } from "../../mesh/testing/engine_meshes";

const box = (center: Vec3, w: number, d: number, h: number, id = "brass") =>
  new RenderGroup(meshToRenderBuffers(boxMesh(center, w, d, h, BuiltinMaterials.material(id))));
const ball = (radius: number, segments: number) =>
  new RenderGroup(meshToRenderBuffers(sphere(segments, segments).transformed(Mat4.fromRows([[radius, 0, 0, 0], [0, radius, 0, 0], [0, 0, radius, 0], [0, 0, 0, 1]]))));
const down = (x: number, y: number) => ({ origin: new Vec3(x, y, 1000), direction: new Vec3(0, 0, -1) });

describe("layers and extent", () => {
  it("starts with static and dynamic; unknown layers fail with no layer '<id>", () => {
    const scene = new Scene();
    expect([...scene.layers.keys()]).toEqual(["static", "dynamic"]);
    expect(() => scene.isLayerVisible("plan")).toThrow("no layer 'plan");
    expect(() => scene.addObject("plan", box(new Vec3(), 1, 1, 1))).toThrow("no layer 'plan");
    expect(scene.createLayer("ghosts", {}, true).visible).toBe(false);
  });

  it("leaves hidden and notInExtent layers out of the extent unless all are asked for", () => {
    const scene = new Scene();
    scene.createLayer("grid", { notInExtent: true });
    scene.createLayer("hidden", {}, true);
    scene.addStatic(box(new Vec3(), 10, 10, 10));
    scene.addObject("grid", box(new Vec3(100, 0, 0), 10, 10, 10));
    scene.addObject("hidden", box(new Vec3(-500, 0, 0), 10, 10, 10));
    expect(scene.extent().upper.x).toBe(5);
    expect(scene.extent(true).upper.x).toBe(105);
    expect(scene.extent(true).lower.x).toBe(-5);
    scene.addInstance(box(new Vec3(), 2, 2, 2), Mat4.translation(0, 50, 0));
    expect(scene.extent().upper.y).toBe(51);
  });

  it("keeps a layer's bounds while its content stays, and sees objects changed in place", () => {
    const scene = new Scene();
    scene.createLayer("handles", { notInExtent: true, notPickable: true });
    const piece = box(new Vec3(), 10, 10, 10);
    scene.addStatic(piece);
    const bounds = vi.spyOn(piece, "bounds");
    expect(scene.extent().upper.x).toBe(5);
    scene.clearLayer("handles");
    scene.addObject("handles", box(new Vec3(100, 0, 0), 10, 10, 10));
    expect([scene.extent().upper.x, scene.extent(true).upper.x, bounds.mock.calls.length]).toEqual([5, 105, 1]);
    // An object whose buffers change while it is in the scene: no scene call announces it.
    piece.add(box(new Vec3(0, 0, 50), 10, 10, 10).meshes()[0]!);
    expect(scene.extent().upper.z).toBe(55);
  });

  it("clearing a layer removes its objects and the instances that obey it", () => {
    const scene = new Scene();
    scene.addStatic(box(new Vec3(), 1, 1, 1));
    scene.addInstance(box(new Vec3(), 1, 1, 1), new Mat4(), undefined, false, "dynamic");
    scene.addInstance(box(new Vec3(), 1, 1, 1), new Mat4());
    scene.clearLayer("static");
    expect([scene.layer("static").objects.length, scene.instances.map((i) => i.layerId)]).toEqual([0, ["dynamic"]]);
  });
});

describe("animated materials", () => {
  it("are shown while a visible object or instance uses a program that changes with time", () => {
    const scene = new Scene();
    scene.createLayer("ponds", {}, true);
    const withProgram = (program: string) => {
      const group = box(new Vec3(), 1, 1, 1);
      for (const mesh of group.meshes()) mesh.program = program;
      return group;
    };
    scene.addStatic(withProgram("wood"));
    expect(scene.showsAnimatedMaterial()).toBe(false);
    scene.addObject("ponds", withProgram("water"));
    expect(scene.showsAnimatedMaterial()).toBe(false);
    scene.setLayerVisible("ponds", true);
    expect(scene.showsAnimatedMaterial()).toBe(true);
    scene.clearLayer("ponds");
    scene.addInstance(withProgram("fire"), new Mat4());
    expect(scene.showsAnimatedMaterial()).toBe(true);
  });
});

describe("shared-object slots", () => {
  it("gives first-seen objects a slot with a new generation and reuses freed slots", () => {
    const scene = new Scene();
    const a = box(new Vec3(), 1, 1, 1);
    const b = box(new Vec3(), 1, 1, 1);
    const first = scene.addInstance(a, new Mat4());
    const second = scene.addInstance(a, Mat4.translation(5, 0, 0));
    expect([first.slot, second.slot, scene.generation]).toEqual([0, 0, 1]);
    scene.removeInstances([first, second]);
    scene.releaseSharedObjects([a]);
    expect([scene.freeSlots, scene.generation, scene.slots[0] === a]).toEqual([[0], 2, false]);
    expect(scene.addInstance(b, new Mat4()).slot).toBe(0);
    expect(scene.generation).toBe(3);
  });

  it("keeps the slot of a shared object that an instance still uses", () => {
    const scene = new Scene();
    const a = box(new Vec3(), 1, 1, 1);
    scene.addInstance(a, new Mat4());
    scene.releaseSharedObjects([a]);
    expect([scene.slotOf.get(a), scene.freeSlots]).toEqual([0, []]);
    scene.markSharedObjectChanged(a);
    expect(scene.slotGenerations[0]).toBe(2);
    scene.clearInstancesAndSharedObjects();
    expect([scene.slots.length, scene.generation]).toEqual([0, 3]);
  });
});

describe("picking", () => {
  it("answers the nearest hit with its detail", () => {
    const scene = new Scene();
    scene.addStatic(box(new Vec3(0, 0, 0), 100, 100, 10, "ballast_granite"));
    scene.addStatic(box(new Vec3(0, 0, 20), 10, 10, 10));
    const hit = scene.pick(down(1, 2), true)!;
    expect(hit.position.z).toBeCloseTo(25);
    expect(hit.normal!.z).toBeCloseTo(1);
    expect([hit.color!.r, hit.metalness, hit.roughness]).toEqual([expect.closeTo(0xfb / 255, 6), 1, expect.closeTo(0.1, 6)]);
    expect(scene.pick(down(500, 0))).toBeUndefined();
  });

  it("gives the same hits once the object and scene hierarchies take over", () => {
    const scene = new Scene();
    scene.addStatic(ball(50, 30));
    for (let i = 0; i < 10; i++) scene.addInstance(box(new Vec3(), 4, 4, 4), Mat4.translation(i * 20 - 90, 60, 0));
    const rays = Array.from({ length: 20 }, (_, i) => down(i * 9 - 90, i % 2 ? 60 : 3 * i - 30));
    const first = rays.map((r) => scene.pick(r)?.distance);
    const again = rays.map((r) => scene.pick(r)?.distance);
    expect(again).toEqual(first);
    expect(first.filter((d) => d !== undefined).length).toBeGreaterThan(5);
  });

  it("instances map hits back to the world; solid-only picking skips noShadow, normal picking hidden instances", () => {
    const scene = new Scene();
    const shared = box(new Vec3(), 10, 10, 10);
    const moved = scene.addInstance(shared, Mat4.translation(100, 0, 0).multiply(Mat4.rotationZ(0.3)), "owner", true);
    const hit = scene.pick(down(100, 0), true)!;
    expect([hit.object, hit.position.z, hit.normal!.z]).toEqual([moved, expect.closeTo(5, 5), expect.closeTo(1, 6)]);
    expect(scene.pick(down(100, 0), false, PICK_SOLID)).toBeUndefined();
    moved.hiddenFromCamera = true;
    scene.contentChanged();
    expect(scene.pick(down(100, 0), false, PICK_NORMAL)).toBeUndefined();
    expect(scene.pick(down(100, 0), false, PICK_ALL)).toBeDefined();
  });

  it("pick-all lists a small object lying on a large slab first", () => {
    const scene = new Scene();
    const slab = box(new Vec3(0, 0, 0), 200, 200, 2);
    const small = box(new Vec3(0, 0, 1.15), 4, 4, 0.3);
    scene.addStatic(slab);
    scene.addStatic(small);
    scene.addStatic(box(new Vec3(0, 0, -50), 10, 10, 2));
    const hits = scene.pickAll(down(0.5, 0.5));
    expect(hits.map((h) => h.object)).toEqual([small, slab]);
    expect(hits[1]!.distance - hits[0]!.distance).toBeCloseTo(0.3);
  });

  it("skips layers that are hidden or not pickable and objects that are never picked", () => {
    const scene = new Scene();
    scene.createLayer("hints", { notPickable: true });
    scene.addObject("hints", box(new Vec3(), 10, 10, 10));
    const arrowLike = box(new Vec3(), 10, 10, 10);
    arrowLike.pickable = false;
    scene.addStatic(arrowLike);
    expect(scene.pick(down(0, 0))).toBeUndefined();
  });
});
