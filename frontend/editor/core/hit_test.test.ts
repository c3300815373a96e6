import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { EditorDriver } from "../testing/editor_driver";
import { testBox, TestBoxKind, type BoxOptions } from "../testing/box_kind";
import { ElementKinds } from "./element_kinds";
import { hitTest, type HitScene } from "./hit_test";
import { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { RenderGroup } from "../../render/scene/render_object";
import { RenderMesh } from "../../render/scene/render_mesh";
import type { PickHit, PickRay } from "../../render/scene/pick";

function scene(boxes: BoxOptions[]): EditorDriver {
  const kinds = new ElementKinds().register(new TestBoxKind());
  const driver = new EditorDriver({ kinds });
  driver.add(boxes.map(testBox));
  driver.view(new Vec3(0, 0, 0), 1);
  return driver;
}

function pick(driver: EditorDriver, x: number, y: number): string | undefined {
  const screen = driver.screenOf(new Vec3(x, y, 0));
  return driver.editor.elementAt(driver.editor.camera.ray(screen), screen)?.element.id;
}

const big = (id: string, x = 0, y = 0, z = 0): BoxOptions => ({ id, at: new Vec3(x, y, z), size: new Vec3(200, 200, 10) });
const small = (id: string, x = 0, y = 0, z = 0): BoxOptions => ({ id, at: new Vec3(x, y, z), size: new Vec3(40, 40, 10) });

describe("hit testing", () => {
  it.each([
    ["a box under the pointer", [big("a")], [100, 100], "a"],
    ["nothing within 50 pixels", [small("a")], [100, 100], undefined],
    ["a box 30 pixels beside the pointer (proximity)", [small("a")], [70, 20], "a"],
    ["a box 49 pixels beside the pointer", [small("a")], [89, 20], "a"],
    ["a box 51 pixels beside the pointer", [small("a")], [91, 20], undefined],
    ["the smaller of two boxes at the same height", [big("a"), small("b", 50, 50)], [60, 60], "b"],
    ["the nearest box when another lies far below", [big("high", 0, 0, 50), small("low", 50, 50)], [60, 60], "high"],
    ["the box nearer on screen when both are only near", [small("a", -50), small("b", 40)], [5, 20], "a"],
  ] as const)("%s", (_name, boxes, [x, y], expected) => {
    expect(pick(scene([...boxes]), x, y)).toBe(expected);
  });

  it("the selection marker of the single selected element gives that element", () => {
    const driver = scene([{ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(100, 100, 10) }, { id: "b", at: new Vec3(110, 0, 0), size: new Vec3(100, 100, 10) }]);
    expect(pick(driver, 115, 50)).toBe("b");
    driver.click(new Vec3(50, 50, 0));
    driver.expectSelection(["a"]);
    expect(pick(driver, 115, 50)).toBe("a");
  });

  it("hidden and locked layers are not picked", () => {
    const driver = scene([big("a")]);
    driver.layers.add({ name: "hidden", alias: "", visible: false, locked: false, display: "normal" });
    (driver.model.find("a") as ReturnType<typeof testBox>).layer = "hidden";
    expect(pick(driver, 100, 100)).toBeUndefined();
    driver.layers.get("hidden")!.visible = true;
    driver.layers.get("hidden")!.locked = true;
    expect(pick(driver, 100, 100)).toBeUndefined();
  });

  it("inside an edit container only its children are picked", () => {
    const driver = scene([big("a"), small("b", 300, 0)]);
    driver.click(new Vec3(50, 50, 0)).click(new Vec3(320, 20, 0), { ctrl: true });
    driver.keyDown("g", { ctrl: true });
    const group = driver.editor.selection.single()!;
    expect(group.type).toBe("Group");
    expect(pick(driver, 320, 20)).toBe(group.id);
    driver.keyDown("i");
    expect(driver.editor.containers.current()).toBe(driver.model.find(group.id));
    expect(pick(driver, 320, 20)).toBe("b");
  });
});

/** An object the ray cast meets at a fixed distance. */
class FixedHit extends RenderGroup {
  constructor(
    readonly id: string | undefined,
    readonly at: number,
  ) {
    super();
    this.data = id;
  }

  override pick(ray: PickRay): PickHit {
    return { position: ray.origin.addScaled(ray.direction, this.at), distance: this.at, object: this, buffer: new RenderMesh(), triangle: 0, u: 0, v: 0 };
  }
}

describe("the ray-cast and tie rules", () => {
  interface Case {
    /** Element id -> box size (diagonal) and whether it is always picked by ray. */
    boxes: Record<string, { size: number; rayPicked?: boolean }>;
    /** Ray-cast hits: element id (none = a non-element object) and distance. */
    hits: [string | undefined, number][];
    /** The proximity pick: element id and its distance along the ray. */
    near?: [string, number];
    expected: string | undefined;
  }

  function run({ boxes, hits, near, expected }: Case): void {
    const kinds = new ElementKinds().register(new TestBoxKind());
    const elements = Object.entries(boxes).map(([id, b]) => testBox({ id, at: new Vec3(), size: new Vec3(b.size, 0, 0), rayPicked: b.rayPicked ?? false }));
    const byId = new Map(elements.map((e) => [e.id, e]));
    const ray = new Ray(new Vec3(0, 0, 100), new Vec3(0, 0, -1));
    const scene: HitScene = {
      kinds,
      levelElements: () => (near === undefined ? [] : [byId.get(near[0])!]),
      isPickable: () => true,
      memberOf: (id) => byId.get(id),
      pickObjects: () => hits.map(([id, at]) => new FixedHit(id, at)),
      selectionMarker: () => undefined,
      worldToScreen: (p) => new Vec2(p.x, p.y),
      unitsPerPixel: () => 1,
      deviceScale: 1,
    };
    if (near !== undefined) {
      const kind = kinds.of(byId.get(near[0])!);
      kind.nearestToRay = () => ray.at(near[1]);
    }
    expect(hitTest(scene, ray, new Vec2(0, 0))?.element.id).toBe(expected);
  }

  it.each<[string, Case]>([
    ["a non-element object within 0.5 of the nearest element hides it", { boxes: { a: { size: 10 } }, hits: [["a", 50], [undefined, 50.4]], expected: undefined }],
    ["a non-element object 0.6 behind does not", { boxes: { a: { size: 10 } }, hits: [["a", 50], [undefined, 50.6]], expected: "a" }],
    ["of elements within 5 of the nearest the smallest box wins", { boxes: { a: { size: 10 }, b: { size: 5 } }, hits: [["a", 50], ["b", 54]], expected: "b" }],
    ["an element more than 5 behind does not compete", { boxes: { a: { size: 10 }, b: { size: 5 } }, hits: [["a", 50], ["b", 56]], expected: "a" }],
    ["a ray-cast element always picked by ray beats the proximity pick", { boxes: { a: { size: 10, rayPicked: true }, b: { size: 1 } }, hits: [["a", 80]], near: ["b", 20], expected: "a" }],
    ["within 5 of each other the smaller box wins", { boxes: { a: { size: 10 }, b: { size: 20 } }, hits: [["a", 50]], near: ["b", 47], expected: "a" }],
    ["the proximity pick in front of the ray-cast hit wins", { boxes: { a: { size: 10 }, b: { size: 20 } }, hits: [["a", 50]], near: ["b", 30], expected: "b" }],
    ["the proximity pick far behind the ray-cast hit loses", { boxes: { a: { size: 10 }, b: { size: 20 } }, hits: [["a", 50]], near: ["b", 60], expected: "a" }],
  ])("%s", (_name, c) => run(c));
});
