// The ramp computations: grade profile and its status line, the cant a curve
// asks for, the cant profile's limits, the chain, and applying a ramp to
// pieces of the shipped H0 library in "bend" and "flat" mode.
import { beforeAll, describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../geometry/polyline3d";
import type { ModuleRegistry } from "../library/module_registry";
import type { RefExt } from "../placed/ref_ext";
import { H0, joinBothWays, loadedH0, STRAIGHT } from "../testing/h0_fixture";
import { TrackPlan } from "../testing/shipped_library";
import { cantProfile, modelSpeed, requiredCant } from "./cant_profile";
import { gradeProfile } from "./grade_profile";
import { applyRamp, computeRamp, defaultRampInputs, reversedChain } from "./ramp";
import { buildChain, type ChainLink } from "./ramp_chain";
import { gradeLine } from "./ramp_status";

let modules: ModuleRegistry;
let curve30: string;

beforeAll(async () => {
  ({ modules, curve30 } = await loadedH0());
});

const degrees = (a: number) => (a * 180) / Math.PI;

function arc(radius: number, angle: number, lead = 0): Polyline3d {
  const line = new Polyline3d();
  if (lead > 0) line.addPoint(new Vec3(-lead, 0, 0));
  const n = Math.ceil(angle / 0.01);
  for (let i = 0; i <= n; i++) {
    const b = (angle * i) / n;
    line.addPoint(new Vec3(radius * Math.sin(b), radius - radius * Math.cos(b), 0));
  }
  return line;
}

/** Pieces laid end to end and joined both ways. */
function joinedChain(plan: TrackPlan, names: readonly string[]): RefExt[] {
  const pieces = [plan.place(H0, names[0]!)];
  for (const name of names.slice(1)) {
    const previous = pieces[pieces.length - 1]!;
    const next = plan.attach(H0, name, previous, "c1");
    joinBothWays(previous, "c1", next, "c0");
    pieces.push(next);
  }
  return pieces;
}

function chainOf(pieces: readonly RefExt[]): ChainLink[] {
  const chain = buildChain(pieces);
  if (!chain.ok) throw new Error(chain.error);
  return chain.links;
}

describe("grade profile", () => {
  it.each([
    // length, h0, h1, transition, grade %, vertical radius, fit
    [1000, 0, 30, 300, 4.29, 7000, true],
    [1000, 0, 30, 0, 3, 0, false],
    [1000, 0, 30, 600, 6, 500 / 0.06, false],
    [1000, 10, 10, 300, 0, Infinity, true],
  ])("L %d from %d to %d with transition %d", (length, h0, h1, t, percent, radius, fit) => {
    const profile = gradeProfile(length, h0, h1, t);
    expect(profile.grade * 100).toBeCloseTo(percent, 2);
    expect(profile.verticalRadius).toBeCloseTo(radius, 6);
    expect(profile.fit).toBe(fit);
    expect(profile.z[0]).toBeCloseTo(h0, 9);
    expect(profile.z[profile.z.length - 1]).toBeCloseTo(h1, 9);
    const steps = profile.z.slice(1).map((z, i) => Math.abs(z - profile.z[i]!) / profile.step);
    expect(Math.max(...steps)).toBeLessThanOrEqual(Math.abs(profile.grade) + 1e-9);
  });

  it("samples every max(0.5, L / 512)", () => {
    expect(gradeProfile(1024, 0, 1, 0).step).toBeCloseTo(2, 9);
    expect(gradeProfile(100, 0, 1, 0).step).toBeCloseTo(0.5, 9);
  });

  it.each([
    [1000, 30, 300, 0.03, "Grade: 4.29 %  \u00b7  Vertical radius: 7000 mm  \u00b7  Steeper than the maximum (3.00 %)", true],
    [1000, 30, 0, 0.05, "Grade: 3.00 %  \u00b7  Vertical radius: 0 mm  \u00b7  The transition does not fit the selected track", true],
    [1000, 10, 300, 0.03, "Grade: 1.43 %  \u00b7  Vertical radius: 21000 mm", false],
  ])("status line of L %d rising %d with transition %d, maximum %d", (length, rise, t, max, text, warning) => {
    expect(gradeLine(gradeProfile(length, 0, rise, t), max)).toEqual({ text, warning });
  });
});

describe("cant", () => {
  it.each([
    ["model", 1, 0.21],
    ["prototype", 87, 17.9],
  ])("radius 1450 at 1:87 and 72 km/h on the %s basis", (_, factor, angle) => {
    expect(degrees(requiredCant(1 / 1450, modelSpeed(72, 87), factor))).toBeCloseTo(angle, 1);
  });

  const inputs = { railSpacing: 17.6, speed: 72, planScale: 87, basis: "model" as const, maxCant: 5, rampRatio: 400, startCant: 0, endCant: 0 };

  it("reaches the wanted cant in a long curve and stays at the ends' cant", () => {
    const line = arc(1450, 1.2, 600);
    const profile = cantProfile(line, 512, inputs)!;
    const middle = profile.angles[Math.round(profile.angles.length * 0.7)]!;
    expect(degrees(middle)).toBeCloseTo(0.21, 1);
    expect(profile.angles[0]).toBeCloseTo(0, 9);
    expect(profile.angles[profile.angles.length - 1]).toBeCloseTo(0, 9);
    expect(profile.clamped).toBe(false);
    expect(profile.notReached).toBe(false);
    const limit = (1 / 400 / 17.6) * profile.step;
    const rates = profile.angles.slice(1).map((a, i) => Math.abs(a - profile.angles[i]!));
    expect(Math.max(...rates)).toBeLessThanOrEqual(limit * 1.0001);
  });

  it("holds the prototype cant at the maximum and reports it", () => {
    const profile = cantProfile(arc(1450, 1.2, 600), 512, { ...inputs, basis: "prototype", maxCant: 1.84 })!;
    expect(profile.clamped).toBe(true);
    expect(profile.maxCantHeight).toBeLessThanOrEqual(1.84 + 1e-9);
    expect(profile.maxCantHeight).toBeGreaterThan(1.5);
  });

  it("flags a ramp too short for the full cant", () => {
    const profile = cantProfile(arc(300, 0.3), 256, { ...inputs, maxCant: 20, rampRatio: 2000 })!;
    expect(profile.notReached).toBe(true);
  });

  it("gives no profile without a target speed", () => {
    expect(cantProfile(arc(1450, 1), 100, { ...inputs, speed: 0 })).toBeUndefined();
  });
});

describe("chain", () => {
  it("orders joined pieces and fails on a gap", () => {
    const plan = new TrackPlan(modules);
    const [a, b, c] = joinedChain(plan, [STRAIGHT, STRAIGHT, STRAIGHT]);
    const links = chainOf([c!, a!, b!]);
    const ids = links.map((l) => [l.piece.id, l.entry, l.exit]);
    expect(ids.length === 3 && (ids[0]![0] === a!.id || ids[0]![0] === c!.id)).toBe(true);
    expect(links.reduce((s, l) => s + l.length, 0)).toBeCloseTo(690, 9);
    const alone = plan.place(H0, STRAIGHT);
    expect(buildChain([a!, alone])).toEqual({ ok: false, error: "could not find a path" });
    expect(chainOf([alone]).map((l) => [l.entry, l.exit])).toEqual([["c0", "c1"]]);
  });
});

describe("applying a ramp", () => {
  function forward(pieces: RefExt[]): ChainLink[] {
    const links = chainOf(pieces);
    return links[0]!.piece === pieces[0] ? links : reversedChain(links);
  }

  it("bends three straights from 0 to 30 with matching joints", () => {
    const plan = new TrackPlan(modules);
    const pieces = joinedChain(plan, [STRAIGHT, STRAIGHT, STRAIGHT]);
    const links = forward(pieces);
    const inputs = { ...defaultRampInputs(87), endHeight: 30, transitionLength: 100 };
    const result = computeRamp(links, inputs, plan.find);
    expect(applyRamp(links, inputs, result)).toBe(true);
    expect(pieces[0]!.connectorPose("c0")!.position.z).toBeCloseTo(0, 6);
    expect(pieces[2]!.connectorPose("c1")!.position.z).toBeCloseTo(30, 6);
    for (let i = 0; i + 1 < pieces.length; i++) {
      const out = pieces[i]!.heightRecord("c1");
      const into = pieces[i + 1]!.heightRecord("c0");
      expect(out.height).toBeCloseTo(into.height, 9);
      expect(out.grade).toBeCloseTo(-into.grade, 9);
    }
    const middle = pieces[1]!.placedRoutes()[0]!.polyline;
    const zs = middle.points.map((p) => p.z);
    expect(zs.every((z, i) => i === 0 || z >= zs[i - 1]! - 1e-9)).toBe(true);
    expect(pieces.every((p) => p.cants.size === 0)).toBe(true);
  });

  it("stores no cant list where the cant follows the Hermite curve, and one where it does not", () => {
    const plan = new TrackPlan(modules);
    const names = [STRAIGHT, STRAIGHT, ...Array<string>(6).fill(curve30), STRAIGHT, STRAIGHT];
    const pieces = joinedChain(plan, names);
    const links = forward(pieces);
    const inputs = { ...defaultRampInputs(87), targetSpeed: 120, cantRamp: 100 };
    const result = computeRamp(links, inputs, plan.find);
    applyRamp(links, inputs, result);
    expect(result.cant).toBeDefined();
    expect(pieces[0]!.cants.size).toBe(0);
    expect(pieces.some((p) => p.cants.size > 0)).toBe(true);
    expect(Math.abs(pieces[4]!.heightRecord("c1").cant)).toBeGreaterThan(0);
  });

  it("lays the chain as a rigid incline in flat mode", () => {
    const plan = new TrackPlan(modules);
    const pieces = joinedChain(plan, [STRAIGHT, STRAIGHT]);
    const links = forward(pieces);
    const inputs = { ...defaultRampInputs(87), mode: "flat" as const, startHeight: 10, endHeight: 33 };
    expect(applyRamp(links, inputs, computeRamp(links, inputs, plan.find))).toBe(true);
    expect(pieces[0]!.connectorPose("c0")!.position.z).toBeCloseTo(10, 6);
    expect(pieces[1]!.connectorPose("c1")!.position.z).toBeCloseTo(33, 6);
    expect(pieces[0]!.connectorPose("c1")!.position.distance(pieces[1]!.connectorPose("c0")!.position)).toBeLessThan(1e-6);
    expect(pieces.every((p) => p.heights.size === 0)).toBe(true);
  });
});
