// What the texture store needs of the page: canvases, image loading and object
// URLs. The browser host uses the DOM; tests give a host of their own.

/** A canvas of the page or an offscreen one. */
export type TextureCanvas = HTMLCanvasElement | OffscreenCanvas;
/** Something a 2-D context can draw and whose size is known. */
export type TextureImage = (HTMLImageElement | HTMLCanvasElement | OffscreenCanvas | ImageBitmap) & { width: number; height: number };

export interface TextureHost {
  createCanvas(width: number, height: number): TextureCanvas;
  /** Loads and decodes an image; calls back with none when it does not load. */
  loadImage(src: string, done: (image: TextureImage | undefined) => void): void;
  objectUrl(bytes: Uint8Array, mimeType: string): string;
  revokeObjectUrl(url: string): void;
}

export function browserTextureHost(): TextureHost {
  return {
    createCanvas(width, height) {
      if (typeof document !== "undefined") {
        const canvas = document.createElement("canvas");
        canvas.width = width;
        canvas.height = height;
        return canvas;
      }
      return new OffscreenCanvas(width, height);
    },
    loadImage(src, done) {
      const image = new Image();
      image.onload = () => {
        image.decode().then(
          () => done(image),
          () => done(image.naturalWidth > 0 ? image : undefined),
        );
      };
      image.onerror = () => done(undefined);
      image.src = src;
    },
    objectUrl: (bytes, mimeType) => URL.createObjectURL(new Blob([bytes as BlobPart], { type: mimeType })),
    revokeObjectUrl: (url) => URL.revokeObjectURL(url),
  };
}
