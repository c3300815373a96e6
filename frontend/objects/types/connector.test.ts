import { describe, expect, it } from "vitest";
import { classifyMesh } from "../builders/testing/classify";
import { acceptedAsManifold } from "../testing/manifold_oracle";
import { typedElement, type Values } from "./testing/typed_element";
import { CONNECTOR, dovetailSection, roundProfile } from "./connector";

const joint = (kind: string, values: Values = {}) => typedElement(CONNECTOR, values, kind);

describe("printed joints", () => {
  it("a round connector of 4 x 8 with a 0.5 chamfer: socket radius 2.15, 8.4 deep, 0.7 below the face with a 0.5 mouth; pin radius 2, 8 high, 0.5 tip", () => {
    const view = joint("round").view();
    expect(roundProfile(view, true)).toEqual([[0, -0.7], [2.65, -0.7], [2.65, 0], [2.15, 0.5], [2.15, 8.4], [0, 8.4]].map(([r, y]) => [expect.closeTo(r!, 9), expect.closeTo(y!, 9)]));
    expect(roundProfile(view, false)).toEqual([[0, -0.5], [2, -0.5], [2, 7.5], [1.5, 8], [0, 8]]);
  });

  it.each<[string, Values, number]>([
    ["0.9 of the radius", { diameter: 1, chamfer: 5, length: 50 }, 0.45],
    ["0.4 of depth plus 0.5", { diameter: 20, chamfer: 5, length: 0.5 }, 0.4],
  ])("a chamfer is held to %s", (_name, values, chamfer) => {
    const [, , [, shoulder], [, tip]] = roundProfile(joint("round", values).view(), false);
    expect(tip! - shoulder!).toBeCloseTo(chamfer, 9);
  });

  it("a dovetail of angle 0 is a straight slot; the socket's slide grows by twice the side clearance", () => {
    const { section, slide } = dovetailSection(joint("dovetail", { angle: 0 }).view(), true);
    expect(section.map(([x]) => Math.abs(x))).toEqual([4.15, 4.15, 4.15, 4.15, 4.15, 4.15].map((x) => expect.closeTo(x, 9)));
    expect(slide).toBeCloseTo(12.3, 9);
    const pin = dovetailSection(joint("dovetail").view(), false);
    expect(pin.section[3]![0]).toBeCloseTo(4 + 4 * Math.tan(Math.PI / 12), 9);
  });

  it.each<[string, Values]>([
    ["round", {}],
    ["dovetail", {}],
    ["dovetail", { angle: 0 }],
  ])("a %s pin and its socket are closed with positive volume (tessel and manifold-3d)", async (kind, values) => {
    const view = joint(kind, values).view();
    for (const mesh of [...CONNECTOR.buildParts(view), ...CONNECTOR.carveBodies!(view)]) {
      const report = await classifyMesh(mesh);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
      expect(await acceptedAsManifold(mesh)).toBe(true);
    }
  });

  it("the joint links at its root along +y; the material does not change the socket", () => {
    expect(joint("round").linkPoints()).toEqual([expect.objectContaining({ id: "connector-root", kind: 7, name: "root" })]);
    expect([CONNECTOR.affectsCarve!("clearance"), CONNECTOR.affectsCarve!("material")]).toEqual([true, false]);
  });
});
