import { describe, expect, it } from "vitest";
import { Rail } from "../../track/model/rail";
import { CSeg } from "../../track/model/track_segments";
import { mirroredCounterpart, newRail, newRailIdProblem, type NewRailSpec } from "./new_rail";
import { shapeProblem, turntablePorts } from "./new_rail_shapes";

const MODULE = { gauge: 9, bedding: 20, roadbed: false, trackMaterial: "brass" as const };
const spec = (partial: Partial<NewRailSpec>): NewRailSpec => ({
  id: "n",
  kind: "straight",
  switchType: "left",
  specialType: "turntable",
  length: 200,
  radius: 400,
  angle: 15,
  outerRadius: 600,
  connectorCount: 24,
  remark: "",
  ...partial,
});
const routes = (rail: Rail) => rail.paths.map((path) => `${path.from}-${path.to}`);
const settings = (rail: Rail) => [...rail.settings].map(([name, passages]) => `${name}: ${[...passages].map(([a, b]) => `${a}>${b}`).join(" ")}`);
const round = (v: number) => Math.round(v * 1000) / 1000 + 0;
/** Connectors as "name x y heading°". */
const placed = (rail: Rail) =>
  [...rail.connectors.values()].map((c) => `${c.name} ${round(c.position.x)} ${round(c.position.y)} ${round((Math.atan2(c.direction.y, c.direction.x) * 180) / Math.PI)}`);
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

  // Routes as "from-to length".
  const driven = (rail: Rail) => rail.paths.map((path) => `${path.from}-${path.to} ${round(path.segments().reduce((sum, segment) => sum + segment.length(), 0))}`);
  const arc = (radius: number, degrees: number) => round((radius * degrees * Math.PI) / 180);
  it.each([
    [
      "crossing switch at 90°: the slips are quarter circles of half the length",
      spec({ kind: "crossswitch", length: 200, angle: 90 }),
      ["c0 0 0 180", "c1 200 0 0", "c2 100 -100 -90", "c3 100 100 90"],
      ["c0-c1 200", "c0-c3 157.08", "c1-c2 157.08", "c2-c3 200"],
      ["s0: c0>c1 c1>c0 c2>c3 c3>c2", "s1: c0>c3 c3>c0 c1>c2 c2>c1"],
    ],
    [
      "crossing switch at 30°: the slips of radius 100 / tan 15° meet the straights' ends",
      spec({ kind: "crossswitch", length: 200, angle: 30 }),
      ["c0 0 0 180", "c1 200 0 0", "c2 13.397 -50 -150", "c3 186.603 50 30"],
      ["c0-c1 200", `c0-c3 ${arc(100 / Math.tan(Math.PI / 12), 30)}`, `c1-c2 ${arc(100 / Math.tan(Math.PI / 12), 30)}`, "c2-c3 200"],
      ["s0: c0>c1 c1>c0 c2>c3 c3>c2", "s1: c0>c3 c3>c0 c1>c2 c2>c1"],
    ],
    [
      "curved left switch: the arc of the radius beside one of twice the radius and half the angle",
      spec({ kind: "switch", switchType: "curved_left", radius: 400, angle: 30 }),
      ["c0 0 0 180", "c1 200 53.59 30", "c2 207.055 27.259 15"],
      [`c0-c1 ${arc(400, 30)}`, `c0-c2 ${arc(800, 15)}`],
      ["s0: c0>c1 c1>c0 c2>c0", "s1: c0>c2 c1>c0 c2>c0"],
    ],
    [
      "curved right switch: the curved left one mirrored",
      spec({ kind: "switch", switchType: "curved_right", radius: 400, angle: 30 }),
      ["c0 0 0 180", "c1 200 -53.59 -30", "c2 207.055 -27.259 -15"],
      [`c0-c1 ${arc(400, 30)}`, `c0-c2 ${arc(800, 15)}`],
      ["s0: c0>c1 c1>c0 c2>c0", "s1: c0>c2 c1>c0 c2>c0"],
    ],
    [
      "symmetric switch: a left and a right arc, no straight",
      spec({ kind: "switch", switchType: "symmetric", radius: 400, angle: 15 }),
      ["c0 0 0 180", "c1 103.528 13.63 15", "c2 103.528 -13.63 -15"],
      [`c0-c1 ${arc(400, 15)}`, `c0-c2 ${arc(400, 15)}`],
      ["s0: c0>c1 c1>c0 c2>c0", "s1: c0>c2 c1>c0 c2>c0"],
    ],
    [
      "turntable of 5 ports asked: 6 around the pit, the bridge across",
      spec({ kind: "special", specialType: "turntable", radius: 100, outerRadius: 150, connectorCount: 5 }),
      ["c0 0 0 180", "c1 50 -86.603 -120", "c2 150 -86.603 -60", "c3 200 0 0", "c4 150 86.603 60", "c5 50 86.603 120"],
      ["c0-c3 200"],
      ["s0: c0>c3 c3>c0"],
    ],
    ["buffer stop: its first connector, the track drawn in the editor", spec({ kind: "special", specialType: "bumper_block" }), ["c0 0 0 180"], [], ["s0: "]],
  ])("%s", (_, asked, connectors, expectedRoutes, expectedSettings) => {
    const rail = newRail(asked, MODULE);
    expect(placed(rail)).toEqual(connectors);
    expect(driven(rail)).toEqual(expectedRoutes);
    expect(settings(rail)).toEqual(expectedSettings);
    expect([rail.kind, rail.subtype]).toEqual([asked.kind, { switch: asked.switchType, special: asked.specialType }[asked.kind as string] ?? "none"]);
  });

  it("a turntable draws its pit circles of the radius and the outer radius about the bridge's middle", () => {
    const rail = newRail(spec({ kind: "special", specialType: "turntable", radius: 100, outerRadius: 150 }), MODULE);
    const circles = (rail.children ?? []).filter((child): child is CSeg => child instanceof CSeg);
    expect(circles.map((circle) => [circle.isTrack, circle.rad, round((circle.arc * 180) / Math.PI), round(circle.centre().x), round(circle.centre().y)])).toEqual([
      [false, 100, 360, 100, 0],
      [false, 150, 360, 100, 0],
    ]);
  });

  it.each([
    [1, 2],
    [5, 6],
    [7.2, 8],
    [24, 24],
    [Number.NaN, 2],
  ])("%s ports asked make a turntable of %s", (asked, ports) => expect(turntablePorts(asked)).toBe(ports));

  it.each([
    ["a crossing switch at 0°", "crossswitch-angle", spec({ kind: "crossswitch", angle: 0 })],
    ["a crossing switch at 180°", "crossswitch-angle", spec({ kind: "crossswitch", angle: 180 })],
    ["a crossing switch at 45°", "", spec({ kind: "crossswitch", angle: 45 })],
    ["a turntable of radius 0", "turntable-radius", spec({ kind: "special", radius: 0 })],
    ["a turntable whose outer radius is smaller", "turntable-radius", spec({ kind: "special", radius: 100, outerRadius: 90 })],
    ["a buffer stop of radius 0", "", spec({ kind: "special", specialType: "bumper_block", radius: 0 })],
  ])("%s: %j", (_, problem, asked) => expect(shapeProblem(asked)).toBe(problem));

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

describe("mirrored counterparts of the drawn kinds", () => {
  it.each([
    ["crossing switch", spec({ kind: "crossswitch", length: 200, angle: 90 }), "none", ["c0 0 0 180", "c1 200 0 0", "c2 100 100 90", "c3 100 -100 -90"]],
    ["curved left switch", spec({ kind: "switch", switchType: "curved_left", radius: 400, angle: 30 }), "curved_right", ["c0 0 0 180", "c1 200 -53.59 -30", "c2 207.055 -27.259 -15"]],
  ])("a %s mirrored keeps its routes and settings, its connectors on the other side", (_, asked, subtype, connectors) => {
    const rail = newRail(asked, MODULE);
    const { rail: mirrored } = mirroredCounterpart(rail, "m");
    expect([mirrored.subtype, placed(mirrored), routes(mirrored), settings(mirrored)]).toEqual([subtype, connectors, routes(rail), settings(rail)]);
  });
});
