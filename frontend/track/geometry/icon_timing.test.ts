import { afterEach, describe, expect, it, vi } from "vitest";
import { rasterizeIcon, type IconCanvas, type IconContext } from "./icon_raster";
import { yieldToEventLoop } from "../../platform/core/time_slices";
import { debounce, delay } from "./timing";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** A canvas whose context records what is drawn on it. */
class RecordingCanvas implements IconCanvas {
  readonly calls: string[] = [];
  readonly context: IconContext;

  constructor(
    readonly width: number,
    readonly height: number,
    available = true,
  ) {
    const calls = this.calls;
    const record =
      (name: string) =>
      (...args: unknown[]) => {
        calls.push(`${name}(${args.filter((a) => typeof a === "number").map((n) => Math.round(n * 100) / 100).join(",")})`);
      };
    this.context = {
      lineWidth: 1,
      strokeStyle: "",
      imageSmoothingEnabled: false,
      imageSmoothingQuality: "low",
      scale: record("scale"),
      beginPath: record("beginPath"),
      moveTo: record("moveTo"),
      lineTo: record("lineTo"),
      quadraticCurveTo: record("quad"),
      bezierCurveTo: record("cubic"),
      closePath: record("closePath"),
      stroke: record("stroke"),
      drawImage: record("drawImage"),
      getImageData: (_x, _y, w, h) => ({ data: new Uint8ClampedArray(w * h * 4).fill(7) }),
    };
    if (!available) this.getContext = () => null;
  }

  getContext(): IconContext | null {
    return this.context;
  }
}

function canvases(available: boolean[] = [true, true]) {
  const made: RecordingCanvas[] = [];
  const createCanvas = (width: number, height: number) => {
    const canvas = new RecordingCanvas(width, height, available[made.length] ?? true);
    made.push(canvas);
    return canvas;
  };
  return { made, createCanvas };
}

describe("icon rasterisation", () => {
  it("strokes the 100 × 100 design on a supersampled canvas and draws it down with high-quality smoothing", () => {
    const { made, createCanvas } = canvases();
    const pixels = rasterizeIcon("M10 10 H90 Q90 90 50 90 A40 40 0 0 1 10 50 Z", 16, { createCanvas, supersampling: 4 });
    expect(pixels).toHaveLength(16 * 16 * 4);
    const [high, final] = made as [RecordingCanvas, RecordingCanvas];
    expect([high.width, high.height, final.width, final.height]).toEqual([64, 64, 16, 16]);
    expect([high.context.lineWidth, high.context.strokeStyle]).toEqual([3, "#000000"]);
    expect(high.calls.slice(0, 5)).toEqual(["scale(0.64,0.64)", "beginPath()", "moveTo(10,10)", "lineTo(90,10)", "quad(90,90,50,90)"]);
    expect(high.calls.filter((call) => call.startsWith("cubic")).length).toBeGreaterThan(0);
    expect(high.calls.slice(-2)).toEqual(["closePath()", "stroke()"]);
    expect(final.calls).toEqual(["drawImage(0,0,16,16)"]);
    expect([final.context.imageSmoothingEnabled, final.context.imageSmoothingQuality]).toEqual([true, "high"]);
  });

  it("takes the stroke width and colour it is given", () => {
    const { made, createCanvas } = canvases();
    rasterizeIcon("M0 0 L100 100", 8, { createCanvas, strokeWidth: 6, color: "#ff0000" });
    expect([made[0]!.context.lineWidth, made[0]!.context.strokeStyle]).toEqual([6, "#ff0000"]);
  });

  it.each([
    [[false, true], "Could not get high-res canvas context"],
    [[true, false], "Could not get final canvas context"],
  ])("fails without a drawing context: %j", (available, message) => {
    const { createCanvas } = canvases(available);
    expect(() => rasterizeIcon("M0 0 L1 1", 8, { createCanvas })).toThrow(message);
  });
});

describe("timing helpers", () => {
  it("debounces calls to the last one after 100 ms of quiet, and can drop a pending call", () => {
    vi.useFakeTimers();
    const calls: number[] = [];
    const debounced = debounce((n: number) => calls.push(n));
    debounced(1);
    vi.advanceTimersByTime(60);
    debounced(2);
    vi.advanceTimersByTime(99);
    expect(calls).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(calls).toEqual([2]);
    debounced(3);
    debounced.cancel();
    vi.advanceTimersByTime(500);
    expect(calls).toEqual([2]);
  });

  it("delays by the given time", async () => {
    vi.useFakeTimers();
    let done = false;
    void delay(50).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(49);
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toBe(true);
  });

  it("yields to the event loop through a message channel, or a zero delay without one", async () => {
    const order: string[] = [];
    const yielded = yieldToEventLoop().then(() => order.push("yielded"));
    await Promise.resolve().then(() => order.push("microtask"));
    await yielded;
    expect(order).toEqual(["microtask", "yielded"]);
    vi.stubGlobal("MessageChannel", undefined);
    await expect(yieldToEventLoop()).resolves.toBeUndefined();
  });
});
