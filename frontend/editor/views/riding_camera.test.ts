import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { ModuleRegistry } from "../../track/library/module_registry";
import { continueAlong, poseOnHandle, routeOutOf } from "../../track/placed/route_handle";
import { shippedRegistry, TrackPlan } from "../../track/testing/shipped_library";
import { fadedAtDrawDistance, type FogState } from "./environment_properties";
import { fitDistance, FollowCamera, smoothing, type FollowSurroundings, type FollowTarget, type FramingBox } from "./follow_camera";
import { LOOK_RATE_MAX, LOOK_RATE_STEP, LookAngles, LookDrag, ORBIT_LOOK_LIMITS, RIDE_LOOK_LIMITS, ridePose } from "./ride_camera";
import { boxMesh } from "../../render/mesh/box_builder";
import { meshToRenderBuffers } from "../../render/mesh/render_conversion";
import { RenderGroup } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import { RidingCamera } from "./riding_camera";
import { sceneSurroundings } from "./scene_surroundings";
import { CAB_EYE_HEIGHT, TrackRider } from "./track_rider";
import { drawDistance } from "./view_kinds";

const forwardOf = (pose: CameraPose) => Vec3.from(pose.direction).negate();
const near = (a: Vec3, b: Vec3, digits = 9) => expect(a.distance(b)).toBeLessThan(10 ** -digits);

/** A driven object standing still or moving as the test says. */
class Target implements FollowTarget {
  constructor(
    public box: FramingBox | undefined,
    public eye: CameraPose = { position: new Vec3(0, 0, 50), direction: new Vec3(-1, 0, 0), up: new Vec3(0, 0, 1) },
  ) {}
  viewpoint(): CameraPose {
    return this.eye;
  }
  framingBox(): FramingBox | undefined {
    return this.box;
  }
  moveTo(center: Vec3): void {
    if (this.box) this.box = { ...this.box, center };
  }
}

const wagon = (center = new Vec3()): FramingBox => ({
  center,
  forward: new Vec3(1, 0, 0),
  up: new Vec3(0, 0, 1),
  halfLength: 100,
  halfWidth: 15,
  halfHeight: 20,
});

describe("ride look", () => {
  it.each([
    ["ride", 4, 2, Math.PI, 1.15, RIDE_LOOK_LIMITS],
    ["ride", -4, -2, -Math.PI, -1.15, RIDE_LOOK_LIMITS],
    ["ride", 1, 0.5, 1, 0.5, RIDE_LOOK_LIMITS],
    ["orbit", 10, 2, 10, 1.25, ORBIT_LOOK_LIMITS],
    ["orbit", -10, -1, -10, -0.1, ORBIT_LOOK_LIMITS],
  ])("%s look turned by (%d, %d) ends at (%d, %d)", (_, dYaw, dPitch, yaw, pitch, limits) => {
    const look = new LookAngles(limits);
    look.turn(dYaw, dPitch);
    expect([look.yaw, look.pitch]).toEqual([yaw, pitch]);
  });

  it.each([
    ["inside the dead zone", [[3, 3]], 0, 0],
    ["leaving it turns nothing yet", [[6, 0]], 0, 0],
    ["then dx / width x π", [[6, 0], [106, 0]], Math.PI / 4, 0],
    ["and -dy / width x π/2", [[0, 6], [0, -94]], 0, Math.PI / 8],
  ])("a look drag %s", (_, moves, yaw, pitch) => {
    const drag = new LookDrag();
    drag.start(0, 0);
    let total = { yaw: 0, pitch: 0 };
    for (const [x, y] of moves as [number, number][]) {
      const turn = drag.move(x, y, 400);
      total = { yaw: total.yaw + turn.yaw, pitch: total.pitch + turn.pitch };
    }
    expect(total.yaw).toBeCloseTo(yaw, 12);
    expect(total.pitch).toBeCloseTo(pitch, 12);
  });

  it("held look inputs ease their rate towards the target by at most 0.001/180 per ms", () => {
    const look = new LookAngles(ORBIT_LOOK_LIMITS);
    look.setRates(1, 0);
    look.step(10);
    expect(look.yaw).toBeCloseTo(LOOK_RATE_STEP * 10 * 10, 15);
    let previous = look.yaw;
    let rate = LOOK_RATE_STEP * 10;
    for (let ms = 0; ms < 1000; ms++) {
      look.step(1);
      const now = look.yaw - previous;
      expect(now - rate).toBeLessThanOrEqual(LOOK_RATE_STEP + 1e-15);
      rate = now;
      previous = look.yaw;
    }
    expect(rate).toBeCloseTo(LOOK_RATE_MAX, 15);
    look.setRates(5, 0);
    look.step(1);
    expect(look.yaw - previous).toBeCloseTo(LOOK_RATE_MAX, 15);
  });

  it.each([
    ["straight ahead", 0, 0, new Vec3(1, 0, 0)],
    ["yaw π/2 looks left", Math.PI / 2, 0, new Vec3(0, 1, 0)],
    ["pitch 0.5 looks up", 0, 0.5, new Vec3(Math.cos(0.5), 0, Math.sin(0.5))],
  ])("the ride pose %s", (_, yaw, pitch, forward) => {
    const pose = ridePose({ position: new Vec3(1, 2, 3), direction: new Vec3(-1, 0, 0), up: new Vec3(0, 0, 1) }, { yaw, pitch });
    near(forwardOf(pose), forward);
    near(Vec3.from(pose.position), new Vec3(1, 2, 3));
    expect(Math.abs(Vec3.from(pose.up).dot(forward))).toBeLessThan(1e-12);
  });
});

describe("follow camera", () => {
  const span = 2 * Math.hypot(100, 15, 20);
  const h = Math.max(100 + 0.6 * span, fitDistance(40, 1.5));

  it.each([
    ["a wagon", wagon(), span, 0.3 * span],
    ["a point without a box at 1:87", undefined, 2000 / 87, 0.3 * (2000 / 87)],
  ])("chases %s from behind at h, raised by the chase height", (_, box, expectedSpan, height) => {
    const target = new Target(box);
    const pose = new FollowCamera({ planScale: 87 }).update(target, 16, 1.5);
    const center = box?.center ?? new Vec3(0, 0, 50);
    const distance = Math.max((box?.halfLength ?? 0) + 0.6 * expectedSpan, fitDistance(2 * Math.max(box?.halfHeight ?? 0, box?.halfWidth ?? 0), 1.5));
    near(Vec3.from(pose.position), center.add(new Vec3(-distance, 0, height)));
    near(forwardOf(pose), center.sub(Vec3.from(pose.position)).normalize());
  });

  it("lowers the chase height under a ceiling at once and lets it rise again with τ 500", () => {
    let ceiling: number | undefined = 30;
    const surroundings: FollowSurroundings = {
      castRay: (_, direction, reach) => (direction.z > 0.99 && ceiling !== undefined && ceiling < reach ? ceiling : undefined),
    };
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87, surroundings });
    const k = 0.08 * span;
    expect(Vec3.from(camera.update(target, 16, 1.5).position).z).toBeCloseTo(30 - k, 9);
    ceiling = undefined;
    const used = 30 - k + (0.3 * span - (30 - k)) * smoothing(16, 500);
    const z = 30 - k + (used - (30 - k)) * smoothing(16, 260);
    expect(Vec3.from(camera.update(target, 16, 1.5).position).z).toBeCloseTo(z, 9);
  });

  it("fits the box's larger side in 80 % of the narrower view side at 45°", () => {
    const t = Math.tan(Math.PI / 8);
    expect(fitDistance(100, 1.5)).toBeCloseTo(100 / (2 * (t / 1.5) * 0.8), 12);
    expect(fitDistance(100, 0.5)).toBeCloseTo(100 / (2 * t * 0.8), 12);
  });

  it("leads a moving object by its smoothed velocity x 130 and eases position (τ 260) and look (τ 60)", () => {
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87 });
    camera.update(target, 16, 1.5);
    target.moveTo(new Vec3(16, 0, 0));
    const pose = camera.update(target, 16, 1.5);
    const velocity = smoothing(16, 220);
    const start = new Vec3(-h, 0, 0.3 * span);
    const wanted = new Vec3(16 - h + velocity * 130, 0, 0.3 * span);
    near(Vec3.from(pose.position), start.lerp(wanted, smoothing(16, 260)));
    const look = new Vec3(16 * smoothing(16, 60), 0, 0);
    near(forwardOf(pose), look.sub(Vec3.from(pose.position)).normalize());
  });

  it("caps the lead at 0.8 h", () => {
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87 });
    camera.update(target, 16, 1.5);
    target.moveTo(new Vec3(1_000_000, 0, 0));
    const pose = camera.update(target, 100_000, 1.5);
    expect(Vec3.from(pose.position).x - 1_000_000).toBeCloseTo(-h + 0.8 * h, 3);
  });

  it("orbits from behind at elevation 0.3, turned by look drags within [−0.1, 1.25]", () => {
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87 });
    camera.setStyle("orbit");
    near(Vec3.from(camera.update(target, 16, 1.5).position), new Vec3(-Math.cos(0.3), 0, Math.sin(0.3)).scale(h));
    camera.orbit.turn(Math.PI / 2, 5);
    camera.reset();
    camera.orbit.turn(0, 5);
    expect(camera.orbit.pitch).toBe(1.25);
    near(Vec3.from(camera.update(target, 16, 1.5).position), new Vec3(-Math.cos(1.25), 0, Math.sin(1.25)).scale(h));
  });

  /** A wall across y = `y` for x in [x0, x1] (everything at that y blocks). */
  const wallAt = (y: number, x0 = -Infinity, x1 = Infinity): FollowSurroundings => ({
    castRay(from, direction, reach) {
      if (direction.y === 0) return undefined;
      const t = (y - from.y) / direction.y;
      const x = from.x + direction.x * t;
      return t > 0 && t < reach && x >= x0 && x <= x1 ? t : undefined;
    },
  });

  it.each([
    ["the right side when it is clear", undefined, -1],
    ["the left side when a wall hides the right", wallAt(-10), 1],
  ])("takes a trackside spot 1.3 h ahead, 0.6 h aside and 0.25 h up on %s", (_, surroundings, side) => {
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87, ...(surroundings ? { surroundings } : {}) });
    camera.setStyle("trackside");
    const spot = new Vec3(1.3 * h, side * 0.6 * h, 0.25 * h);
    near(Vec3.from(camera.update(target, 16, 1.5).position), spot);
    target.moveTo(new Vec3(3 * h, 0, 0));
    near(Vec3.from(camera.update(target, 16, 1.5).position), spot);
    target.moveTo(new Vec3(5 * h, 0, 0));
    near(Vec3.from(camera.update(target, 16, 1.5).position), new Vec3(5 * h, 0, 0).add(spot));
  });

  it("closes in on the object after 220 ms behind an obstacle, never into its box", () => {
    const wall: FollowSurroundings = {
      castRay(from, direction, reach) {
        if (direction.x >= 0) return undefined;
        const t = (-150 - from.x) / direction.x;
        return t > 0 && t < reach ? t : undefined;
      },
    };
    const target = new Target(wagon());
    const camera = new FollowCamera({ planScale: 87, surroundings: wall });
    const first = Vec3.from(camera.update(target, 16, 1.5).position);
    expect(first.x).toBeCloseTo(-h, 6);
    const early = Vec3.from(camera.update(target, 200, 1.5).position);
    expect(early.x).toBeCloseTo(-h, 6);
    let pose = camera.update(target, 100, 1.5);
    for (let i = 0; i < 100; i++) pose = camera.update(target, 100, 1.5);
    const x = Vec3.from(pose.position).x;
    expect(x).toBeGreaterThan(-150);
    expect(x).toBeLessThan(-100);
  });
});

describe("track rider", () => {
  const H0 = "Quillmore H0";
  let modules: ModuleRegistry;
  beforeAll(async () => {
    modules = await shippedRegistry();
    await modules.whenLoaded(H0);
  });

  /** A straight and a 30° curve joined; the walk goes on across the joint. */
  function layout(): { plan: TrackPlan; placeAt: (d: number) => Pose | undefined } {
    const plan = new TrackPlan(modules);
    const a = plan.place(H0, "QH 2230 Straight 230 mm");
    const b = plan.attach(H0, "QH 2301 Curve R1 30°", a, "c1");
    a.connections.set("c1", b.id);
    b.connections.set("c0", a.id);
    const start = routeOutOf(a, "c0")!;
    const placeAt = (d: number) => {
      const place = continueAlong(start, d, plan.find);
      return place && poseOnHandle(place.handle, place.distance);
    };
    return { plan, placeAt };
  }

  it.each([
    ["H0", 87],
    ["N", 160],
  ])("raises the eye by 3900 / scale above the track in %s and looks along it", (_, scale) => {
    const { placeAt } = layout();
    const rider = new TrackRider(placeAt, scale, 100);
    const track = placeAt(100)!;
    const eye = rider.viewpoint();
    near(Vec3.from(eye.position), track.position.add(track.up.scale(CAB_EYE_HEIGHT / scale)));
    near(forwardOf(eye), track.direction);
  });

  it("follows the track round the curve beyond the joint and stays at an open end", () => {
    const { placeAt } = layout();
    const rider = new TrackRider(placeAt, 87, 0);
    expect(rider.advance(230 + 50)).toBe(true);
    const inCurve = forwardOf(rider.viewpoint());
    expect(inCurve.y).toBeGreaterThan(0.01);
    near(inCurve, placeAt(280)!.direction);
    const before = rider.distance;
    expect(rider.advance(10_000)).toBe(false);
    expect(rider.distance).toBe(before);
    expect(rider.onTrack).toBe(true);
  });

  it("is ridden and followed by the riding camera: the ride looks ahead along the track, the chase stays behind", () => {
    const { placeAt } = layout();
    const rider = new TrackRider(placeAt, 87, 100);
    const camera = new RidingCamera({ planScale: 87 });
    camera.ride(rider);
    near(forwardOf(camera.frame("3d_camera", 16, 1.5)!), placeAt(100)!.direction);
    const chase = camera.frame("3d_follow", 16, 1.5)!;
    expect(Vec3.from(chase.position).x).toBeLessThan(placeAt(100)!.position.x);
    expect(camera.frame("3d_quarn", 16, 1.5)).toBeUndefined();
  });
});

describe("riding camera", () => {
  it("turns the ride look by drags in 3d_camera, the orbit only in the orbit style, and resets both for a new ridden object", () => {
    const camera = new RidingCamera({ planScale: 87 });
    const first = new Target(wagon());
    camera.ride(first);
    const drag = (kind: "3d_camera" | "3d_follow") => {
      camera.dragStart(0, 0);
      camera.dragMove(kind, 10, 0, 400);
      camera.dragMove(kind, 110, 0, 400);
      camera.dragEnd();
    };
    drag("3d_camera");
    expect(camera.look.yaw).toBeCloseTo(Math.PI / 4, 12);
    drag("3d_follow");
    expect(camera.follow.orbit.yaw).toBe(0);
    camera.setFollowStyle("orbit");
    camera.frame("3d_follow", 16, 1.5);
    const behind = camera.follow.orbit.yaw;
    drag("3d_follow");
    expect(camera.follow.orbit.yaw).toBeCloseTo(behind + Math.PI / 4, 12);
    camera.ride(new Target(wagon()));
    expect([camera.look.yaw, camera.follow.orbit.yaw, camera.follow.orbit.pitch]).toEqual([0, 0, 0.3]);
  });

  it("turns by held look rates each frame in the riding views only", () => {
    const camera = new RidingCamera({ planScale: 87 });
    camera.ride(new Target(undefined));
    camera.setLookRates("3d_camera", 1, -1);
    camera.frame("3d_camera", 100, 1.5);
    expect([camera.look.yaw, camera.look.pitch]).toEqual([LOOK_RATE_STEP * 100 * 100, -LOOK_RATE_STEP * 100 * 100]);
    camera.frame("3d_quarn", 100, 1.5);
    expect(camera.look.yaw).toBe(LOOK_RATE_STEP * 100 * 100);
  });
});

describe("draw distance of the riding views", () => {
  const background = { r: 0.6, g: 0.8, b: 0.9, a: 1 };
  const off: FogState = { active: false, color: background, start: 0, end: 0 };
  const plan = (start: number, end: number): FogState => ({ active: true, color: { r: 1, g: 1, b: 1, a: 1 }, start, end });
  const limit = drawDistance("3d_camera", 87)!;
  const d = 150_000 / 87;

  it.each([
    ["no fog fades into the background from 70 %", off, { ...off, active: true, start: 0.7 * d, end: d }],
    ["a nearer plan fog stays", plan(100, 500), plan(100, 500)],
    ["a farther plan fog ends at the distance", plan(0.9 * d, 3 * d), plan(0.7 * d, d)],
    ["a fog starting early keeps its start", plan(200, 3 * d), plan(200, d)],
  ])("%s", (_, fog, expected) => {
    const faded = fadedAtDrawDistance(fog, limit);
    expect(faded.active).toBe(expected.active);
    expect(faded.color).toEqual(expected.color);
    expect(faded.start).toBeCloseTo(expected.start, 9);
    expect(faded.end).toBeCloseTo(expected.end, 9);
  });

  it("leaves the fog alone outside the riding views", () => {
    expect(fadedAtDrawDistance(off, drawDistance("3d_quarn", 87))).toBe(off);
    expect(fadedAtDrawDistance(plan(1, 2), drawDistance("2d", 87))).toEqual(plan(1, 2));
  });
});

describe("tunnel sequence of the follow camera", () => {
  const exit = { position: new Vec3(3000, 0, 0), direction: new Vec3(1, 0, 0), up: new Vec3(0, 0, 1) };
  const span = 2 * Math.hypot(100, 15, 20);
  const h = Math.max(100 + 0.6 * span, fitDistance(40, 1.5));

  /** A wagon running along x; the tunnel spans x in [1000, 3000] and the train is wholly inside past x = 1100. */
  class TunnelTrain extends Target {
    constructor(public x: number, private readonly tunnelStart = 1000) {
      super(wagon(new Vec3(x, 0, 0)));
    }
    go(x: number): void {
      this.x = x;
      this.moveTo(new Vec3(x, 0, 0));
    }
    tunnel() {
      if (this.x + 100 < this.tunnelStart || this.x - 100 > exit.position.x) return undefined;
      return { exitDistance: exit.position.x - this.x, exit, size: 80, wholeInside: this.x - 100 > this.tunnelStart };
    }
  }

  it("watches the train go in, flies to a viewpoint outside the exit, waits there, lets the train pass and follows again", () => {
    const train = new TunnelTrain(800);
    const camera = new FollowCamera({ planScale: 87 });
    const start = Vec3.from(camera.update(train, 16, 1.5).position);
    train.go(1000);
    expect(Vec3.from(camera.update(train, 16, 1.5).position)).toEqual(start);
    expect(camera.tunnel.state).toBe("watch-in");
    train.go(1150);
    camera.update(train, 16, 1.5);
    expect(camera.tunnel.state).toBe("crossing");
    const k = Math.max(h, fitDistance(80, 1.5));
    const viewpoint = new Vec3(3000 + k, -0.55 * k, 0.45 * k);
    let pose = camera.update(train, 1000, 1.5);
    for (let x = 1200; camera.tunnel.state === "crossing" && x < 3000; x += 50) {
      train.go(x);
      pose = camera.update(train, 500, 1.5);
    }
    expect(camera.tunnel.state).toBe("wait-out");
    near(Vec3.from(pose.position), viewpoint, 6);
    near(forwardOf(pose), new Vec3(3000, 0, 20).sub(viewpoint).normalize(), 6);
    train.go(3200);
    camera.update(train, 16, 1.5);
    expect(camera.tunnel.state).toBe("let-pass");
    train.go(3000 + k + 50);
    near(Vec3.from(camera.update(train, 16, 1.5).position), viewpoint, 6);
    train.go(3000 + k + 150);
    camera.update(train, 16, 1.5);
    expect(camera.tunnel.state).toBe("follow");
  });

  it("takes 1400 ms to fly over when the train does not approach the exit", () => {
    const train = new TunnelTrain(1150);
    const camera = new FollowCamera({ planScale: 87 });
    camera.update(train, 16, 1.5);
    expect(camera.tunnel.state).toBe("follow");
    camera.update(train, 16, 1.5);
    expect(camera.tunnel.state).toBe("crossing");
    camera.update(train, 1370, 1.5);
    expect(camera.tunnel.state).toBe("crossing");
    camera.update(train, 20, 1.5);
    expect(camera.tunnel.state).toBe("wait-out");
  });

  it("never starts in a short tunnel whose exit is nearer than 1.5 x span", () => {
    const train = new TunnelTrain(3000 - 1.4 * span, 3000 - 2 * span);
    const camera = new FollowCamera({ planScale: 87 });
    camera.update(train, 16, 1.5);
    for (const x of [3000 - 1.2 * span, 3000 - 0.5 * span, 3050]) {
      train.go(x);
      camera.update(train, 16, 1.5);
      expect(camera.tunnel.state).toBe("follow");
    }
  });
});

describe("surroundings from the scene", () => {
  const box = (center: Vec3, w: number, d: number, h: number) => new RenderGroup(meshToRenderBuffers(boxMesh(center, w, d, h)));

  it("casts rays past the followed object's own objects and finds the ground below a point", () => {
    const scene = new Scene();
    const train = box(new Vec3(0, 0, 10), 200, 30, 20);
    scene.addStatic(train);
    scene.addStatic(box(new Vec3(-200, 0, 25), 10, 200, 50));
    scene.addStatic(box(new Vec3(0, 0, -5), 2000, 2000, 10));
    const surroundings = sceneSurroundings(scene, (object) => object === train);
    const back = new Vec3(-1, 0, 0);
    expect(surroundings.castRay(new Vec3(150, 0, 10), back, 1000)).toBeCloseTo(345, 9);
    expect(surroundings.castRay(new Vec3(150, 0, 10), back, 300)).toBeUndefined();
    expect(surroundings.castRay(new Vec3(150, 0, 100), back, 1000)).toBeUndefined();
    expect(surroundings.groundHeight!(500, 500)).toBeCloseTo(0, 9);
    expect(surroundings.groundHeight!(-200, 0)).toBeCloseTo(50, 9);
    expect(surroundings.groundHeight!(5000, 0)).toBeUndefined();
  });
});
