import { describe, expect, it } from "vitest";
import { SteppingController, type StepGround } from "./stepping_controller";

/** A block standing on the ground plane z = 0 (or from `bottom` up), prototype millimetres. */
interface Block {
  x0: number;
  x1: number;
  y0?: number;
  y1?: number;
  bottom?: number;
  top: number;
}

const inside = (block: Block, x: number, y: number) => x >= block.x0 && x <= block.x1 && y >= (block.y0 ?? -1e9) && y <= (block.y1 ?? 1e9);

/** Flat ground at z = 0 with blocks on it: the highest top below the ray's start, and the nearest block face ahead. */
function blocks(...list: Block[]): StepGround {
  return {
    heightBelow(x, y, top) {
      let height = top >= 0 ? 0 : undefined;
      for (const block of list) if (inside(block, x, y) && block.top <= top && (height === undefined || block.top > height)) height = block.top;
      return height;
    },
    obstacle(x, y, z, dx, dy, reach) {
      let nearest: number | undefined;
      for (const block of list) {
        if (z < (block.bottom ?? 0) || z > block.top) continue;
        // Slabs in x and y.
        let near = 0;
        let far = reach;
        for (const [p, d, lo, hi] of [[x, dx, block.x0, block.x1], [y, dy, block.y0 ?? -1e9, block.y1 ?? 1e9]] as const) {
          if (Math.abs(d) < 1e-12) {
            if (p < lo || p > hi) near = Infinity;
            continue;
          }
          const a = (lo - p) / d;
          const b = (hi - p) / d;
          near = Math.max(near, Math.min(a, b));
          far = Math.min(far, Math.max(a, b));
        }
        if (near <= far && near < (nearest ?? Infinity)) nearest = near;
      }
      return nearest;
    },
  };
}

/** A walker of 1840 mm at 1400 mm/s, 1:1, spawned at the origin facing +x, walked for `ms` with the inputs. */
function walk(ground: StepGround, ms: number, inputs = { throttle: 1, steering: 0, boost: false }, heading = 0): { walker: SteppingController; states: Set<string> } {
  const walker = new SteppingController({ bodyHeight: 1840, speed: 1400, planScale: 1 });
  walker.spawn(0, 0, 0, heading, ground);
  walker.setInputs(inputs);
  const states = new Set<string>();
  for (let t = 0; t < ms; t += 16) {
    walker.advance(16, ground);
    states.add(walker.state);
  }
  return { walker, states };
}

describe("the stepping controller", () => {
  it.each([
    { height: 200, climbs: true },
    { height: 290, climbs: true },
    { height: 310, climbs: false },
    { height: 400, climbs: false },
  ])("a $height mm block 1 m ahead is climbed: $climbs", ({ height, climbs }) => {
    const { walker } = walk(blocks({ x0: 1000, x1: 50000, top: height }), 6000);
    if (climbs) {
      expect(walker.x).toBeGreaterThan(2000);
      expect(walker.z).toBeCloseTo(height, 6);
    } else {
      // It walks up to the face and stays before it, on the ground.
      expect(walker.x).toBeGreaterThan(500);
      expect(walker.x).toBeLessThan(1000 - walker.bodyRadius + 1);
      expect(walker.z).toBe(0);
    }
  });

  it("a bar across the way above the highest step stops it though the ground ahead is flat", () => {
    const { walker } = walk(blocks({ x0: 1000, x1: 1100, bottom: 900, top: 1200 }), 6000);
    expect(walker.x).toBeLessThan(1000 - walker.bodyRadius + 1);
    expect(walker.x).toBeGreaterThan(500);
  });

  it("walks at its speed in whole steps of 0.3 × its height, with its body bobbing", () => {
    const walker = new SteppingController({ bodyHeight: 1840, speed: 1400, planScale: 1 });
    const ground = blocks();
    walker.spawn(0, 0, 0, 90, ground);
    expect(walker.stepLength()).toBeCloseTo(552, 9);
    expect(walker.stepDuration()).toBe(394);
    walker.setInputs({ throttle: 1, steering: 0, boost: false });
    let bob = 0;
    for (let t = 0; t < 4000; t += 10) {
      walker.advance(10, ground);
      bob = Math.max(bob, walker.bobOffset);
    }
    // Heading 90° walks along +y; the acceleration at the start of each step keeps it below full pace.
    expect(Math.abs(walker.x)).toBeLessThan(1e-6);
    expect(walker.y).toBeGreaterThan(0.6 * 1400 * 4);
    expect(walker.y).toBeLessThan(1400 * 4);
    expect(bob).toBeCloseTo(5, 3);
    walker.setInputs({ throttle: 0, steering: 0, boost: false });
    for (let t = 0; t < 1000; t += 10) walker.advance(10, ground);
    expect(walker.state).toBe("standing");
    expect(walker.distance % walker.stepLength()).toBeCloseTo(0, 6);
  });

  it("walks over a drop deeper than 300 mm at its height and then falls to the ground", () => {
    const { walker, states } = walk(blocks({ x0: -5000, x1: 700, top: 1000 }), 4000);
    expect(states.has("falling")).toBe(true);
    expect(walker.x).toBeGreaterThan(700);
    expect(walker.z).toBe(0);
  });

  it("turns on the spot at up to 120°/s after its ramp, shuffling its feet", () => {
    const { walker } = walk(blocks(), 1008, { throttle: 0, steering: 1, boost: false });
    expect(walker.heading).toBeGreaterThan(105);
    expect(walker.heading).toBeLessThan(120);
    expect([walker.x, walker.y, walker.state]).toEqual([0, 0, "standing"]);
    expect(walker.shuffle).toBeGreaterThan(0);
  });

  it("is dropped onto the surface below it when spawned; inputs that are not numbers hold it still", () => {
    const ground = blocks({ x0: -100, x1: 100, top: 750 });
    const walker = new SteppingController({ bodyHeight: Number.NaN, speed: Number.POSITIVE_INFINITY, planScale: 0 });
    walker.spawn(0, 0, 0, Number.NaN, ground);
    expect([walker.z, walker.heading, walker.bodyHeight]).toEqual([750, 0, 1840]);
    walker.setInputs({ throttle: Number.NaN, steering: Number.POSITIVE_INFINITY, boost: false });
    expect(walker.advance(16, ground)).toBe(false);
    expect(walker.advance(Number.NaN, ground)).toBe(false);
    expect([walker.x, walker.y, walker.z]).toEqual([0, 0, 750]);
  });
});
