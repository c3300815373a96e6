import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { addToolForType, addTools, createFromTool } from "./add_tools";
import { Joint, JointChain, MotionProfile, Toggle } from "./animation";
import { ElementRegistry } from "./element_registry";
import { ElementTexts, ScaleDisplaySelector } from "./element_texts";
import { registerElementTypes } from "./element_types";
import { ParametricElement } from "./parametric_element";
import { newMaterialData } from "../properties/material_value";
import { GeneratedPartMeshes, isPlaceholderPartMaterial, PartInstanceCache } from "./part_instance_cache";

describe("add tools", () => {
  it("lists a group in menu order, with developer-only tools only for developers", () => {
    expect(addTools(false, "buildings").map((t) => t.commandId)).toEqual([
      "add-building",
      "add-tower",
      "add-wind-turbine",
      "new/round-bassin",
      "new/box-bassin",
    ]);
    expect(addTools(true, "buildings").at(-1)?.commandId).toBe("add-carousel");
    expect(addTools(true)).toHaveLength(46);
    expect(addTools(true, "scenery").find((t) => t.commandId === "add-solar-roof")?.strokeWidth).toBe(8);
    expect(addTools(false).every((t) => t.strokeWidth === 3 && !t.developerOnly)).toBe(true);
  });

  it("finds the first tool creating a type, and prepares kinds and palettes", () => {
    const registry = new ElementRegistry();
    registerElementTypes(registry);
    expect(addToolForType("WaterTreatmentBasin")?.commandId).toBe("new/round-bassin");
    const box = createFromTool(addTools(false).find((t) => t.commandId === "new/box-bassin")!, undefined, registry);
    expect((box as ParametricElement).kind).toBe("box_basin");
    const terrain = createFromTool(addToolForType("ParametricTerrain")!, undefined, registry) as ParametricElement;
    expect(terrain.parameters.get("surfacePalette", "enum")).toBe("alpine");
    const shape = addTools(false).find((t) => t.commandId === "add-3d-shape")!;
    expect([shape.command, createFromTool(shape, undefined, registry)]).toEqual(["insertPrimitive", undefined]);
  });
});

describe("part instance cache", () => {
  it("builds one mesh per distinct key, updates only transforms while keys stay and reuses meshes on rebuild", () => {
    const cache = new PartInstanceCache<string>();
    const built: string[] = [];
    const request = (key: string, x: number) => ({ key, part: () => (built.push(key), `mesh ${key}`), transform: Mat4.translation(x, 0, 0) });
    cache.update([request("wheel", 0), request("wheel", 1), request("axle", 2)]);
    const moved = cache.update([request("wheel", 5), request("wheel", 6), request("axle", 7)]);
    expect(moved.map((i) => i.transform.get(0, 3))).toEqual([5, 6, 7]);
    cache.update([request("axle", 0), request("door", 1)]);
    expect(built).toEqual(["wheel", "axle", "door"]);
  });

  it("caches generated meshes with the placeholder material, replaced on each use", () => {
    const uses: string[] = [];
    const meshes = new GeneratedPartMeshes<{ placeholder: boolean }>((mesh, material) => {
      uses.push(material.id ?? "");
      return mesh;
    });
    let generated = 0;
    const generate = (placeholder: Parameters<typeof isPlaceholderPartMaterial>[0]) => (generated++, { placeholder: isPlaceholderPartMaterial(placeholder) });
    const own = { ...newMaterialData(), id: "brass" };
    expect(meshes.get("k", generate, own)).toEqual({ placeholder: true });
    meshes.get("k", generate, own);
    expect([generated, uses]).toEqual([1, ["brass", "brass"]]);
  });
});

describe("animation helpers", () => {
  it("clamps joint values and chains joint transforms down to a named node", () => {
    const arm = new Joint(Mat4.identity(), { maxLength: 5, maxPitch: 1, maxYaw: 0.5 });
    arm.length = 9;
    arm.pitch = 3;
    arm.yaw = -9;
    arm.roll = 10;
    expect([arm.length, arm.pitch, arm.yaw, arm.roll]).toEqual([5, 1, -Math.PI, 2 * Math.PI]);
    const neck = new Joint(Mat4.translation(0, 0, 1), { maxLength: 2, maxPitch: 1, maxYaw: 1 });
    neck.length = 2;
    arm.pitch = 0;
    arm.yaw = 0;
    const chain = new JointChain({ name: "body", joint: arm, children: [{ name: "neck", joint: neck, children: [{ name: "head", children: [] }] }] });
    expect(chain.transformOf("head")!.applyToPoint(new Vec3()).z).toBeCloseTo(8);
    const visited: string[] = [];
    chain.walk((node, rotated, full) => visited.push(`${node.name}:${rotated.get(2, 3)}:${full.get(2, 3)}`));
    expect(visited).toEqual(["body:0:5", "neck:6:8"]);
    expect(chain.transformOf("tail")).toBeUndefined();
  });

  it("a motion profile accelerates, brakes in time and snaps to its target", () => {
    const motion = new MotionProfile(0, 1, 1.5, 4);
    const speeds: number[] = [];
    while (motion.step(0.05)) speeds.push(motion.speed);
    expect(motion.value).toBe(1);
    expect(Math.max(...speeds)).toBeLessThanOrEqual(1.5);
    expect(speeds[0]).toBeCloseTo(0.2);
    expect(speeds.at(-1)!).toBeLessThan(Math.max(...speeds));
  });

  it("a toggle runs to the other end; a copy carries the run over", () => {
    const toggle = new Toggle(0.2);
    toggle.toggle();
    expect(toggle.step(0.1)).toBeCloseTo(0.24);
    const copy = toggle.copy();
    let last: number | undefined;
    for (let i = 0; i < 100; i++) last = copy.step(0.1) ?? last;
    expect([last, copy.step(0.1)]).toEqual([1, undefined]);
    expect(toggle.value).toBeCloseTo(0.24);
  });
});

describe("element texts and the scale selector", () => {
  const texts: Record<string, string> = {
    "app:TrackAnnotation/size": "Size",
    "app:TrackAnnotation/colour": "Colour",
    "app:TrackAnnotation.kmPost/size": "Post size",
    "app:ParamBridge/frame.leaf1": "Leaf 1",
    "scale-selector:model-scale": "Modellmaßstab",
  };
  const lookup = (namespace: string, key: string) => texts[`${namespace}:${key}`];

  it("a second prefix wins where it has the key and falls back to the type's", () => {
    const element = new ElementTexts(lookup, "TrackAnnotation", "TrackAnnotation.kmPost");
    expect([element.text("size", "x"), element.text("colour", "x"), element.text("width", "Width")]).toEqual(["Post size", "Colour", "Width"]);
    const bridge = new ElementTexts(lookup, "ParamBridge");
    expect([bridge.frameLabel("leaf1"), bridge.frameLabel("span2"), bridge.typeLabel()]).toEqual(["Leaf 1", "span2", "ParamBridge"]);
  });

  it("offers model and real-world scale when the plan scale is not 1, writing the choice to its setting", () => {
    const settings = new Map<string, unknown>();
    const access = { get: (k: string) => settings.get(k), set: (k: string, v: unknown) => settings.set(k, v) };
    const told: boolean[] = [];
    expect(ScaleDisplaySelector.forScale(1, access, lookup, () => undefined)).toBeUndefined();
    const selector = ScaleDisplaySelector.forScale(87, access, lookup, (m) => told.push(m))!;
    expect(selector.options().map((o) => o.label)).toEqual(["Modellmaßstab (1:87)", "Real-world scale"]);
    expect(selector.modelScale).toBe(true);
    selector.choose(false);
    expect([selector.modelScale, settings.get("modelScaleLengths"), told]).toEqual([false, false, [false]]);
  });
});
