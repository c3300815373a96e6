// The alpine terrain with its contour lines drawn by WebGL in the browser
// test, as a PNG and against its golden image when one is given.
import { canvas, difference, dispose, pixelsOf, pngPixels, type Difference } from "../../../render/webgl/testing/browser_checks";
import { WebGlRenderer } from "../../../render/webgl/webgl_renderer";
import { applyAlpineScene } from "./alpine_scene";

/** Per channel, and the share of pixels allowed beyond it. */
export const ALPINE_TOLERANCE = { tolerance: 10, outliers: 0.01 } as const;

export async function alpinePicture(goldenBase64?: string): Promise<{ dataUrl: string; difference: Difference | undefined }> {
  const c = canvas(320, 240);
  const renderer = new WebGlRenderer({ log() {}, warn: (...v) => console.warn(...v), error: (...v) => console.error(...v) });
  const pose = applyAlpineScene(renderer);
  if (!(await renderer.initialize(c))) throw new Error("WebGL did not start");
  renderer.render(pose);
  const drawn = pixelsOf(c);
  const dataUrl = await renderer.toDataUrl();
  dispose(renderer, c);
  return { dataUrl, difference: goldenBase64 ? difference(drawn, await pngPixels(goldenBase64), ALPINE_TOLERANCE.tolerance) : undefined };
}
