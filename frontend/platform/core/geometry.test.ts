import { describe, expect, it } from "vitest";
import { arcFraction, normalizeAngle, normalizeSignedAngle, roundedDegrees, snapAngle, toRadians } from "./angles";
import { BitSet } from "./bitset";
import { Box2, Box3 } from "./box";
import { Plane3, Ray, Triangle3 } from "./geometry3";
import { Mat3 } from "./mat3";
import { Mat4 } from "./mat4";
import { Polynomial } from "./polynomial";
import { solveQuadratic } from "./quadratic";
import { Quaternion } from "./quaternion";
import { Vec2 } from "./vec2";
import { mulberry32 } from "./mulberry32";
import { Pose } from "./pose";
import { Vec3, vectorLength } from "./vec3";

const close = (v: { x: number; y: number; z?: number }, x: number, y: number, z = 0) => {
  expect(v.x).toBeCloseTo(x, 9);
  expect(v.y).toBeCloseTo(y, 9);
  expect(v.z ?? 0).toBeCloseTo(z, 9);
};

describe("vectors", () => {
  it("normalises short vectors and measures angles of zero vectors as 0", () => {
    expect(new Vec2(1e-20, 0).normalize()).toEqual(new Vec2(1, 0));
    expect(new Vec3(0, 1e-20, 0).normalize()).toEqual(new Vec3(0, 0, 0));
    expect(new Vec3(0, 0, 0).angleTo(new Vec3(1, 0, 0))).toBe(0);
    expect(new Vec2(1, 0).angleTo(new Vec2(0, 2))).toBeCloseTo(Math.PI / 2, 12);
    expect(new Vec3(1, 0, 0).cross(new Vec3(0, 1, 0))).toEqual(new Vec3(0, 0, 1));
  });

  // Lengths and poses feed the running trains, whose runs must repeat to the last bit.
  const random = mulberry32(46);
  const part = () => {
    const kind = random();
    if (kind < 0.3) return random() * 2 - 1;
    if (kind < 0.6) return (random() - 0.5) * 1e4;
    return (random() - 0.5) * 10 ** (random() * 600 - 300);
  };
  const specials = [0, -0, 1, -3, 4, Number.NaN, Infinity, -Infinity, 5e-324, 1e-310, 1.7976931348623157e308, 1e-200];

  it("measures a length as Math.hypot does, to the last bit, special values included", () => {
    const differing: number[][] = [];
    for (const x of specials) for (const y of specials) for (const z of specials) if (!Object.is(vectorLength(x, y, z), Math.hypot(x, y, z))) differing.push([x, y, z]);
    for (let i = 0; i < 100_000; i++) {
      const [x, y, z] = [part(), part(), part()];
      if (!Object.is(vectorLength(x, y, z), Math.hypot(x, y, z))) differing.push([x, y, z]);
    }
    expect(differing).toEqual([]);
  });

  it("makes a pose's direction a unit and its up perpendicular to it as the vector arithmetic does, to the last bit", () => {
    const reference = (direction: Vec3, up: Vec3): [Vec3, Vec3] => {
      const unit = direction.normalize();
      const along = unit.lengthSquared() === 0 ? new Vec3(1, 0, 0) : unit;
      for (const candidate of [up, new Vec3(1, 0, 0), new Vec3(0, 1, 0)]) {
        const rejected = candidate.sub(along.scale(candidate.dot(along)));
        if (rejected.length() > 1e-11) return [along, rejected.normalize()];
      }
      return [along, new Vec3(0, 0, 1)];
    };
    const cases: [Vec3, Vec3][] = [
      [new Vec3(0, 0, 0), new Vec3(0, 0, 1)],
      [new Vec3(0, 0, 2), new Vec3(0, 0, 1)],
      [new Vec3(1, 0, 0), new Vec3(3, 0, 0)],
      [new Vec3(1e-300, 0, 0), new Vec3(0, 1, 0)],
      // Units given as they stand, and a negative zero the arithmetic turns positive.
      [new Vec3(1, 0, 0), new Vec3(0, 0, 1)],
      [new Vec3(-1, 0, 0), new Vec3(-0, 0, 1)],
      [new Vec3(0.6, 0.8, 0), new Vec3(0, 0, 1)],
    ];
    for (let i = 0; i < 20_000; i++) cases.push([new Vec3(part(), part(), part()), new Vec3(part(), part(), part())]);
    const differing = cases.filter(([direction, up]) => {
      const pose = new Pose(new Vec3(1, 2, 3), direction, up);
      const [along, perpendicular] = reference(direction, up);
      const same = (a: Vec3, b: Vec3) => Object.is(a.x, b.x) && Object.is(a.y, b.y) && Object.is(a.z, b.z);
      return !same(pose.direction, along) || !same(pose.up, perpendicular);
    });
    expect(differing).toEqual([]);
  });
});

describe("Mat3", () => {
  it("composes like a canvas context and inverts", () => {
    const m = new Mat3().translate(10, 0).rotate(Math.PI / 2).scale(2);
    close(m.applyToPoint({ x: 1, y: 0 }), 10, 2);
    close(m.inverse()!.applyToPoint(m.applyToPoint({ x: 3, y: -4 })), 3, -4);
    close(new Mat3().rotate(Math.PI, { x: 1, y: 1 }).applyToPoint({ x: 2, y: 1 }), 0, 1);
    expect(new Mat3(0, 0, 0, 0, 1, 1).inverse()).toBeNull();
  });

  it("saves and restores states", () => {
    const m = new Mat3().translate(1, 2);
    m.save();
    m.scale(5);
    m.restore();
    expect([m.a, m.d, m.e, m.f]).toEqual([1, 1, 1, 2]);
  });

  it.each([
    ["identity", new Mat3(), false, true, true],
    ["mirror", new Mat3().scale(-1, 1), true, false, true],
    ["uniform scale", new Mat3().scale(3).translate(4, 5), false, true, true],
    ["rotation", new Mat3().rotate(0.3), false, false, true],
    ["stretch", new Mat3().scale(2, 1), false, false, false],
    ["shear", new Mat3(1, 0, 0.5, 1, 0, 0), false, false, false],
  ])("classifies %s", (_, m, mirrored, uniform, similarity) => {
    expect([m.isMirrored(), m.isUniformScale(), m.isSimilarity()]).toEqual([mirrored, uniform, similarity]);
  });

  it("fits a rigid motion between point lists", () => {
    const from = [new Vec2(0, 0), new Vec2(2, 0), new Vec2(2, 1)];
    const motion = new Mat3().translate(5, -3).rotate(0.7);
    const fit = Mat3.rigidFit(from, from.map((p) => motion.applyToPoint(p)));
    for (const p of from) close(fit.applyToPoint(p), motion.applyToPoint(p).x, motion.applyToPoint(p).y);
  });
});

describe("Mat4 and Quaternion", () => {
  it("inverts, transposes and keeps directions free of translation", () => {
    const m = Mat4.translation(1, 2, 3).multiply(Mat4.rotationAxis({ x: 1, y: 1, z: 0 }, 0.8)).multiply(Mat4.rotationZ(0.2));
    const p = { x: 0.3, y: -2, z: 7 };
    close(m.inverse()!.applyToPoint(m.applyToPoint(p)), p.x, p.y, p.z);
    close(Mat4.translation(9, 9, 9).applyToDirection(p), p.x, p.y, p.z);
    expect(m.transpose().transpose().m).toEqual(m.m);
    expect(new Mat4(new Float64Array(16)).inverse()).toBeNull();
  });

  it("rotates about the axes right-handed", () => {
    close(Mat4.rotationX(Math.PI / 2).applyToPoint({ x: 0, y: 1, z: 0 }), 0, 0, 1);
    close(Mat4.rotationY(Math.PI / 2).applyToPoint({ x: 0, y: 0, z: 1 }), 1, 0, 0);
    close(Mat4.rotationZ(Math.PI / 2).applyToPoint({ x: 1, y: 0, z: 0 }), 0, 1, 0);
  });

  it("a quaternion, normalised first, turns as the matrix rotation about its axis does", () => {
    const axis = new Vec3(0.2, -1, 0.5).normalize();
    const angle = 1.1;
    const s = 3 * Math.sin(angle / 2);
    const q = new Quaternion(axis.x * s, axis.y * s, axis.z * s, 3 * Math.cos(angle / 2));
    const v = { x: 1, y: 2, z: 3 };
    const expected = Mat4.rotationAxis(axis, angle).applyToPoint(v);
    close(q.toMat4().applyToPoint(v), expected.x, expected.y, expected.z);
    close(new Quaternion(0, 0, 0, 0).toMat4().applyToPoint(v), 1, 2, 3);
  });
});

describe("boxes, rays, planes and triangles", () => {
  it("keeps boxes empty until a point is added", () => {
    const box = new Box3();
    expect(box.isEmpty()).toBe(true);
    expect(box.intersects(Box3.of([new Vec3()]))).toBe(false);
    box.addPoint(new Vec3(1, 2, 3)).addPoint(new Vec3(-1, 0, 3));
    expect(box.size()).toEqual(new Vec3(2, 2, 0));
    expect(Box2.of([new Vec2(0, 0), new Vec2(2, 2)]).intersects(Box2.of([new Vec2(2, 2), new Vec2(3, 3)]))).toBe(true);
  });

  it("hits boxes, planes and triangles", () => {
    const ray = new Ray({ x: 0, y: 0, z: 5 }, { x: 0, y: 0, z: -2 });
    expect(ray.intersectBox(Box3.of([new Vec3(-1, -1, 0), new Vec3(1, 1, 1)]))).toBeCloseTo(4, 12);
    expect(ray.intersectBox(Box3.of([new Vec3(2, 2, 0), new Vec3(3, 3, 1)]))).toBeNull();
    expect(Plane3.fromPointNormal({ x: 0, y: 0, z: 1 }, { x: 0, y: 0, z: 3 }).intersectRay(ray)).toBeCloseTo(4, 12);
    const triangle = new Triangle3({ x: -1, y: -1, z: 0 }, { x: 2, y: -1, z: 0 }, { x: -1, y: 2, z: 0 });
    expect(triangle.intersectRay(ray)).toBeCloseTo(5, 12);
    expect(triangle.intersectRay(new Ray({ x: 3, y: 3, z: 5 }, { x: 0, y: 0, z: -1 }))).toBeNull();
    expect(Plane3.fromPoints({ x: 0, y: 0, z: 0 }, { x: 1, y: 0, z: 0 }, { x: 2, y: 0, z: 0 })).toBeNull();
  });

  it("finds the closest point of a triangle in each region", () => {
    const t = new Triangle3({ x: 0, y: 0, z: 0 }, { x: 2, y: 0, z: 0 }, { x: 0, y: 2, z: 0 });
    close(t.closestPoint({ x: 0.5, y: 0.5, z: 3 }), 0.5, 0.5, 0);
    close(t.closestPoint({ x: -1, y: -1, z: 0 }), 0, 0, 0);
    close(t.closestPoint({ x: 1, y: -5, z: 0 }), 1, 0, 0);
    close(t.closestPoint({ x: 3, y: 3, z: 0 }), 1, 1, 0);
  });

  it("tests triangles against boxes", () => {
    const t = new Triangle3({ x: 0, y: 0, z: 0 }, { x: 4, y: 0, z: 0 }, { x: 0, y: 4, z: 0 });
    expect(t.intersectsBox(Box3.of([new Vec3(1, 1, -1), new Vec3(2, 2, 1)]))).toBe(true);
    expect(t.intersectsBox(Box3.of([new Vec3(3, 3, -1), new Vec3(4, 4, 1)]))).toBe(false);
    expect(t.intersectsBox(Box3.of([new Vec3(1, 1, 0.5), new Vec3(2, 2, 1)]))).toBe(false);
  });
});

describe("angles", () => {
  it("normalises, rounds and snaps", () => {
    expect(normalizeAngle(-Math.PI / 2)).toBeCloseTo((3 * Math.PI) / 2, 12);
    expect(normalizeAngle(2 * Math.PI)).toBe(0);
    expect(normalizeSignedAngle(Math.PI)).toBeCloseTo(Math.PI, 12);
    expect(normalizeSignedAngle(-Math.PI)).toBeCloseTo(Math.PI, 12);
    expect(roundedDegrees(1e-13)).toBe(0);
    expect(snapAngle(toRadians(22))).toBeCloseTo(toRadians(15), 12);
    expect(snapAngle(toRadians(22), toRadians(8))).toBeCloseTo(toRadians(23), 12);
  });

  it.each([
    [toRadians(45), 0, toRadians(90), 0.5],
    [toRadians(-45), 0, toRadians(-90), 0.5],
    [toRadians(10), toRadians(350), toRadians(40), 0.5],
    [toRadians(180), 0, toRadians(90), Number.NaN],
    [0, 0, toRadians(90), 0],
  ])("places %f on the arc from %f sweeping %f at %f", (angle, start, sweep, fraction) => {
    const value = arcFraction(angle, start, sweep);
    if (Number.isNaN(fraction)) expect(value).toBeNaN();
    else expect(value).toBeCloseTo(fraction, 9);
  });
});

describe("solveQuadratic", () => {
  it.each([
    [[0, 0, 0], []],
    [[1, Infinity, 0], []],
    [[0, 2, -4], [2]],
    [[0, 0, 1], []],
    [[1, -3, 2], [1, 2]],
    [[1, 2, 1], [-1]],
    [[1, 0, 1], []],
    [[1, 0, 0], [0]],
    [[1e-200, -3e-200, 2e-200], [1, 2]],
    [[1, -1e8, 1], [1e-8, 1e8 - 1e-8]],
  ] as [number[], number[]][])("solves %j", (coefficients, roots) => {
    const found = solveQuadratic(coefficients[0]!, coefficients[1]!, coefficients[2]!);
    expect(found).toHaveLength(roots.length);
    found.forEach((root, i) => expect(root / (roots[i] || 1)).toBeCloseTo(roots[i] === 0 ? 0 : 1, 12));
    if (roots.length === 1 && roots[0] === 0) expect(Object.is(found[0], -0)).toBe(false);
  });
});

describe("BitSet and Polynomial", () => {
  it("sets, combines and lists bits", () => {
    const a = new BitSet(70).set(0).set(33).set(69);
    const b = new BitSet(70).set(33).set(5);
    expect(a.clone().and(b).indices()).toEqual([33]);
    expect(a.clone().or(b).indices()).toEqual([0, 5, 33, 69]);
    expect(a.reset(0).test(0)).toBe(false);
    expect(new BitSet().set(100).test(100)).toBe(true);
    expect(new BitSet(10).clear().isEmpty()).toBe(true);
    expect(() => new BitSet(32).and(new BitSet(64))).toThrow("size mismatch");
  });

  it("adds, multiplies and writes polynomials", () => {
    const p = new Polynomial([1, -1]);
    const q = new Polynomial([0.5, 0, 3]);
    expect(p.multiply(p).toString()).toBe("x^2 - 2x + 1");
    expect(p.add(q).toString()).toBe("3x^2 - x + 1.5");
    expect(new Polynomial([0, 0]).toString()).toBe("0");
    expect(q.evaluate(2)).toBe(12.5);
  });
});
