// @vitest-environment happy-dom
// Measuring track: which segments get a dimension, their links to track
// positions, the sizes scaled for long segments, and one undo step.
import { beforeAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { at, H0, h0Libraries, STRAIGHT, trackDriver } from "../testing/track_fixture";
import { DIMENSION_STYLE, measureDimensions, measureSelection } from "./measure_command";

let curve30: string;
beforeAll(async () => {
  const modules = await h0Libraries();
  curve30 = [...modules.record(H0)!.rails.keys()].find((name) => name.startsWith("QH 2301"))!;
});

describe("measure", () => {
  it("gives a length dimension for a straight and an angle dimension for a curve", async () => {
    const d = await trackDriver();
    const straight = d.place(H0, STRAIGHT, at(0, 0), "s");
    const curve = d.place(H0, curve30, at(0, 100), "c");
    const [length, angle] = measureDimensions([straight, curve], 1);
    expect(length).toMatchObject({ kind: "length", linkA: "c0,c1,0", linkB: "c0,c1,230", length: 230, textHeight: DIMENSION_STYLE.textHeight, gap: 2 + 15 });
    expect(length!.b.distance(new Vec3(230, 0, 0))).toBeLessThan(1e-9);
    expect(angle).toMatchObject({ kind: "angle", radius: 360, labelOffset: 90, gap: 2, linkM: `C c0,c1,${(Math.round(360 * (Math.PI / 6) * 50) / 100).toString()}` });
    expect(angle!.m!.distance(new Vec3(0, 460, 0))).toBeLessThan(1e-6);
  });

  it.each([
    [1, 230, 1],
    [87, 230, 87],
  ])("at plan scale %d places the ends times the scale", async (scale, end, factor) => {
    const d = await trackDriver();
    const [dimension] = measureDimensions([d.place(H0, STRAIGHT, at(0, 0))], scale);
    expect(dimension!.b.x).toBeCloseTo(end * factor, 9);
  });

  it("scales the style with the longest segment", async () => {
    const d = await trackDriver();
    const flex = d.place(H0, "QH 2901 Flexible track 690 mm", at(0, 0));
    const [dimension] = measureDimensions([flex], 1);
    expect(dimension!.indicatorSize).toBeCloseTo(6 * (690 / 250), 9);
    expect(dimension!.extensionLength).toBeCloseTo(10 * (690 / 250), 9);
  });

  it("adds the dimension lines in one step", async () => {
    const d = await trackDriver();
    const piece = d.place(H0, STRAIGHT, at(0, 0), "s");
    d.editor.select([piece], true);
    const added = measureSelection(d.editor);
    expect(added.length).toBe(1);
    expect(d.model.find(added[0]!.id)?.type).toBe("DimensionLine");
    d.model.undo();
    expect(d.model.find(added[0]!.id)).toBeUndefined();
  });
});
