// The "textureManager" that plan elements find in their context: whether a
// named texture is loaded, pictures drawn by the page onto a canvas of the
// texture store (texts of text boxes and labels), and releasing them again;
// the ids the texture selector lists and the pictures of its entries.
import { browserTextureHost, type TextureHost } from "./texture_host";
import { LOADED, LOADING, type TextureStore } from "./texture_store";

/** The canvas operations a picture is drawn with. */
export type PictureCanvas = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

export interface PageTextureManager {
  isLoaded(name: string): boolean;
  /** Draws a picture of width x height pixels and makes it the texture of that name (replacing an earlier one). */
  drawPicture(name: string, width: number, height: number, draw: (canvas: PictureCanvas) => void): void;
  /** Forgets a picture drawn by the page. */
  release(name: string): void;
  /** The entries, catalogue files and generator presets, in locale order. */
  textureIds(): string[];
  /** Loads or draws the texture and answers its picture's URL, or undefined when it failed. */
  texturePicture(id: string, done: (url: string | undefined) => void): void;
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
    textureIds: () => store.allIds(),
    texturePicture(id, done) {
      const answer = () => done(store.entry(id)?.state === LOADED ? store.srcOf(id) : undefined);
      const state = store.entry(id)?.state;
      if (state === undefined || state === LOADING) store.ensure(id, answer);
      else answer();
    },
  };
}
