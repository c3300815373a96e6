// The "textureManager" that plan elements find in their context: whether a
// named texture is loaded, pictures drawn by the page onto a canvas of the
// texture store (texts of text boxes and labels), and releasing them again.
import { browserTextureHost, type TextureHost } from "./texture_host";
import { LOADED, type TextureStore } from "./texture_store";

/** The canvas operations a picture is drawn with. */
export type PictureCanvas = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export interface PageTextureManager {
  isLoaded(name: string): boolean;
  /** Draws a picture of width x height pixels and makes it the texture of that name (replacing an earlier one). */
  drawPicture(name: string, width: number, height: number, draw: (canvas: PictureCanvas) => void): void;
  /** Forgets a picture drawn by the page. */
  release(name: string): void;
}

export function pageTextureManager(store: TextureStore, host: TextureHost = browserTextureHost(), warn: (...values: unknown[]) => void = (...v) => console.warn(...v)): PageTextureManager {
  return {
    isLoaded: (name) => store.entry(name)?.state === LOADED,
    drawPicture(name, width, height, draw) {
      const canvas = host.createCanvas(width, height);
      const context = canvas.getContext("2d") as PictureCanvas | null;
      if (context === null) {
        warn(`drawPicture: no 2-D canvas for ${name}`);
        return;
      }
      draw(context);
      store.setCanvasTexture(name, canvas);
    },
    release(name) {
      store.removeGenerated((entry) => entry.id === name);
    },
  };
}
