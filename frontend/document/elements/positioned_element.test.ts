import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "./element_context";
import { ParametricElement } from "./parametric_element";
import { PlanElement } from "./plan_element";
import { linearDeterminant, scaleMatrix } from "./pose_matrix";
import { PositionedElement, type CachedDrawing } from "./positioned_element";

const close = (a: Vec3, b: Vec3) => expect(a.distance(b)).toBeLessThan(1e-9);

function positioned(position: Vec3, direction = new Vec3(1, 0, 0)): PositionedElement {
  const element = new PositionedElement();
  element.setPoseParts(new Pose(position, direction));
  return element;
}

/** A group offering the named frame "leaf", lifted 10 above its own frame. */
class Hinged extends PositionedElement {
  override namedFrameTransform(name: string): Mat4 | undefined {
    return name === "leaf" ? this.worldTransform(true).multiply(Mat4.translation(0, 0, 10)) : undefined;
  }
}

class RecordingDrawing implements CachedDrawing {
  moves: Mat4[] = [];
  transformBy(delta: Mat4): void {
    this.moves.push(delta);
  }
}

describe("world transforms", () => {
  it("places children in the named frame of their positioned ancestor, through plain parents", () => {
    const group = new Hinged();
    group.setPoseParts(new Pose(new Vec3(100, 0, 0), new Vec3(0, 1, 0)));
    const holder = new PlanElement();
    const inFrame = positioned(new Vec3(1, 0, 0));
    inFrame.frame = "leaf";
    const unknownFrame = positioned(new Vec3(1, 0, 0));
    unknownFrame.frame = "nope";
    group.addChildren([holder]);
    holder.addChildren([inFrame, unknownFrame]);
    close(inFrame.worldTransform().applyToPoint(new Vec3()), new Vec3(100, 1, 10));
    close(unknownFrame.worldTransform().applyToPoint(new Vec3()), new Vec3(100, 1, 0));
    close(unknownFrame.worldTransform(false).applyToPoint(new Vec3()), new Vec3(100, 0, 0));
  });

  it("without a positioned ancestor the transform is the own pose, or identity", () => {
    const element = positioned(new Vec3(1, 2, 3));
    close(element.worldTransform().applyToPoint(new Vec3()), new Vec3(1, 2, 3));
    close(element.worldTransform(false).applyToPoint(new Vec3(4, 4, 4)), new Vec3(4, 4, 4));
  });
});

describe("changes and caches", () => {
  function family() {
    const parent = positioned(new Vec3());
    const element = positioned(new Vec3(1, 0, 0));
    const child = positioned(new Vec3(0, 1, 0));
    parent.addChildren([element]);
    element.addChildren([child]);
    for (const e of [parent, element, child]) e.caches.drawing3d = new RecordingDrawing();
    return { parent, element, child };
  }

  it("a geometry change drops the drawings here, in the children and in the parent", () => {
    const { parent, element, child } = family();
    element.markModified();
    expect([parent.caches.drawing3d, element.caches.drawing3d, child.caches.drawing3d]).toEqual([undefined, undefined, undefined]);
    expect([element.revision, element.geometryRevision, child.geometryRevision, parent.revision]).toEqual([2, 2, 2, 1]);
    expect(element.modified && child.modified && !parent.modified).toBe(true);
  });

  it("a change without geometry drops only bounding boxes", () => {
    const { element } = family();
    element.markModified(false);
    expect(element.caches.drawing3d).toBeDefined();
    expect([element.revision, element.geometryRevision]).toEqual([2, 1]);
  });

  it("a new pose moves the cached drawings by the world delta and drops the parent's", () => {
    const { parent, element, child } = family();
    element.setPose(new Pose(new Vec3(1, 5, 0)));
    const own = element.caches.drawing3d as RecordingDrawing;
    const childDrawing = child.caches.drawing3d as RecordingDrawing;
    expect(own.moves).toHaveLength(1);
    close(own.moves[0]!.applyToPoint(new Vec3()), new Vec3(0, 5, 0));
    expect(childDrawing.moves).toHaveLength(1);
    expect(parent.caches.drawing3d).toBeUndefined();
    expect(element.geometryRevision).toBe(1);
  });

  it("a parametric element spares children that keep their own solid state", () => {
    class Solid extends ParametricElement {
      override isSolid(): boolean {
        return true;
      }
    }
    const host = new ParametricElement();
    const door = new Solid();
    door.caches.drawing3d = new RecordingDrawing();
    host.addChildren([door]);
    host.markModified();
    expect(door.caches.drawing3d).toBeDefined();
    expect(door.geometryRevision).toBe(1);
  });
});

/** A box two model millimetres wide, mirrored about its centre plane; a tetrahedron cannot be mirrored. */
class Primitive extends ParametricElement {
  override type = "SolidPrimitive";
  protected override mirrorFix(): Mat4 | undefined {
    if (this.kind === "tetrahedron") return undefined;
    const width = 2 * (this.context?.scale ?? 1);
    return Mat4.translation(width, 0, 0).multiply(scaleMatrix(-1, 1, 1));
  }
}

describe("transformed copies", () => {
  const mirrorX = scaleMatrix(-1, 1, 1);

  it("a translation moves the pose and keeps the children in place relative to it", () => {
    const group = positioned(new Vec3(5, 0, 0));
    const child = positioned(new Vec3(1, 2, 0));
    group.addChildren([child]);
    const copy = group.transformedCopy(Mat4.translation(0, 10, 0))!;
    close(copy.position, new Vec3(5, 10, 0));
    close((copy.children![0] as PositionedElement).worldTransform().applyToPoint(new Vec3()), new Vec3(6, 12, 0));
    close(group.position, new Vec3(5, 0, 0));
  });

  it("a mirror picks a proper frame and maps the children by the remaining reflection", () => {
    const group = positioned(new Vec3(5, 0, 0));
    const child = positioned(new Vec3(1, 2, 0));
    group.addChildren([child]);
    const copy = group.transformedCopy(mirrorX)!;
    close(copy.position, new Vec3(-5, 0, 0));
    close(copy.pose.direction, new Vec3(-1, 0, 0));
    expect(linearDeterminant(copy.worldTransform())).toBeCloseTo(1, 12);
    close((copy.children![0] as PositionedElement).worldTransform().applyToPoint(new Vec3()), new Vec3(-6, 2, 0));
  });

  it.each([1, 10])("a parametric element is rebuilt from its mirror correction at plan scale %s", (scale) => {
    const box = new Primitive();
    box.context = createElementContext({ scale });
    box.kind = "box";
    box.setPoseParts(new Pose(new Vec3(5, 0, 0)));
    const copy = box.transformedCopy(mirrorX) as Primitive;
    const drawn = (element: Primitive, prototype: Vec3) =>
      element.worldTransform().multiply(scaleMatrix(1 / scale)).applyToPoint(prototype);
    for (const prototype of [new Vec3(scale, 3 * scale, 0.5 * scale), new Vec3()]) {
      const expected = mirrorX.applyToPoint(drawn(box, prototype));
      const corrected = new Vec3(2 * scale - prototype.x, prototype.y, prototype.z);
      close(drawn(copy, corrected), expected);
    }
    expect(linearDeterminant(copy.worldTransform())).toBeCloseTo(1, 12);
  });

  it("a type without mirror correction, or a group holding one, yields no mirrored copy", () => {
    const tetrahedron = new Primitive();
    tetrahedron.kind = "tetrahedron";
    expect(tetrahedron.transformedCopy(mirrorX)).toBeUndefined();
    const group = positioned(new Vec3());
    group.addChildren([tetrahedron]);
    expect(group.transformedCopy(mirrorX)).toBeUndefined();
    expect(group.transformedCopy(Mat4.translation(1, 0, 0))).toBeDefined();
  });

  it("a parametric element that cannot scale refuses a scaling copy", () => {
    expect(new Primitive().transformedCopy(scaleMatrix(2))).toBeUndefined();
    expect(positioned(new Vec3(1, 0, 0)).transformedCopy(scaleMatrix(2))?.position.x).toBeCloseTo(2);
  });
});
