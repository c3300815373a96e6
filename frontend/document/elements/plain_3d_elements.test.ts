import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { BillboardTree } from "./billboard_tree";
import { ElementRegistry } from "./element_registry";
import { elementTypeTable } from "./element_types";
import { scaleMatrix } from "./pose_matrix";
import { TextureElement } from "./texture_element";
import { TriElement } from "./tri_element";

function registry(): ElementRegistry {
  const r = new ElementRegistry();
  for (const { type, factory } of elementTypeTable()) r.register(type, factory);
  return r;
}

const normalOf = (tri: TriElement) => {
  const [a, b, c] = tri.corners;
  return b.sub(a).cross(c.sub(a)).normalize();
};

describe("Tri", () => {
  it("reads corners (legacy x,z,y), texture coordinates and ignores trans", () => {
    const tri = registry().build({ _type: "Tri", name: "t", a: "0,0,0", b: "1,2,3", c: "0,1,0", tex: "brick", buv: "0.5,0.25", trans: "x" }, true, undefined) as TriElement;
    expect([tri instanceof TriElement, tri.corners[1], tri.uvs[1], tri.storedAttributes?.has("trans") ?? false]).toEqual([true, new Vec3(1, 3, 2), { x: 0.5, y: 0.25 }, false]);
  });

  it("a mirroring copy swaps b and c so the face points the same side; a copy moves the corners into the plan frame", () => {
    const tri = new TriElement();
    tri.corners = [new Vec3(0, 0, 0), new Vec3(1, 0, 0), new Vec3(0, 1, 0)];
    tri.setPoseParts(new Pose(new Vec3(10, 0, 0)));
    const mirrored = tri.transformedCopy(scaleMatrix(-1, 1, 1)) as TriElement;
    expect(normalOf(mirrored).z).toBeCloseTo(normalOf(tri).z);
    expect(mirrored.corners[0]).toEqual(new Vec3(-10, 0, 0));
    const moved = tri.transformedCopy(Mat4.translation(0, 5, 0)) as TriElement;
    expect([moved.corners[1], moved.position]).toEqual([new Vec3(11, 5, 0), new Vec3()]);
  });
});

describe("Texture and BillboardTree", () => {
  it.each([
    ["data:image/png;base64,iVBO", true],
    ["data:image/webp;base64,UklG", true],
    ["data:text/html,<script>", false],
    ["https://example.com/tree.png", false],
  ])("loads only picture data URLs: %s", (url, loadable) => {
    const texture = registry().build({ _type: "Texture", name: "bark", width: "64", dataUrl: url }, false, undefined) as TextureElement;
    expect(texture.loadableUrl() !== undefined).toBe(loadable);
    expect(texture.toNode()).toEqual({ _type: "Texture", name: "bark", width: "64", dataUrl: url });
  });

  it("a BillboardTree always writes seg, r and h", () => {
    const tree = registry().build({ _type: "BillboardTree", id: "b", tex: "pine" }, false, undefined) as BillboardTree;
    const node = tree.toNode();
    expect([node["seg"], node["r"], node["h"], node["tex"]]).toEqual(["3", "50", "350", "pine"]);
  });
});
