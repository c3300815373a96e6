import { describe, expect, it } from "vitest";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { HandleEditor } from "../framework/handle_editor";
import { classifyMesh } from "../builders/testing/classify";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { typedElement, type Values } from "./testing/typed_element";
import { TELESCOPE, telescopeOfView } from "./telescope";
import { stageApothem, telescopeParts } from "./telescope_body";

const stick = (values: Values = {}) => typedElement(TELESCOPE, values);
const partsOf = (values: Values = {}) => telescopeParts(telescopeOfView(stick(values).view()));

describe("telescopic sticks", () => {
  it("16 wide with default walls has room for 5 stages: 4 asked give 4, 8 give 5; a short stick keeps floor, gap and 2", () => {
    expect(telescopeOfView(stick({ stages: 4 }).view()).N).toBe(4);
    expect(telescopeOfView(stick({ stages: 8 }).view()).N).toBe(5);
    const short = telescopeOfView(stick({ length: 10, base: 10, layerGap: 1 }).view());
    expect(short.T).toBe(10 + 1 + 2);
  });

  it("dots give each inner stage its tacks, soluble fills the floor layer and every gap, none leaves the stages alone", () => {
    expect(partsOf({ filler: "none" })).toHaveLength(4);
    expect(partsOf({ filler: "dots", dotCount: 5 })).toHaveLength(4 + 3 * 5);
    expect(partsOf({ filler: "soluble" })).toHaveLength(4 + 1 + 3);
    expect(stick({ filler: "dots" }).isParameterShown("fillerMaterial")).toBe(false);
    expect(stick({ filler: "soluble" }).isParameterShown("dotCount")).toBe(false);
  });

  it.each<[string, Values]>([
    ["at defaults (tacks)", {}],
    ["with soluble filler", { filler: "soluble" }],
    ["of 3 facets and 8 stages", { sides: 3, stages: 8, width: 60, filler: "none" }],
  ])("every part of a stick %s is closed with positive volume (tessel and manifold-3d), and the flats stand at the stage's apothem", async (_name, values) => {
    for (const part of partsOf(values)) {
      const report = await classifyMesh(part);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(part)).toBe(true);
    }
    const t = telescopeOfView(stick(values).view());
    const cup = partsOf(values)[0]!;
    // The flat facing the direction 180 / n degrees from +x is the outer apothem away.
    const d = new Vec3(Math.cos(Math.PI / t.n), Math.sin(Math.PI / t.n), 0);
    const reach = Math.max(...Array.from({ length: cup.vertexCount }, (_, i) => cup.position(i).dot(d)));
    expect(reach).toBeCloseTo(stageApothem(t, 0), 6);
  });

  it("the mirror maps the polygon onto itself; the handles set width and length", () => {
    const view = stick({ sides: 6 }).view();
    const corner = new Vec3(8 / Math.cos(Math.PI / 6), 0, 0);
    const mirrored = TELESCOPE.mirrorFix!(view)!.applyToPoint(corner);
    // The corner at 0 degrees goes to the one at 60 degrees.
    expect([mirrored.x, mirrored.y]).toEqual([expect.closeTo(corner.x / 2, 9), expect.closeTo((corner.x * Math.sqrt(3)) / 2, 9)]);
    const editor = new HandleEditor(Mat4.identity(), TELESCOPE.handles!(view), view);
    const [width, length] = editor.handles;
    editor.drag(width!, new Vec3(12, 0, 0));
    editor.drag(length!, new Vec3(0, 0, 90));
    expect([view.float("width"), view.float("length")]).toEqual([24, 90]);
    expect(stick().planShapes()).toHaveLength(2);
  });
});
