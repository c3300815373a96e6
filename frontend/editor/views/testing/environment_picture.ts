// The environment picture for the browser test and the window check: the
// environment scene drawn by WebGL at its fixed time, as pixels and a PNG.
import { TextureStore } from "../../../render/textures/texture_store";
import { canvas, difference, dispose, pixelsOf, pngPixels, type Difference } from "../../../render/webgl/testing/browser_checks";
import { WebGlRenderer } from "../../../render/webgl/webgl_renderer";
import { applyEnvironment, environmentPose, environmentScene, PICTURE_SECONDS } from "./environment_scene";

export const PICTURE_WIDTH = 640;
export const PICTURE_HEIGHT = 400;
/** Against its golden image: per channel, and the share of pixels allowed beyond it. */
export const PICTURE_TOLERANCE = { tolerance: 10, outliers: 0.01 } as const;

/** Draws the picture (the page clock held at the picture's second); compared with the golden image when one is given. */
export async function environmentPicture(goldenBase64?: string): Promise<{ dataUrl: string; difference: Difference | undefined }> {
  const now = performance.now;
  performance.now = () => PICTURE_SECONDS * 1000;
  try {
    const c = canvas(PICTURE_WIDTH, PICTURE_HEIGHT);
    const renderer = new WebGlRenderer({ log() {}, warn: (...v) => console.warn(...v), error: (...v) => console.error(...v) });
    const store = new TextureStore();
    renderer.setScene(environmentScene());
    applyEnvironment(renderer, store, (w, h) => {
      const made = document.createElement("canvas");
      made.width = w;
      made.height = h;
      return made;
    });
    if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
    renderer.render(environmentPose());
    const drawn = pixelsOf(c);
    const dataUrl = await renderer.toDataUrl();
    dispose(renderer, c);
    return { dataUrl, difference: goldenBase64 ? difference(drawn, await pngPixels(goldenBase64), PICTURE_TOLERANCE.tolerance) : undefined };
  } finally {
    performance.now = now;
  }
}
