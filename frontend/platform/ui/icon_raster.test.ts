import { describe, expect, it } from "vitest";
import { rasterizeIcon, type IconCanvas, type IconContext } from "./icon_raster";

/** Stands in for the browser's Path2D: the path data it was made of. */
const createPath = (data: string) => ({ data }) as unknown as Path2D;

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
      lineCap: "butt",
      lineJoin: "miter",
      strokeStyle: "",
      imageSmoothingEnabled: false,
      imageSmoothingQuality: "low",
      scale: record("scale"),
      stroke: (path) => calls.push(`stroke(${(path as unknown as { data: string }).data})`),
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
    const pixels = rasterizeIcon("M10 10 H90 Q90 90 50 90 A40 40 0 0 1 10 50 Z", 16, { createCanvas, createPath, supersampling: 4 });
    expect(pixels).toHaveLength(16 * 16 * 4);
    const [high, final] = made as [RecordingCanvas, RecordingCanvas];
    expect([high.width, high.height, final.width, final.height]).toEqual([64, 64, 16, 16]);
    expect([high.context.lineWidth, high.context.strokeStyle, high.context.lineCap, high.context.lineJoin]).toEqual([3, "#000000", "butt", "miter"]);
    expect(high.calls).toEqual(["scale(0.64,0.64)", "stroke(M10 10 H90 Q90 90 50 90 A40 40 0 0 1 10 50 Z)"]);
    expect(final.calls).toEqual(["drawImage(0,0,16,16)"]);
    expect([final.context.imageSmoothingEnabled, final.context.imageSmoothingQuality]).toEqual([true, "high"]);
  });

  it("takes the stroke width, colour and round ends it is given", () => {
    const { made, createCanvas } = canvases();
    rasterizeIcon("M0 0 L100 100", 8, { createCanvas, createPath, strokeWidth: 6, color: "#ff0000", round: true });
    expect([made[0]!.context.lineWidth, made[0]!.context.strokeStyle, made[0]!.context.lineCap, made[0]!.context.lineJoin]).toEqual([6, "#ff0000", "round", "round"]);
  });

  it.each([
    [[false, true], "Could not get high-res canvas context"],
    [[true, false], "Could not get final canvas context"],
  ])("fails without a drawing context: %j", (available, message) => {
    const { createCanvas } = canvases(available);
    expect(() => rasterizeIcon("M0 0 L1 1", 8, { createCanvas, createPath })).toThrow(message);
  });
});
