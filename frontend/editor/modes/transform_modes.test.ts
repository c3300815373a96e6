// The rotation and move modes driven by their key commands: turning all
// together keeps the selection's centre, turning each keeps every element's
// own centre; the plan view turns only about Z; every step is one undo step.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { ElementKinds } from "../core/element_kinds";
import { RefExt } from "../../track/placed/ref_ext";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { EditorDriver } from "../testing/editor_driver";
import { at, H0, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { transformModeFactory, type Pivot, type RotationMode } from "./transform_modes";

function setup() {
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()) });
  d.add([testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 20, 5) }), testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 20, 5) })]);
  d.model.resetHistory(true);
  d.editor.transformModes = transformModeFactory(d.editor);
  d.editor.select([d.model.find("a")!, d.model.find("b")!], true);
  return d;
}

/** The mean of the pieces' connector points. */
const centre = (d: EditorDriver, ids: string[]) => {
  const points = ids.flatMap((id) => [...(d.model.find(id) as RefExt).connectorPoses().values()].map((pose) => pose.position));
  return points.reduce((sum, p) => sum.add(p), new Vec3()).scale(1 / points.length);
};

async function twoStraights() {
  const d = await trackDriver();
  d.place(H0, STRAIGHT, at(0, 0), "a");
  d.place(H0, STRAIGHT, at(500, 100), "b");
  d.model.resetHistory(true);
  d.editor.transformModes = transformModeFactory(d.editor);
  d.editor.select([d.model.find("a")!, d.model.find("b")!], true);
  return d;
}

describe("transform modes", () => {
  it.each<[Pivot, string[][]]>([
    ["together", [["a", "b"]]],
    ["each", [["a"], ["b"]]],
  ])("turning %s by 90° keeps the centres of %j", async (pivot, groups) => {
    const d = await twoStraights();
    const before = groups.map((ids) => centre(d, ids));
    d.keyDown("r");
    d.expectMode("rotation");
    (d.editor.mode as RotationMode).pivot = pivot;
    for (let i = 0; i < 6; i++) d.keyDown("ArrowRight", { shift: true });
    groups.forEach((ids, k) => expect(centre(d, ids).distance(before[k]!)).toBeLessThan(1e-6));
    expect(Math.abs((d.model.find("a") as RefExt).pose.direction.y)).toBeCloseTo(1, 9);
  });

  it("in the plan view turns only about Z, and every step is one undo step", () => {
    const d = setup();
    const start = (d.model.find("a") as PositionedElement).pose.toString();
    d.keyDown("r");
    d.keyDown("ArrowUp");
    expect((d.model.find("a") as PositionedElement).pose.toString()).toBe(start);
    d.keyDown("ArrowRight");
    d.keyDown("ArrowRight");
    d.keyDown("Escape", { code: "Escape" });
    d.keyDown("t");
    d.keyDown("ArrowUp", { shift: true });
    d.model.undo();
    d.model.undo();
    const once = (d.model.find("a") as PositionedElement).pose;
    d.model.undo();
    expect((d.model.find("a") as PositionedElement).pose.toString()).toBe(start);
    expect(once.toString()).not.toBe(start);
  });
});
