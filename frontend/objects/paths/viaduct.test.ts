import { describe, expect, it } from "vitest";
import { ParameterView } from "../framework/parameter_view";
import { PathAxis } from "./path_geometry";
import { arcPath, finalMesh, meshClient, pathObject, straightPath } from "./testing/path_objects";
import { layoutOf, VIADUCT, viaductArches, viaductOf } from "./viaduct";

describe("ParamViaduct", () => {
  it.each([
    ["a straight arched viaduct", straightPath(60000, 12000), {}],
    ["an arched viaduct on a curve (no rings)", arcPath(80000, 1.2, 40, 12000), { ringProjection: 0 }],
    ["segmental arches with a plinth", straightPath(60000, 12000), { archShape: "segmental", plinthHeight: 1500 }],
    ["pointed arches", straightPath(60000, 15000), { archShape: "pointed", riseRatio: 0.7 }],
    ["a closed loop of arches", arcPath(30000, 2 * Math.PI, 48, 12000), { pierOffset: 2000 }],
    ["pillars", straightPath(60000, 12000), { style: "pillars", plinthHeight: 1500 }],
  ] as const)("%s unites to a manifold-watertight body", async (_name, path, values) => {
    const element = pathObject(VIADUCT, [path], values);
    const mesh = await finalMesh(element);
    const report = await (await meshClient()).classify(mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(report.volume).toBeGreaterThan(0);
  });

  it("builds in plan units: a path at 1:87 gives the same shape 87 times smaller", () => {
    const big = pathObject(VIADUCT, [straightPath(60000, 12000)]).mesh().bounds();
    const small = pathObject(VIADUCT, [straightPath(60000 / 87, 12000 / 87)], {}, 87).mesh().bounds();
    expect(small.size().x).toBeCloseTo(big.size().x / 87, 3);
    expect(small.size().z).toBeCloseTo(big.size().z / 87, 3);
  });

  it("leaves an opening flat when the deck is only 1 m over the level", () => {
    const element = pathObject(VIADUCT, [straightPath(20000, 1000)]);
    const view = element.view();
    const axis = new PathAxis(straightPath(20000, 1000));
    const v = viaductOf(view);
    const layout = layoutOf(axis, v);
    expect(layout.openings).toEqual([[3000, 17000]]);
    expect(viaductArches(axis, v, layout)).toEqual([]);
  });

  it("reads non-finite and out-of-range parameters as defaults and clamps", () => {
    const element = pathObject(VIADUCT, [straightPath(20000, 12000)], { spanLength: Number.POSITIVE_INFINITY, deckWidth: 1e12, riseRatio: -5 });
    const v = viaductOf(new ParameterView(VIADUCT.kinds[0]!.declarations, element.parameters));
    expect([v.span, v.deckWidth, v.riseRatio]).toEqual([20000, 100000, 0.05]);
  });

  it("mirrors its paths y -> -y and its lateral offset; unreadable paths cannot be mirrored", () => {
    const element = pathObject(VIADUCT, [arcPath(50000, 1, 10, 12000)], { lateralOffset: 2000 });
    const fix = VIADUCT.mirrorFix!(element.view());
    expect(fix?.get(1, 1)).toBe(-1);
    expect(element.view().float("lateralOffset")).toBe(-2000);
    const broken = pathObject(VIADUCT, [], {});
    broken.parameters.set("paths", "s", "not base64!");
    expect(VIADUCT.mirrorFix!(broken.view())).toBeUndefined();
  });

  it("draws the deck strip and one dashed quadrilateral per pier", () => {
    const element = pathObject(VIADUCT, [straightPath(60000, 12000)]);
    const shapes = element.planShapes()!;
    expect(shapes).toHaveLength(1 + 3);
    expect(shapes[1]!.dash).toEqual([0.3 * 2800, 0.2 * 2800]);
  });
});
