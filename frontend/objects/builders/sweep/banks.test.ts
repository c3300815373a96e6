import { describe, expect, it } from "vitest";
import { Vec3 } from "../../../platform/core/vec3";
import { Polyline3d } from "../../../track/geometry/polyline3d";
import { classifyMesh } from "../testing/classify";
import { banks, bankSectionsAlong, type BankOptions } from "./banks";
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

  it("a ribbon edge on the inside of a bend tighter than its half width collapses instead of looping", () => {
    const strip = ribbon(curve(300, 0), 1000);
    if (typeof strip === "string") throw new Error(strip);
    for (let k = 1; k < strip.left.length; k++) expect(strip.left[k]!.sub(strip.left[k - 1]!).dot(strip.sampled.frames[k]!.direction)).toBeGreaterThanOrEqual(-1e-9);
  });
});
