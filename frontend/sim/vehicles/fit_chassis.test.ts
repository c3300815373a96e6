import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec3 } from "../../platform/core/vec3";
import { createElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { ParametricElement } from "../../document/elements/parametric_element";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { chassisFromParameters } from "./chassis_parameters";
import { applyChassisFit, fitChassis, type BodyProbe } from "./fit_chassis";

/** A body of boxes (lower and upper corners): a ray meets the nearest box face it enters. */
function boxes(...ranges: [[number, number, number], [number, number, number]][]): BodyProbe {
  const all = ranges.map(([lower, upper]) => new Box3().addPoint(new Vec3(...lower)).addPoint(new Vec3(...upper)));
  const box = new Box3();
  for (const b of all) box.addBox(b);
  return {
    box,
    hit: (origin, direction) => {
      let best: number | undefined;
      for (const b of all) {
        let near = 0;
        let far = Infinity;
        for (const axis of ["x", "y", "z"] as const) {
          if (direction[axis] === 0) {
            if (origin[axis] < b.lower[axis] || origin[axis] > b.upper[axis]) near = Infinity;
            continue;
          }
          const [t0, t1] = [(b.lower[axis] - origin[axis]) / direction[axis], (b.upper[axis] - origin[axis]) / direction[axis]].sort((p, q) => p - q);
          near = Math.max(near, t0!);
          far = Math.min(far, t1!);
        }
        if (near <= far && (best === undefined || near < best)) best = near;
      }
      return best === undefined ? undefined : origin.addScaled(direction, best);
    },
  };
}

function chassis(parameters: string): ParametricElement {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  const text = `<Plan version="5"><Chassis id="3" kind="chassis"><parameters>${parameters}</parameters></Chassis></Plan>`;
  return registry.build(readDocumentText(text)!, false, createElementContext()).children![0] as ParametricElement;
}

const BOGIE = (centre: number) => `<map><f id="centreX" value="${centre}"/><i id="axles" value="2"/><f id="wheelbase" value="2500"/></map>`;
const LOCO =
  `<f id="length" value="14000"/><array id="axleGroups">${BOGIE(-4000)}${BOGIE(4000)}</array>` +
  `<array id="lights"><map><s id="end" value="front"/><f id="height" value="2500"/></map><map><s id="end" value="rear"/><f id="height" value="1500"/></map></array>` +
  `<array id="chimneys"><map><f id="centreX" value="3000"/></map><map><f id="centreX" value="6000"/></map></array>` +
  `<array id="pantographs"><map><f id="centreX" value="-3000"/></map></array>`;

describe("fitting a chassis to its body", () => {
  // A frame 1000..2000 high over x −6000..7000 and a cab 2000..4000 high over x −6000..5000, 500 ahead of and 100 left of the chassis centre.
  const body = boxes([[-6000, -1400, 1000], [7000, 1600, 2000]], [[-6000, -1400, 2000], [5000, 1600, 4000]]);
  const reach = 570 + 0.3 * 170;
  const length = 13_000 + 2 * reach;
  const ratio = length / 14_000;

  it("centres the chassis on the body, sets the length over buffers, scales the groups, and sets lamps, chimneys, pantographs and pivots by the body", () => {
    const element = chassis(LOCO);
    const fit = fitChassis(element.parameters, body)!;
    expect([fit.shift.x, fit.shift.y, fit.shift.z]).toEqual([500, 100, 0]);
    applyChassisFit(element.parameters, fit);
    const fitted = chassisFromParameters(element.parameters);
    expect(fitted.length).toBeCloseTo(length, 6);
    expect(fitted.axleGroups.map((g) => g.centreX)).toEqual([-4000 * ratio, 4000 * ratio]);
    // The front lamp at 2500 meets the cab front (4500 ahead of the new centre), the rear one at 1500 the frame end.
    expect(fitted.lights.map((l) => Math.round(l.inset))).toEqual([Math.round(length / 2 - reach - 4500), 0]);
    // Above the cab the top is at 4000, ahead of it the frame's at 2000.
    expect(fitted.chimneys.map((c) => c.height)).toEqual([4000, 2000]);
    expect(element.parameters.mapField("pantographs", 0, "roofHeight", "f")).toBe(4000);
    // Each bogie's pivot meets the underside of the frame.
    expect(fitted.axleGroups.map((g) => g.pivotHeight)).toEqual([1000, 1000]);
  });

  it.each([
    ["no body", { box: undefined, hit: (): Vec3 | undefined => undefined }],
    ["an empty box", { box: new Box3(), hit: (): Vec3 | undefined => undefined }],
  ])("changes nothing with %s", (_, probe: BodyProbe) => {
    expect(fitChassis(chassis(LOCO).parameters, probe)).toBeUndefined();
  });

  it("leaves what the rays miss as it was, and the default groups follow the length by themselves", () => {
    const element = chassis(`<array id="lights"><map><f id="height" value="9000"/></map></array>`);
    applyChassisFit(element.parameters, fitChassis(element.parameters, body)!);
    expect(element.parameters.mapCount("axleGroups")).toBe(0);
    expect(chassisFromParameters(element.parameters).lights[0]!.inset).toBe(0);
  });
});
