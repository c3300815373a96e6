// A texture host in memory for the store's tests: canvases with a minimal 2-D
// context and image loads that the test settles by hand.
import type { TextureCanvas, TextureHost, TextureImage } from "./texture_host";

export interface FakeCanvas {
  width: number;
  height: number;
  data: Uint8ClampedArray;
  getContext(kind: "2d"): unknown;
  toDataURL(type?: string): string;
}

export function fakeCanvas(width: number, height: number): FakeCanvas {
  const canvas: FakeCanvas = {
    width,
    height,
    data: new Uint8ClampedArray(width * height * 4),
    getContext: () => context,
    toDataURL: (type = "image/png") => `data:${type};base64,${canvas.width}x${canvas.height}`,
  };
  const context = {
    createImageData: (w: number, h: number) => ({ width: w, height: h, data: new Uint8ClampedArray(w * h * 4) }),
    putImageData: (image: { data: Uint8ClampedArray }) => canvas.data.set(image.data),
    getImageData: () => ({ data: canvas.data.slice() }),
    drawImage: (image: { data?: Uint8ClampedArray }) => {
      if (image.data) canvas.data.set(image.data.subarray(0, canvas.data.length));
    },
  };
  return canvas;
}

export interface FakeHost extends TextureHost {
  /** Image loads not yet settled, by source. */
  readonly requests: { src: string; done: (image: TextureImage | undefined) => void }[];
  /** Settles the first load of the source; with a size it loads, without it fails. */
  settle(src: string, size?: [number, number]): void;
  revoked: string[];
}

export function fakeTextureHost(): FakeHost {
  const requests: FakeHost["requests"] = [];
  let urls = 0;
  const host: FakeHost = {
    requests,
    revoked: [],
    createCanvas: (w, h) => fakeCanvas(w, h) as unknown as TextureCanvas,
    loadImage: (src, done) => requests.push({ src, done }),
    objectUrl: () => `blob:test/${++urls}`,
    revokeObjectUrl: (url) => host.revoked.push(url),
    settle(src, size) {
      const index = requests.findIndex((r) => r.src === src);
      if (index < 0) throw new Error(`no load of ${src}`);
      const [request] = requests.splice(index, 1);
      request!.done(size ? (fakeCanvas(size[0], size[1]) as unknown as TextureImage) : undefined);
    },
  };
  return host;
}
