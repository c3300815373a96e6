import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { signedArea } from "../../track/geometry/polygon_set";
import { OUTLINE_TEMPLATES, templateDefaults, templateHandles, templateOutline, U_SHAPE } from "./outline_templates";

const template = (id: string) => OUTLINE_TEMPLATES.find((t) => t.id === id)!;
const all300 = { leftWidth: 300, rightWidth: 300, bottomDepth: 300, topDepth: 300, leftLength: 800, rightLength: 800 };

describe("outline templates", () => {
  it("a U-shape of 1000 x 800 with parameters of 300 has outline points only at rectangle corners", () => {
    const loops = templateOutline(U_SHAPE, 1000, 800, all300);
    expect(loops).toHaveLength(1);
    const corners = new Set([-500, -200, 200, 500].flatMap((x) => [0, 300, 800].map((y) => `${x},${y}`)));
    expect(loops[0]!.map((p) => `${p.x},${p.y}`).every((k) => corners.has(k))).toBe(true);
    expect([loops[0]!.length, signedArea(loops[0]!)]).toEqual([8, 1000 * 800 - 400 * 500]);
  });

  it.each([
    { name: "frame", width: 1000, height: 800, loops: 2, area: 1000 * 800 - 400 * 200 },
    { name: "l-shape", width: 1000, height: 800, loops: 1, area: 300 * 800 + 700 * 300 },
  ])("the $name outline is the union of its arm rectangles", ({ name, width, height, loops, area }) => {
    const outline = templateOutline(template(name), width, height, all300);
    expect([outline.length, outline.reduce((sum, l) => sum + signedArea(l), 0)]).toEqual([loops, area]);
  });

  it("a template with a left arm and no right one is drawn through the u-shape twin", () => {
    const left = { id: "left-arm", icon: "", parameters: ["leftWidth", "bottomDepth", "leftLength"] as const };
    expect(templateOutline(left, 1000, 800, { leftWidth: 250, bottomDepth: 100, leftLength: 600 })).toEqual(templateOutline(U_SHAPE, 1000, 800, { leftWidth: 250, rightWidth: 250, bottomDepth: 100, leftLength: 600, rightLength: 600 }));
  });

  it("first-applied defaults: lengths the full height, the others min(300, smaller side / 4)", () => {
    expect(templateDefaults(U_SHAPE, 1000, -800)).toEqual({ leftWidth: 200, rightWidth: 200, bottomDepth: 200, leftLength: 800, rightLength: 800 });
    expect(templateDefaults(template("frame"), 4000, 2000).topDepth).toBe(300);
  });

  it("handles sit at the middle of each rectangle's free edge", () => {
    expect(templateHandles(U_SHAPE, 1000, 800, { ...all300, leftLength: 600 })).toEqual([
      { parameter: "leftWidth", position: new Vec2(-200, 300), axis: "x" },
      { parameter: "rightWidth", position: new Vec2(200, 400), axis: "x" },
      { parameter: "bottomDepth", position: new Vec2(0, 300), axis: "y" },
      { parameter: "leftLength", position: new Vec2(-350, 600), axis: "y" },
      { parameter: "rightLength", position: new Vec2(350, 800), axis: "y" },
    ]);
  });

  it("a corner radius rounds every corner and stays within half the smaller side", () => {
    const [square] = templateOutline(template("l-shape"), 1000, 800, { rightWidth: 1000, bottomDepth: 800, rightLength: 800 }, 5000);
    const extent = Math.max(...square!.map((p) => p.x)) - Math.min(...square!.map((p) => p.x));
    expect(extent).toBeCloseTo(1000, 9);
    expect(signedArea(square!)).toBeLessThan(1000 * 800 - (4 - Math.PI) * 100 * 100);
    expect(Math.max(...square!.map((p) => Math.hypot(p.x, p.y - 400)))).toBeLessThan(Math.hypot(500, 400) - 1);
  });
});
