import { describe, expect, it } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { classifyMesh } from "../testing/classify";
import { banks, bankSectionsAlong, outlineCrossesItself, type BankOptions } from "./banks";
import { Vec2 } from "../../../platform/core/vec2";
import { ribbon } from "./ribbon";

const line = (...points: [number, number, number][]) => Polyline3d.of(points.map(([x, y, z]) => new Vec3(x, y, z)));
const options: BankOptions = { plane: 0, slope: 1.5, width: 1000 };

/** A straight run, a quarter turn to the left of the given radius, and another straight run, at height z. */
function curve(radius: number, z: number): Polyline3d {
  const points: Vec3[] = [new Vec3(-3000, 0, z)];
  for (let i = 0; i <= 24; i++) {
    const a = (i / 24) * (Math.PI / 2);
    points.push(new Vec3(radius * Math.sin(a), radius - radius * Math.cos(a), z));
  }
  points.push(new Vec3(radius, radius + 3000, z));
  return Polyline3d.of(points);
}

describe("banks", () => {
  it("a straight bed 500 above the plane gives one closed bank of the trapezoid's volume", async () => {
    const result = banks(line([0, 0, 500], [5000, 0, 500]), options);
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    expect(report.volume / (((1000 + 1000 + (2 * 500) / 1.5) / 2) * 500 * 5000)).toBeCloseTo(1, 9);
  });

  it("a bed with a crowned cross profile is closed and adds the crown's area along its length", async () => {
    const crown = [
      { x: -250, y: 100 },
      { x: 250, y: 100 },
    ];
    const result = banks(line([0, 0, 500], [5000, 0, 500]), { ...options, bedProfile: crown });
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    const trapezoid = ((1000 + 1000 + (2 * 500) / 1.5) / 2) * 500;
    expect(report.volume / ((trapezoid + ((1000 + 500) / 2) * 100) * 5000)).toBeCloseTo(1, 9);
  });

  it.each<[string, { low: number; high: number }, number]>([
    // name, ditch heights, added cross-section area (both slopes)
    ["a ditch steps each slope outward between its heights, closed", { low: 100, high: 200 }, 2 * 150 * 100],
    ["a ditch reaching above the top is cut at the top edge", { low: 400, high: 900 }, 2 * 150 * 100],
    ["a ditch without a height span collapses to a point", { low: 100, high: 100 }, 0],
  ])("%s", async (_name, span, added) => {
    const result = banks(line([0, 0, 500], [5000, 0, 500]), { ...options, ditch: () => span, ditchWidth: 150 });
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect([report.watertightClass, report.selfIntersectionCount]).toEqual(["manifold-watertight", 0]);
    const trapezoid = ((1000 + 1000 + (2 * 500) / 1.5) / 2) * 500;
    expect(report.volume / ((trapezoid + added) * 5000)).toBeCloseTo(1, 9);
  });

  it("a bed that rises out of the ground starts its bank where it crosses the plane, closed", async () => {
    const result = banks(line([0, 0, -200], [1000, 0, 200], [3000, 0, 200]), options);
    if (!result.ok) throw new Error(result.error);
    const report = await classifyMesh(result.mesh);
    expect(report.watertightClass).toBe("manifold-watertight");
    expect(result.mesh.bounds().lower.x).toBeGreaterThan(400);
  });

  it("an embankment whose ground plane lies above the track bed everywhere gives no bank", () => {
    const result = banks(line([0, 0, 500], [5000, 0, 400]), { ...options, plane: 600 });
    expect(result.ok && result.mesh.isEmpty()).toBe(true);
  });

  it("a bank on the inside of a tight curve is steeper there than elsewhere and its feet never run backwards", () => {
    const all = bankSectionsAlong(curve(1200, 1000), { plane: 0, slope: 1, width: 1000 });
    if (typeof all === "string") throw new Error(all);
    const [sections] = all;
    const runs = sections!.map((s) => Math.hypot(s.leftFoot.x - s.leftTop.x, s.leftFoot.y - s.leftTop.y));
    expect(Math.max(...runs)).toBeCloseTo(1000, 6);
    expect(Math.min(...runs)).toBeLessThan(800);
    expect(sections!.every((s) => Math.abs(Math.hypot(s.rightFoot.x - s.rightTop.x, s.rightFoot.y - s.rightTop.y) - 1000) < 1e-6)).toBe(true);
    for (let k = 1; k < sections!.length; k++) {
      expect(sections![k]!.leftFoot.sub(sections![k - 1]!.leftFoot).dot(sections![k]!.station.direction)).toBeGreaterThanOrEqual(0);
    }
  });

  it("a high bank round a hairpin, whose outline would cross itself, is split into banks that share their split stations; a straight one stays whole and closed", async () => {
    const hairpin: Vec3[] = [new Vec3(-4000, 0, 2000)];
    for (let i = 0; i <= 24; i++) {
      const a = (i / 24) * Math.PI;
      hairpin.push(new Vec3(1500 * Math.sin(a), 1500 - 1500 * Math.cos(a), 2000));
    }
    hairpin.push(new Vec3(-3000, 3000, 2000));
    const settings = { plane: 0, slope: 1, width: 1000 };
    const whole = bankSectionsAlong(line([0, 0, 2000], [5000, 0, 2000]), settings);
    const split = bankSectionsAlong(Polyline3d.of(hairpin), settings);
    if (typeof whole === "string" || typeof split === "string") throw new Error("no banks");
    expect(whole).toHaveLength(1);
    expect(split.length).toBeGreaterThan(1);
    // Each piece is a bank of its own: consecutive pieces share the station they were split at.
    for (let k = 1; k < split.length; k++) expect(split[k]![0]!.station.s).toBe(split[k - 1]!.at(-1)!.station.s);
    const result = banks(line([0, 0, 2000], [5000, 0, 2000]), settings);
    if (!result.ok) throw new Error(result.error);
    expect((await classifyMesh(result.mesh)).watertightClass).toBe("manifold-watertight");
  });

  it.each<[string, number, number]>([
    // name, slope of the plane beyond the kink (degrees), distinct base normals at the kink
    ["a gentle kink of the plane shares averaged base normals", 20, 1],
    ["a kink of more than 35 degrees keeps each segment's normal", 50, 2],
  ])("%s", (_name, degrees, count) => {
    const rise = Math.tan((degrees * Math.PI) / 180);
    const result = banks(line([0, 0, 3000], [2500, 0, 3000], [5000, 0, 3000]), { ...options, level: (s) => (s <= 2500 ? 0 : (s - 2500) * rise) });
    if (!result.ok) throw new Error(result.error);
    const vertices = result.mesh.vertices!.filter((v) => Math.abs(v.position.x - 2500) < 1e-6 && v.normal !== undefined && v.normal.z < -0.5);
    const normals = new Set(vertices.map((v) => [v.normal!.x, v.normal!.y, v.normal!.z].map((c) => c.toFixed(6)).join(",")));
    expect(normals.size).toBe(count);
    if (count === 1) expect(vertices[0]!.normal!.angleTo(new Vec3(0, 0, -1))).toBeCloseTo((degrees * Math.PI) / 360, 6);
  });

  it("an outline crosses itself only where two edges that share no corner cross", () => {
    const square = [new Vec2(0, 0), new Vec2(1, 0), new Vec2(1, 1), new Vec2(0, 1)];
    const bow = [new Vec2(0, 0), new Vec2(1, 1), new Vec2(1, 0), new Vec2(0, 1)];
    expect([outlineCrossesItself(square), outlineCrossesItself(bow)]).toEqual([false, true]);
  });

  it("a ribbon edge on the inside of a bend tighter than its half width collapses instead of looping", () => {
    const strip = ribbon(curve(300, 0), 1000);
    if (typeof strip === "string") throw new Error(strip);
    for (let k = 1; k < strip.left.length; k++) expect(strip.left[k]!.sub(strip.left[k - 1]!).dot(strip.sampled.frames[k]!.direction)).toBeGreaterThanOrEqual(-1e-9);
  });
});
