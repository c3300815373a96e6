import { describe, expect, it } from "vitest";
import { archCurve, fitArch, pierLayout, type LayoutInput } from "./viaduct_layout";

const layout = (input: Partial<LayoutInput>) => pierLayout({ length: 20000, closed: false, span: 20000, pierThickness: 3000, pierOffset: 0, abutments: true, tolerance: 1, ...input });

describe("viaduct pier layout", () => {
  it("gives a 20 m path one span between two abutments", () => {
    const result = layout({});
    expect(result.piers).toEqual([
      [0, 3000],
      [17000, 20000],
    ]);
    expect(result.openings).toEqual([[3000, 17000]]);
  });

  it("clamps the pier offset of a 60 m path to half the free opening", () => {
    const result = layout({ length: 60000, pierOffset: 20000 });
    expect(result.spans).toBe(2);
    expect(result.piers[1]![0]).toBeCloseTo(41250, 6);
    expect(result.piers[1]![1]).toBeCloseTo(44250, 6);
  });

  it("spreads the piers of a closed loop evenly, shifted by the offset modulo the bay", () => {
    const result = layout({ length: 92000, closed: true, pierOffset: 25000 });
    expect(result.piers.map(([a]) => a)).toEqual([2000, 25000, 48000, 71000]);
    expect(result.openings).toHaveLength(4);
    expect(result.openings[3]).toEqual([74000, 94000]);
  });

  it("uses half piers at the ends without abutments", () => {
    const result = layout({ length: 46000, abutments: false });
    expect(result.piers[0]).toEqual([0, 1500]);
    expect(result.piers[result.piers.length - 1]).toEqual([44500, 46000]);
  });
});

describe("arch fitting", () => {
  const flat = (height: number) => () => height;

  it("leaves an opening too low for any arch flat", () => {
    // The deck 1 m over the level: its underside 200 mm above it, a 14 m opening.
    expect(fitArch(3000, 17000, { shape: "round", riseRatio: 0.35, ringThickness: 900, underside: flat(200) })).toBeUndefined();
  });

  it("puts a round arch's crown a ring thickness under a high deck", () => {
    const arch = fitArch(0, 14000, { shape: "round", riseRatio: 0.35, ringThickness: 900, underside: flat(20000) })!;
    expect(arch.rise).toBeCloseTo(7000, 6);
    expect(arch.springing + arch.rise).toBeCloseTo(19100, 6);
  });

  it("bisects for the highest crown under a sloping deck", () => {
    const underside = (s: number) => 9000 + 0.5 * s;
    const arch = fitArch(0, 10000, { shape: "segmental", riseRatio: 0.35, ringThickness: 900, underside })!;
    const highest = Math.max(...archCurve(arch).map(([s, z]) => z - underside(s) + 900));
    expect(highest).toBeLessThanOrEqual(1e-4);
    expect(highest).toBeGreaterThan(-1);
  });

  it.each([
    ["round", 0.35, 5000],
    ["segmental", 0.2, 2000],
    ["pointed", 0.7, 7000],
  ] as const)("a %s arch runs from springing to springing through its crown", (shape, riseRatio, rise) => {
    const arch = fitArch(0, 10000, { shape, riseRatio, ringThickness: 500, underside: flat(50000) })!;
    const curve = archCurve(arch);
    expect(curve[0]).toEqual([0, arch.springing]);
    expect(curve[curve.length - 1]).toEqual([10000, arch.springing]);
    expect(arch.rise).toBeCloseTo(rise, 6);
    expect(Math.max(...curve.map(([, z]) => z))).toBeCloseTo(arch.springing + rise, 6);
  });
});
