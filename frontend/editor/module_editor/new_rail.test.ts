import { describe, expect, it } from "vitest";
import { Rail } from "../../track/model/rail";
import { mirroredCounterpart, newRail, newRailIdProblem, type NewRailSpec } from "./new_rail";

const MODULE = { gauge: 9, bedding: 20, roadbed: false, trackMaterial: "brass" as const };
const spec = (partial: Partial<NewRailSpec>): NewRailSpec => ({ id: "n", kind: "straight", switchType: "left", length: 200, radius: 400, angle: 15, remark: "", ...partial });
const routes = (rail: Rail) => rail.paths.map((path) => `${path.from}-${path.to}`);
const settings = (rail: Rail) => [...rail.settings].map(([name, passages]) => `${name}: ${[...passages].map(([a, b]) => `${a}>${b}`).join(" ")}`);
const round = (v: number) => Math.round(v * 1000) / 1000 + 0;
const at = (rail: Rail, name: string) => {
  const c = rail.connectors.get(name)!;
  return [round(c.position.x), round(c.position.y), round(c.direction.x), round(c.direction.y)];
};

describe("new rails", () => {
  it.each([
    ["straight", spec({}), ["c0-c1"], ["s0: c0>c1 c1>c0"]],
    ["flex", spec({ kind: "flex" }), ["c0-c1"], ["s0: c0>c1 c1>c0"]],
    ["curve", spec({ kind: "curve" }), ["c0-c1"], ["s0: c0>c1 c1>c0"]],
    ["left switch", spec({ kind: "switch" }), ["c0-c1", "c0-c2"], ["s0: c0>c1 c1>c0 c2>c0", "s1: c0>c2 c1>c0 c2>c0"]],
    ["three-way switch", spec({ kind: "switch", switchType: "three_way" }), ["c0-c1", "c0-c2", "c0-c3"], ["s0: c0>c1 c1>c0 c2>c0 c3>c0", "s1: c0>c2 c1>c0 c2>c0 c3>c0", "s2: c0>c3 c1>c0 c2>c0 c3>c0"]],
    ["crossing", spec({ kind: "crossing", angle: 30 }), ["c0-c1", "c2-c3"], ["s0: c0>c1 c1>c0 c2>c3 c3>c2"]],
  ])("a %s gets its routes and settings", (_, asked, expectedRoutes, expectedSettings) => {
    const rail = newRail(asked, MODULE);
    expect(routes(rail)).toEqual(expectedRoutes);
    expect(settings(rail)).toEqual(expectedSettings);
    expect([rail.gauge, rail.bedding, rail.trackMaterial(), rail.texts.info0, rail.texts.info1, rail.texts.info2]).toEqual([9, 20, "brass", "400", "200", String(asked.angle)]);
    expect(at(rail, "c0")).toEqual([0, 0, -1, 0]);
  });

  it("the branches of a switch end where their arcs do, a right one below the straight", () => {
    const s = Math.sin(Math.PI / 12);
    const c = Math.cos(Math.PI / 12);
    const left = newRail(spec({ kind: "switch" }), MODULE);
    expect(at(left, "c1")).toEqual([200, 0, 1, 0]);
    expect(at(left, "c2")).toEqual([round(400 * s), round(400 - 400 * c), round(c), round(s)]);
    const right = newRail(spec({ kind: "switch", switchType: "right" }), MODULE);
    expect(at(right, "c2")).toEqual([round(400 * s), round(-(400 - 400 * c)), round(c), round(-s)]);
    expect(right.subtype).toBe("right");
  });

  it("a crossing's second straight crosses the first at their midpoints", () => {
    const rail = newRail(spec({ kind: "crossing", angle: 90, length: 100 }), MODULE);
    expect([at(rail, "c2"), at(rail, "c3")]).toEqual([
      [50, -50, 0, -1],
      [50, 50, 0, 1],
    ]);
  });

  it("the id is required and new", () => {
    const module = { rails: new Map([["a", new Rail()]]) };
    expect([newRailIdProblem(" ", module), newRailIdProblem("a", module), newRailIdProblem("b", module)]).toEqual(["required", "used", ""]);
  });

  it("a mirrored counterpart is the rail mirrored about the x axis, active, without article, the two naming each other", () => {
    const rail = newRail(spec({ id: "W left", kind: "switch" }), MODULE);
    rail.texts.article = "123";
    rail.catalogStatus = "discontinued";
    const { rail: mirrored, status } = mirroredCounterpart(rail, "W right");
    expect(status.ok).toBe(true);
    expect([mirrored.id, mirrored.subtype, mirrored.catalogStatus, mirrored.texts.article, mirrored.texts.mirror, rail.texts.mirror]).toEqual(["W right", "right", "active", undefined, "W left", "W right"]);
    const [x, y] = at(rail, "c2");
    expect(at(mirrored, "c2").slice(0, 2)).toEqual([x, -y!]);
  });
});
