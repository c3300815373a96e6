// A canvas stand-in with a recording 2-D context, for renderer tests outside a browser.

export interface RecordedCall {
  name: string;
  args: unknown[];
}

export interface FakeCanvas {
  canvas: HTMLCanvasElement;
  calls: RecordedCall[];
  /** strokeStyle at each stroke() call. */
  strokes: string[];
}

export function fakeCanvas(width: number, height: number): FakeCanvas {
  const calls: RecordedCall[] = [];
  const strokes: string[] = [];
  const context = {
    strokeStyle: "",
    fillStyle: "",
    globalAlpha: 1,
    createImageData: (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
    stroke() {
      strokes.push(String(this.strokeStyle));
      calls.push({ name: "stroke", args: [] });
    },
  } as Record<string, unknown>;
  const proxy = new Proxy(context, {
    get(target, key) {
      if (key in target) return target[key as string];
      return (...args: unknown[]) => calls.push({ name: String(key), args });
    },
  });
  const canvas = { width, height, getContext: () => proxy, toDataURL: () => "data:image/png;base64," } as unknown as HTMLCanvasElement;
  return { canvas, calls, strokes };
}
