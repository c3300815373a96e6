// The riding views of a plan view: what is ridden on entering them, the camera
// pose each frame, the look drags and held look keys, and the longest frame.
import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { CameraPose } from "../../render/scene/camera";
import type { FollowTarget } from "./follow_camera";
import { LOOK_DEAD_ZONE } from "./ride_camera";
import { RidingView } from "./riding_view";

const eye: CameraPose = { position: new Vec3(0, 0, 50), direction: new Vec3(-1, 0, 0), up: new Vec3(0, 0, 1) };
const target = (): FollowTarget => ({ viewpoint: () => eye });
const forwardOf = (pose: CameraPose | undefined) => Vec3.from(pose!.direction).negate();

function view(offered: () => FollowTarget | undefined = target, planScale = 87) {
  let scale = planScale;
  const riding = new RidingView({ planScale: () => scale, rideable: () => offered() });
  return { riding, setScale: (next: number) => (scale = next) };
}

/** A drag from (0, 0) that leaves the dead zone and then moves `dx` pixels in a view 400 wide. */
function drag(riding: RidingView, dx: number, shift = true, points = 1): boolean[] {
  const at = (x: number) => Array.from({ length: points }, () => ({ x, y: 0 }));
  return [riding.press(at(0), shift), riding.move(at(LOOK_DEAD_ZONE + 1), 400), riding.move(at(LOOK_DEAD_ZONE + 1 + dx), 400), riding.release()];
}

describe("entering the riding views", () => {
  it("rides what is offered and gives its viewpoint each frame; other views give no pose", () => {
    const { riding } = view();
    expect(riding.enter("3d_camera")).toBe(true);
    const pose = riding.frame(16, 1.5)!;
    expect(Vec3.from(pose.position)).toEqual(eye.position);
    expect(forwardOf(pose)).toEqual(new Vec3(1, 0, 0));
    expect(riding.enter("3d_quarn")).toBe(false);
    expect(riding.frame(16, 1.5)).toBeUndefined();
    expect(riding.riding).toBe(false);
  });

  it("with nothing offered keeps what it rode, and with nothing at all answers false", () => {
    let offered: FollowTarget | undefined = target();
    const { riding } = view(() => offered);
    riding.enter("3d_follow");
    const ridden = riding.camera.ridden;
    offered = undefined;
    expect(riding.enter("3d_camera")).toBe(true);
    expect(riding.camera.ridden).toBe(ridden);
    expect(view(() => undefined).riding.enter("3d_camera")).toBe(false);
  });

  it("keeps the look for the same object and starts afresh for a new one or a new plan scale", () => {
    const same = target();
    const { riding, setScale } = view(() => same);
    riding.enter("3d_camera");
    drag(riding, 100);
    const yaw = riding.camera.look.yaw;
    expect(yaw).toBeGreaterThan(0);
    riding.enter("3d_follow");
    riding.enter("3d_camera");
    expect(riding.camera.look.yaw).toBe(yaw);
    setScale(160);
    riding.enter("3d_camera");
    expect(riding.camera.look.yaw).toBe(0);
    expect(riding.camera.ridden).toBe(same);
  });
});

describe("looking around", () => {
  it("takes Shift-drags and two-finger drags in a riding view and turns by dx / width × π", () => {
    const { riding } = view();
    riding.enter("3d_camera");
    expect(drag(riding, 100)).toEqual([true, true, true, true]);
    expect(riding.camera.look.yaw).toBeCloseTo((100 / 400) * Math.PI, 12);
    expect(drag(riding, 40, false, 2)).toEqual([true, true, true, true]);
    expect(riding.camera.look.yaw).toBeCloseTo((140 / 400) * Math.PI, 12);
  });

  it("leaves plain drags, and every drag outside the riding views, to the plan", () => {
    const { riding } = view();
    riding.enter("3d_camera");
    expect(drag(riding, 100, false)).toEqual([false, false, false, false]);
    riding.enter("3d_quarn");
    expect(drag(riding, 100)).toEqual([false, false, false, false]);
    expect(view(() => undefined).riding.press([{ x: 0, y: 0 }], true)).toBe(false);
  });

  it("held look keys tilt the look while held; leaving the riding view lets them go", () => {
    const { riding } = view();
    const frames = (count: number) => {
      for (let i = 0; i < count; i++) riding.frame(100, 1.5);
      return riding.camera.look.pitch;
    };
    riding.enter("3d_camera");
    riding.hold("lookUp", true);
    const up = frames(5);
    expect(up).toBeGreaterThan(0);
    expect(forwardOf(riding.frame(0, 1.5)).z).toBeGreaterThan(0);
    riding.hold("lookDown", true);
    const both = frames(10);
    expect(frames(10)).toBe(both);
    riding.hold("lookUp", false);
    expect(frames(10)).toBeLessThan(up);
    riding.enter("3d_quarn");
    riding.enter("3d_camera");
    const stopped = frames(10);
    expect(frames(10)).toBe(stopped);
  });

  it("counts a frame after a long pause as 200 ms", () => {
    const pitchAfter = (dt: number) => {
      const { riding } = view();
      riding.enter("3d_camera");
      riding.hold("lookUp", true);
      riding.frame(dt, 1.5);
      return riding.camera.look.pitch;
    };
    expect(pitchAfter(60_000)).toBe(pitchAfter(200));
    expect(pitchAfter(200)).toBeGreaterThan(pitchAfter(100));
  });
});

describe("driving by keys and thumb sticks", () => {
  /** A target of a kind that records the inputs it is driven with. */
  const driven = (driveKind?: FollowTarget["driveKind"]) => {
    const told: string[] = [];
    const target: FollowTarget = { viewpoint: () => eye, drive: (inputs) => told.push(`${inputs.forward},${inputs.turn},${inputs.lift},${inputs.boost}`), ...(driveKind ? { driveKind } : {}) };
    return { target, told };
  };

  it("the right stick walks a walker forward and turns it, the left one does not lift it; the held ArrowUp wins over the stick pulled back; let go it stands", () => {
    const walker = driven();
    const riding = new RidingView({ planScale: () => 87, rideable: () => walker.target });
    riding.enter("3d_camera");
    riding.setSticks(new Vec2(0, 0.5), new Vec2(-0.5, 0.5));
    expect(walker.told.at(-1)).toBe(`${Math.SQRT1_2},0.25,0,false`);
    riding.setSticks(new Vec2(0, 0), new Vec2(0, -0.5));
    riding.hold("speedUp", true);
    expect(walker.told.at(-1)).toBe("1,0,0,false");
    riding.hold("speedUp", false);
    riding.setSticks(new Vec2(0, 0), new Vec2(0, 0));
    expect(walker.told.at(-1)).toBe("0,0,0,false");
  });

  it("a flyer climbs and turns with the left stick and flies ahead with the right, boosted at its end; the look follows the right stick across", () => {
    const drone = driven({ lift: true, steersItself: false });
    const riding = new RidingView({ planScale: () => 87, rideable: () => drone.target, flyingStyle: () => "plane" });
    riding.enter("3d_follow");
    riding.setSticks(new Vec2(0.5, 0.6), new Vec2(0, 0.95));
    expect(drone.told.at(-1)).toBe("0.95,-0.25,0.6,true");
  });

  it("a train, which steers itself, is told to the listeners with the throttle of the stretched right stick; taken away, it gets no input", () => {
    const train = driven({ lift: false, steersItself: true });
    const other = driven();
    let ridden = train.target;
    const heard: string[] = [];
    const riding = new RidingView({ planScale: () => 87, rideable: () => ridden, viewpoints: () => [train.target, other.target] });
    riding.inputListeners.push((target, input) => heard.push(`${target === train.target ? "train" : "other"}:${input.throttle.toFixed(3)},${Number(input.steering.toFixed(3))}`));
    riding.enter("3d_camera");
    riding.setSticks(new Vec2(0, 0), new Vec2(0.3, 0.3));
    // (0.3, 0.3) stretched from the disc to the square for the throttle: 0.42; the steering of x alone.
    expect(heard.at(-1)).toBe("train:0.424,0");
    ridden = other.target;
    riding.rideNext();
    expect(heard.slice(-2)).toEqual(["train:0.000,0", "other:0.424,-0.09"]);
  });
});
